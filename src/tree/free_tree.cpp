/*
 * Frees a node's children and later siblings before the node.
 */
#include "tree/tree_types.h"

namespace gp {

void FreeTree(DirNode* node) {
  if (node == nullptr) return;
  FreeTree(node->FirstChild);
  FreeTree(node->NextSibling);
  delete node;
}

}  // namespace gp
