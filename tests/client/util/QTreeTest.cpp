// The quadtree over integer coordinates and its shapes.
#include <gtest/gtest.h>

#include <climits>

#include "client/util/QTree.h"

namespace {

TEST(QTreeTest, BuildsDownToTheMinimumWidth) {
  // Width 100 splits to 50 and then to 25, which is the minimum, so there are three levels of 1, 4
  // and 16 nodes.
  QTree tree(0, 0, 100, 100, 25);
  EXPECT_EQ(tree.NodeCount(), 1u + 4u + 16u);
  // An odd width cannot be halved evenly: the left child gets 50 and the right one 51, so no
  // column is lost between them.
  QTree odd(0, 0, 101, 100, 30);
  const size_t c = odd.FirstChild(0);
  EXPECT_EQ(odd.NodeRect(c).width, 50);
  EXPECT_EQ(odd.NodeRect(c + 1).width, 51);
  EXPECT_EQ(odd.NodeRect(c + 1).left, 50);
  EXPECT_EQ(odd.NodeRect(c + 2).height, 50);
  EXPECT_EQ(odd.NodeRect(c + 3).left, 50);
}

TEST(QTreeTest, RectanglesTouchOnlyWhenAreasOverlapSegmentsWhenTheyMeetTheBox) {
  QTree tree(0, 0, 100, 100, 25);
  tree.AddRect(7, 10, 10, 20, 20);
  // The rectangle spans 10 to 30. A query starting at 30 shares just an edge and misses; one
  // starting at 29 overlaps by one unit.
  EXPECT_TRUE(tree.GetInterects(30, 30, 5, 5).empty());
  EXPECT_EQ(tree.GetInterects(29, 29, 5, 5), (std::vector<int64_t>{7}));
  // Segments have no area, so touching the box is enough: this one ends exactly on the corner of
  // the next query.
  tree.AddSegment(8, 0, 0, 10, 10);
  EXPECT_EQ(tree.GetInterects(10, 10, 5, 5), (std::vector<int64_t>{7, 8}));
  EXPECT_TRUE(tree.GetInterects(11, 0, 5, 5).empty());
}

TEST(QTreeTest, ShapesAcrossLeafNodesAreFoundOnceInFirstFoundOrder) {
  QTree tree(0, 0, 100, 100, 25);
  // Spanning 20 to 80 on both axes, the shape reaches all four columns and rows of leaves. The
  // query must still report its id once.
  tree.AddRect(1, 20, 20, 60, 60);
  EXPECT_EQ(tree.LeafNodesHolding(1), 16);
  tree.AddRect(2, 0, 0, 5, 5);
  EXPECT_EQ(tree.GetInterects(0, 0, 100, 100), (std::vector<int64_t>{1, 2}));
}

TEST(QTreeTest, AddReplaceRemoveAndClear) {
  QTree tree(0, 0, 100, 100, 25);
  tree.AddRect(3, 0, 0, 10, 10);
  // Adding a known id replaces its shape, so the leaf count stays 1.
  tree.AddRect(3, 0, 0, 10, 10);
  EXPECT_EQ(tree.LeafNodesHolding(3), 1);
  tree.AddRect(3, 60, 60, 10, 10);
  EXPECT_TRUE(tree.GetInterects(0, 0, 20, 20).empty());
  EXPECT_EQ(tree.GetInterects(60, 60, 5, 5), (std::vector<int64_t>{3}));
  tree.AddRect(3, 500, 500, 10, 10);  // outside the whole area: the id is dropped
  EXPECT_EQ(tree.LeafNodesHolding(3), 0);
  tree.AddRect(4, 0, 0, 10, 10);
  tree.AddRect(5, 5, 5, 10, 10);
  EXPECT_EQ(tree.RemoveInArea(0, 0, 20, 20), (std::vector<int64_t>{4, 5}));
  EXPECT_TRUE(tree.RemoveInArea(0, 0, 20, 20).empty());
  tree.AddRect(6, 0, 0, 10, 10);
  // Removing an unknown id does nothing.
  tree.Remove(42);
  tree.Clear();
  EXPECT_TRUE(tree.GetInterects(0, 0, 100, 100).empty());
}

TEST(QTreeTest, MinimumSizesThatWouldSplitWithoutEndAreRefused) {
  EXPECT_THROW(QTree(0, 0, 100, 100, 0), std::invalid_argument);
  EXPECT_THROW(QTree(0, 0, 100, 100, -5), std::invalid_argument);
  // Halving this width down to 1 would take about 31 levels, with four times the nodes at each.
  EXPECT_THROW(QTree(0, 0, INT32_MAX, INT32_MAX, 1), std::invalid_argument);  // far too deep
  QTree deepest(0, 0, 1024, 1024, 1);                                          // ten levels: allowed
  EXPECT_EQ(deepest.GetInterects(0, 0, 1, 1).size(), 0u);
}

TEST(QTreeTest, CoordinatesAtTheEndsOfTheRangeDoNotWrap) {
  QTree tree(INT32_MAX - 100, INT32_MAX - 100, 100, 100, 50);
  // The right edge lies beyond the 32-bit range, so it must be computed in 64 bits; a wrapped
  // negative edge would miss the query.
  tree.AddRect(1, INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX);
  EXPECT_EQ(tree.GetInterects(INT32_MAX - 20, INT32_MAX - 20, 20, 20), (std::vector<int64_t>{1}));
  RectInt edge(INT32_MAX, 0, INT32_MAX, 10);
  EXPECT_EQ(edge.Right(), int64_t{INT32_MAX} * 2);
  EXPECT_FALSE(RectInt(INT32_MIN, 0, 10, 10).Intersect(RectInt(INT32_MAX - 5, 0, 10, 10)));
  SegmentInt across(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_TRUE(across.Intersect(RectInt(-1, -1, 2, 2)));
  // This box lies within the segment's bounding box but off the diagonal, so comparing bounds
  // alone would wrongly report a hit.
  EXPECT_FALSE(across.Intersect(RectInt(10, -20, 5, 5)));
}

}  // namespace
