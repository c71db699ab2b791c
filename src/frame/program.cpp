/*
 * Frees each slot's tree, then nulls its root against reuse.
 */
#include "frame/program.h"

namespace gp {

Program::~Program() {
  for (TreeSlot& slot : Slots) {
    FreeTree(slot.Root);
    slot.Root = nullptr;
  }
}

}  // namespace gp
