#include <gtest/gtest.h>

#include <initializer_list>

#include "tree/tree_builder.h"
#include "tree/tree_types.h"

#if defined(__SANITIZE_ADDRESS__)
#define GP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GP_TEST_ASAN 1
#endif
#endif

#ifdef GP_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace gp {
namespace {

#ifdef GP_TEST_ASAN
// AddressSanitizer poisons released memory (and keeps it from reuse for a
// while), so it can tell which nodes were released; it stops the test at a
// node released twice.
void ExpectReleased(std::initializer_list<const DirNode*> nodes, bool released) {
  for (const DirNode* node : nodes) {
    EXPECT_EQ(__asan_address_is_poisoned(node) != 0, released) << node;
  }
}
#endif

// FreeTree releases the node, its descendants and the siblings after it, each
// once, and nothing else: a directory removed from the middle of its parent's
// list takes the ones after it along unless it is unlinked whole.
TEST(FreeTree, ReleasesTheNodeItsDescendantsAndLaterSiblingsOnly) {
#ifndef GP_TEST_ASAN
  GTEST_SKIP() << "only the sanitizer build can tell a released node";
#else
  DirNode* root = testing::BuildTree({{"A", {{"A1"}}}, {"B", {{"B1"}}}, {"C"}}).release();
  DirNode* a = root->FirstChild;
  DirNode* a1 = a->FirstChild;
  DirNode* b = a->NextSibling;
  DirNode* b1 = b->FirstChild;
  DirNode* c = b->NextSibling;

  a->NextSibling = nullptr;
  FreeTree(b);
  ExpectReleased({b, b1, c}, true);
  ExpectReleased({root, a, a1}, false);

  FreeTree(root);
  ExpectReleased({root, a, a1}, true);
  FreeTree(nullptr);
#endif
}

}  // namespace
}  // namespace gp
