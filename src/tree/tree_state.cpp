/*
 * Frees the trees both slots own and clears their roots.
 */
#include "tree/tree_state.h"

namespace gp {

TreeState::~TreeState() {
  for (TreeSlot& slot : Slots) {
    FreeTree(slot.Root);
    slot.Root = nullptr;
  }
}

}  // namespace gp
