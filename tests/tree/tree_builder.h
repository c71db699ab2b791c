#pragma once
// Hand-built DirNode trees for the layout, navigation and drawing tests.

#include <memory>
#include <string>
#include <vector>

#include "tree/tree_types.h"

namespace gp::testing {

struct TreeSpec {
  std::string name;
  std::vector<TreeSpec> children = {};
  int archiveCount = 0;
};

// Children are linked in the order given; Paths are built from the names.
// The nodes belong to `nodes`.
inline DirNode* BuildNode(DirTree& nodes, const TreeSpec& spec, const std::string& parentPath) {
  DirNode* node = nodes.NewNode();
  node->Name = spec.name;
  node->ArchiveCount = spec.archiveCount;
  node->Path = parentPath.empty() ? std::string("C:\\") : parentPath + spec.name + "\\";
  DirNode** link = &node->FirstChild;
  for (const TreeSpec& child : spec.children) {
    *link = BuildNode(nodes, child, node->Path);
    (*link)->Parent = node;
    link = &(*link)->NextSibling;
  }
  return node;
}

// A hand-built tree with the nodes it owns.
class OwnedTree {
 public:
  explicit OwnedTree(const TreeSpec& root) : nodes_(std::make_unique<DirTree>()) {
    root_ = BuildNode(*nodes_, root, "");
  }
  DirNode* get() const { return root_; }
  DirNode* operator->() const { return root_; }
  DirTree& Nodes() const { return *nodes_; }

 private:
  std::unique_ptr<DirTree> nodes_;
  DirNode* root_ = nullptr;
};

// The root is "C:(ROOT)" with Path "C:\".
inline OwnedTree BuildTree(std::vector<TreeSpec> children, int rootArchive = 0) {
  return OwnedTree(TreeSpec{"C:(ROOT)", std::move(children), rootArchive});
}

// A chain of `depth` directories below the root, D1\D2\...
inline std::string Numbered(const char* prefix, int n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}

// Built node by node rather than as nested specs: a chain of any depth costs
// neither a copy per level nor a recursion as deep. Paths are given to the
// first 100 levels only; below, each would cost the length of the chain.
inline OwnedTree BuildChain(int depth) {
  OwnedTree tree = BuildTree({});
  DirNode* node = tree.get();
  for (int d = 1; d <= depth; ++d) {
    DirNode* child = tree.Nodes().NewNode();
    child->Name = Numbered("D", d);
    if (d <= 100) child->Path = node->Path + child->Name + "\\";
    child->Parent = node;
    node->FirstChild = child;
    node = child;
  }
  return tree;
}

// The example of the tree screen: A (A1 with A1X, and A2), B, C (C1).
inline OwnedTree BuildExampleTree() {
  return BuildTree({{"A", {{"A1", {{"A1X"}}}, {"A2"}}}, {"B"}, {"C", {{"C1"}}}});
}

}  // namespace gp::testing
