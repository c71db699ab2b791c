#pragma once
// The program-wide state, owned by main: the machine and the parts of the
// layers above it, each named after what it holds. Screens are handed the
// parts they work on, never the whole. A test builds one over a headless
// display, scripted keys and temporary drives.

#include "files/directory_state.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

struct Program {
  Program(FileService& files, Screen& screen, KeySource& keys) : m(files, screen, keys) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Machine m;
  FrameState frame;
  TreeState tree;  // owns the trees of both slots
  DirectoryState dir;
};

}  // namespace gp
