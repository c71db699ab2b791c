#pragma once
// The one form of the directory screen's commands, as its key table and the
// batch commands handed to it hold them: the parts of the program the
// screen works on, and its list. Each command is written with the parts it
// uses as its parameters, by name; Handed<Command> is that command in the
// one form, which hands it those parts and no others.
//
//   void CommandTagAll(Pen pen, FileList& list);
//   constexpr DirectoryCommandFn run = Handed<CommandTagAll>;

#include <type_traits>

#include "files/directory_state.h"
#include "files/file_list.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/colors.h"
#include "ui/machine.h"

namespace gp {

// What the screen holds while it runs: the parts its commands may name.
struct DirectoryParts {
  Machine& m;
  FrameState& frame;
  TreeState& tree;
  DirectoryState& dir;
};

using DirectoryCommandFn = void (*)(const DirectoryParts&, FileList&);

namespace handed {

// The part a parameter of type T names: one of the four, the list, or the
// pen of the machine's screen in the colours the settings choose.
template <class T>
decltype(auto) PartFor(const DirectoryParts& p, FileList& list) {
  using Part = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<Part, Machine>) {
    return (p.m);
  } else if constexpr (std::is_same_v<Part, FrameState>) {
    return (p.frame);
  } else if constexpr (std::is_same_v<Part, TreeState>) {
    return (p.tree);
  } else if constexpr (std::is_same_v<Part, DirectoryState>) {
    return (p.dir);
  } else if constexpr (std::is_same_v<Part, FileList>) {
    return (list);
  } else {
    static_assert(std::is_same_v<Part, Pen>, "a directory command names parts of the screen only");
    return PenOf(p.m, p.frame);
  }
}

template <auto Command, class = decltype(Command)>
struct Hand;

template <auto Command, class... Parts>
struct Hand<Command, void (*)(Parts...)> {
  static void Run(const DirectoryParts& p, FileList& list) { Command(PartFor<Parts>(p, list)...); }
};

}  // namespace handed

template <auto Command>
inline constexpr DirectoryCommandFn Handed = &handed::Hand<Command>::Run;

}  // namespace gp
