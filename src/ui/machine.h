#pragma once
// The machine the program runs on: its file services (the drives, the
// floppy count among them), its screen and its keyboard. Owned by main for
// the whole run; every layer above reaches the machine through it. It sits
// in ui, the lowest layer that sees both dos's file service and term's
// screen and keys.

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
};

}  // namespace gp
