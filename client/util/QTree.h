#pragma once
// A fixed, fully built quadtree over integer coordinates. Shapes (rectangles or segments) are
// stored under caller-chosen 64-bit ids in every leaf node they touch; an area query returns
// the ids of the shapes touching the area, each once, in the order first found.
//
// The tree is built at construction down to nodes no wider than the minimum size. A minimum
// size of 0 or less, or one that would make the tree deeper than kMaxDepth levels, is refused
// with std::invalid_argument: either would split without end or exhaust memory.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "client/util/Intersector.h"
#include "client/util/RectInt.h"
#include "client/util/SegmentInt.h"

class QTree {
 public:
  static constexpr int kMaxDepth = 10;

  QTree(int32_t left, int32_t top, int32_t width, int32_t height, int32_t minSize);

  void AddRect(int64_t id, int32_t left, int32_t top, int32_t width, int32_t height);
  void AddSegment(int64_t id, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
  void Remove(int64_t id);
  std::vector<int64_t> GetInterects(int32_t left, int32_t top, int32_t width, int32_t height);
  std::vector<int64_t> RemoveInArea(int32_t left, int32_t top, int32_t width, int32_t height);
  void Clear();

  // Inspection (tests): the node count, and how many leaf nodes hold the id.
  size_t NodeCount() const { return nodes_.size(); }
  int LeafNodesHolding(int64_t id) const;
  const RectInt& NodeRect(size_t index) const { return nodes_[index].rect; }
  // Index of the first child of a node, or 0 for a leaf node (the root is never a child).
  size_t FirstChild(size_t index) const { return nodes_[index].firstChild; }

 private:
  struct Leaf {
    int64_t id;
    std::unique_ptr<Intersector> shape;
    uint64_t seenInQuery = 0;  // stands in for the query's found-set
  };
  struct Node {
    explicit Node(const RectInt& r) : rect(r) {}
    RectInt rect;
    size_t firstChild = 0;  // children are four consecutive nodes
    std::vector<Leaf*> leaves;
  };

  void Build(size_t index, int32_t minSize);
  void Add(int64_t id, std::unique_ptr<Intersector> shape);
  bool Insert(size_t node, Leaf* leaf);
  void RemoveLeaf(size_t node, Leaf* leaf);
  void Query(size_t node, const RectInt& area, std::vector<int64_t>& found);

  std::vector<Node> nodes_;
  std::unordered_map<int64_t, std::unique_ptr<Leaf>> leafById_;
  uint64_t query_ = 0;
};
