/*
 * Indexes rectangles and segments in a quadtree whose nodes sit in one flat vector and refer to
 * their children by index. The id map owns each stored shape, while the leaf nodes hold bare
 * pointers to it, so a shape must leave the nodes before its map entry is erased. Adding, removing
 * and querying all descend from node 0 and skip subtrees whose rectangle the shape or area does
 * not intersect. A query counter, compared with a mark on each shape, keeps a shape found in
 * several nodes from being reported twice.
 */
#include "client/util/QTree.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "client/util/Logger.h"

// The cast yields null for another kind of shape, so a rectangle and a segment with the same four
// numbers are not the same.
bool RectInt::IsSame(const Intersector& other) const {
  auto* r = dynamic_cast<const RectInt*>(&other);
  return r && *r == *this;
}

// Direction counts: the same segment with its ends swapped is different, and adding it under the
// same id stores it anew.
bool SegmentInt::IsSame(const Intersector& other) const {
  auto* s = dynamic_cast<const SegmentInt*>(&other);
  return s && s->fromX == fromX && s->fromY == fromY && s->toX == toX && s->toY == toY;
}

bool SegmentInt::Intersect(const RectInt& r) const {
  // Differences in 64 bits and parameters in double: 32-bit coordinates at both ends of their
  // range neither wrap nor lose the answer.
  const double dx = static_cast<double>(int64_t{toX} - fromX);
  const double dy = static_cast<double>(int64_t{toY} - fromY);
  // One entry per side, in the order left, right, top, bottom: p is the movement towards the
  // outside of that side, q the distance from the start point to it, negative when the start is
  // already beyond it.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(int64_t{fromX} - r.left), static_cast<double>(r.Right() - fromX),
                       static_cast<double>(int64_t{fromY} - r.top), static_cast<double>(r.Bottom() - fromY)};
  // The part of the segment still inside, as fractions of its length. From (0,0) to (10,0) against
  // left 4, top -1, width 2, height 2, the left side raises t0 to 0.4 and the right side lowers t1
  // to 0.6, so they meet.
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side, so dividing is impossible and the start point alone decides. For a
    // segment of zero length every side ends up here, which makes this a point-in-box test.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  return true;
}

namespace {

// Levels below the root until a node is no wider than minSize (the wider half decides).
int DepthFor(int64_t width, int64_t minSize) {
  int depth = 0;
  while (minSize < width) {
    // Keeps the larger half, as Build does for odd widths: 5 becomes 3. Width 100 with minimum 30
    // goes 100, 50, 25, which is 2 levels.
    width -= width / 2;
    // One level past the limit is enough for the constructor to refuse, so counting stops there.
    if (++depth > QTree::kMaxDepth) break;
  }
  return depth;
}

}  // namespace

QTree::QTree(int32_t left, int32_t top, int32_t width, int32_t height, int32_t minSize) {
  if (minSize <= 0) {
    const std::string message = "QTree: the minimum size must be at least 1, not " + std::to_string(minSize);
    Logger::LogError(message);
    throw std::invalid_argument(message);
  }
  // Checked before any node is made. With minimum size 1, width 1024 needs 10 levels and passes,
  // while 1025 needs 11 and is refused.
  if (DepthFor(width, minSize) > kMaxDepth) {
    const std::string message = "QTree: width " + std::to_string(width) + " with minimum size " +
                                std::to_string(minSize) + " needs more than " + std::to_string(kMaxDepth) + " levels";
    Logger::LogError(message);
    throw std::invalid_argument(message);
  }
  nodes_.push_back(Node(RectInt(left, top, width, height)));
  Build(0, minSize);
}

void QTree::Build(size_t index, int32_t minSize) {
  // A copy, not a reference: the push_back calls below may reallocate nodes_.
  const RectInt r = nodes_[index].rect;
  // Width alone ends the splitting; the height is halved along with it however small it gets.
  if (minSize >= r.width) return;
  const int32_t w0 = r.width / 2, h0 = r.height / 2;
  const int32_t w1 = r.width - w0, h1 = r.height - h0;
  const size_t first = nodes_.size();
  // The four children are appended together before any of them is built, which keeps them
  // consecutive as first to first + 3.
  nodes_[index].firstChild = first;
  nodes_.push_back(Node(RectInt(r.left, r.top, w0, h0)));
  nodes_.push_back(Node(RectInt(static_cast<int32_t>(int64_t{r.left} + w0), r.top, w1, h0)));
  nodes_.push_back(Node(RectInt(r.left, static_cast<int32_t>(int64_t{r.top} + h0), w0, h1)));
  nodes_.push_back(Node(RectInt(static_cast<int32_t>(int64_t{r.left} + w0), static_cast<int32_t>(int64_t{r.top} + h0), w1, h1)));
  for (size_t c = first; c < first + 4; ++c) Build(c, minSize);
}

void QTree::AddRect(int64_t id, int32_t left, int32_t top, int32_t width, int32_t height) {
  Add(id, std::make_unique<RectInt>(left, top, width, height));
}

void QTree::AddSegment(int64_t id, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  Add(id, std::make_unique<SegmentInt>(fromX, fromY, toX, toY));
}

void QTree::Add(int64_t id, std::unique_ptr<Intersector> shape) {
  if (auto it = leafById_.find(id); it != leafById_.end()) {
    // Adding an unchanged shape again costs one lookup and leaves the nodes alone.
    if (it->second->shape->IsSame(*shape)) return;
    // The old shape has to be taken out of the nodes while the map still owns it; erasing first
    // would leave them with dangling pointers.
    RemoveLeaf(0, it->second.get());
    leafById_.erase(it);
  }
  auto leaf = std::make_unique<Leaf>(Leaf{id, std::move(shape), 0});
  if (!Insert(0, leaf.get())) return;  // outside the whole area: the id is not recorded
  leafById_.emplace(id, std::move(leaf));
}

bool QTree::Insert(size_t index, Leaf* leaf) {
  Node& node = nodes_[index];
  if (!leaf->shape->Intersect(node.rect)) return false;
  if (node.firstChild) {
    // The children's results are ignored; the test against the root's rectangle decides what Add
    // sees.
    for (size_t c = node.firstChild; c < node.firstChild + 4; ++c) Insert(c, leaf);
  } else {
    node.leaves.push_back(leaf);
  }
  return true;
}

void QTree::RemoveLeaf(size_t index, Leaf* leaf) {
  Node& node = nodes_[index];
  // Repeats the test Insert used, so the walk reaches the same nodes. This relies on a stored
  // shape never changing.
  if (!leaf->shape->Intersect(node.rect)) return;
  if (node.firstChild) {
    for (size_t c = node.firstChild; c < node.firstChild + 4; ++c) RemoveLeaf(c, leaf);
    return;
  }
  auto it = std::find(node.leaves.begin(), node.leaves.end(), leaf);
  if (it != node.leaves.end()) node.leaves.erase(it);
}

void QTree::Remove(int64_t id) {
  auto it = leafById_.find(id);
  if (it == leafById_.end()) return;
  RemoveLeaf(0, it->second.get());
  leafById_.erase(it);
}

std::vector<int64_t> QTree::GetInterects(int32_t left, int32_t top, int32_t width, int32_t height) {
  std::vector<int64_t> found;
  // Raised before the walk, so the first query is number 1 and a new leaf's mark of 0 never counts
  // as seen. The marks are shared by the whole tree, so two queries must not run at once.
  ++query_;
  Query(0, RectInt(left, top, width, height), found);
  return found;
}

void QTree::Query(size_t index, const RectInt& area, std::vector<int64_t>& found) {
  const Node& node = nodes_[index];
  if (!node.rect.Intersect(area)) return;
  if (node.firstChild) {
    for (size_t c = node.firstChild; c < node.firstChild + 4; ++c) Query(c, area, found);
    return;
  }
  for (Leaf* leaf : node.leaves) {
    // The node only narrows the candidates; the shape itself must still touch the area.
    if (leaf->seenInQuery == query_ || !leaf->shape->Intersect(area)) continue;
    leaf->seenInQuery = query_;
    found.push_back(leaf->id);
  }
}

std::vector<int64_t> QTree::RemoveInArea(int32_t left, int32_t top, int32_t width, int32_t height) {
  auto found = GetInterects(left, top, width, height);
  // Ids are collected first because Remove edits the same leaf lists that a query iterates over.
  for (int64_t id : found) Remove(id);
  return found;
}

void QTree::Clear() {
  // This frees the shapes, and the loop then drops the nodes' pointers without following them. The
  // nodes stay, so the tree can be filled again.
  leafById_.clear();
  for (auto& node : nodes_) node.leaves.clear();
}

// Scans every node. In a 100 by 100 tree at the origin with minimum size 50, a rectangle at
// (40,40) sized 20 by 20 lies in all 4 leaf nodes and gives 4.
int QTree::LeafNodesHolding(int64_t id) const {
  int n = 0;
  for (const auto& node : nodes_)
    for (const Leaf* leaf : node.leaves) n += leaf->id == id;
  return n;
}
