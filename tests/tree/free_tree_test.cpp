#include <gtest/gtest.h>

#include "tree/tree_types.h"

namespace gp {
namespace {

// Releasing a tree with children and siblings must free every node once;
// AddressSanitizer's leak check reports anything left behind.
TEST(FreeTree, ReleasesChildrenAndSiblings) {
  auto* root = new DirNode{"C:(ROOT)", nullptr, nullptr, 0, "C:\\"};
  root->FirstChild = new DirNode{"A", nullptr, nullptr, 0, "C:\\A\\"};
  root->FirstChild->NextSibling = new DirNode{"B", nullptr, nullptr, 0, "C:\\B\\"};
  root->FirstChild->FirstChild = new DirNode{"A1", nullptr, nullptr, 0, "C:\\A\\A1\\"};
  FreeTree(root);
  FreeTree(nullptr);
  SUCCEED();
}

}  // namespace
}  // namespace gp
