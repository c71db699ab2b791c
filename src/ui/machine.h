#pragma once
// The machine the program runs on: its file services, its screen and its
// keyboard, with what the keyboard and the equipment word keep. Owned by
// main for the whole run; every layer above reaches the machine through it.

namespace gp {

class FileService;
class Screen;
class KeySource;

struct Machine {
  Machine(FileService& files, Screen& screen, KeySource& keySource)
      : fs(files), con(screen), keys(keySource) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  FileService& fs;
  Screen& con;
  KeySource& keys;
  int FloppyCount = 1;  // 1..4
  // KeyboardText's scan code still to be read after the ESC it gave for an
  // extended key; -1 when none (ui/keyboard.cpp).
  int KeyboardPending = -1;
};

}  // namespace gp
