#include "cad/geometry/RTree.h"
#include "cad/geometry/OrderedBoundsIndex.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

using Velmo::OrderedBoundsIndex;
using Velmo::SpatialTree;

namespace
{

using Node = SpatialTree::Node;

void insertBox(SpatialTree& tree, double x0, double y0, double x1, double y1, int id)
{
    const double min[2] = {x0, y0};
    const double max[2] = {x1, y1};
    tree.Insert(min, max, id);
}

void removeBox(SpatialTree& tree, double x0, double y0, double x1, double y1, int id)
{
    const double min[2] = {x0, y0};
    const double max[2] = {x1, y1};
    tree.Remove(min, max, id);
}

QList<int> searchBox(const SpatialTree& tree, double x0, double y0, double x1, double y1)
{
    QList<int> ids;
    const double min[2] = {x0, y0};
    const double max[2] = {x1, y1};
    tree.Search(min, max, [&ids](const int& id) {
        ids.append(id);
        return true;
    });
    return ids;
}

QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every internal branch box covers its child's boxes, levels step down by one, and every
// node but the root holds 4..8 branches. Returns the number of leaf entries.
int checkNode(const Node* node, bool isRoot)
{
    EXPECT_LE(node->count, 8);
    if (!isRoot) {
        EXPECT_GE(node->count, 4);
    }
    if (node->level == 0)
        return node->count;
    int entries = 0;
    for (int i = 0; i < node->count; ++i) {
        const auto& branch = node->branch[i];
        const Node* child = branch.child;
        EXPECT_EQ(child->level, node->level - 1);
        for (int k = 0; k < child->count; ++k) {
            EXPECT_LE(branch.rect.min[0], child->branch[k].rect.min[0]);
            EXPECT_LE(branch.rect.min[1], child->branch[k].rect.min[1]);
            EXPECT_GE(branch.rect.max[0], child->branch[k].rect.max[0]);
            EXPECT_GE(branch.rect.max[1], child->branch[k].rect.max[1]);
        }
        entries += checkNode(child, false);
    }
    return entries;
}

TEST(RTreeTest, EmptyTreeVisitsNothingAndRemoveIsSilent)
{
    SpatialTree tree;
    EXPECT_TRUE(searchBox(tree, -1e9, -1e9, 1e9, 1e9).isEmpty());
    removeBox(tree, 0, 0, 1, 1, 7);
    EXPECT_EQ(tree.root()->count, 0);
    EXPECT_EQ(tree.root()->level, 0);
}

TEST(RTreeTest, NinthInsertionSplitsTheLeafUnderANewRoot)
{
    SpatialTree tree;
    for (int i = 0; i < 8; ++i)
        insertBox(tree, i * 10.0, 0, i * 10.0 + 1, 1, i);
    const Node* oldLeaf = tree.root();
    EXPECT_EQ(oldLeaf->count, 8);

    insertBox(tree, 80, 0, 81, 1, 8);
    const Node* root = tree.root();
    ASSERT_EQ(root->level, 1);
    ASSERT_EQ(root->count, 2);
    EXPECT_EQ(root->branch[0].child, oldLeaf);
    const int left = root->branch[0].child->count;
    const int right = root->branch[1].child->count;
    EXPECT_EQ(left + right, 9);
    EXPECT_TRUE((left == 4 && right == 5) || (left == 5 && right == 4)) << left << "/" << right;
    // The quadratic split seeds the groups with the far ends (0 stays in the old leaf)
    // and then keeps each side of the row together.
    EXPECT_EQ(checkNode(root, true), 9);
    QList<int> leftIds, rightIds;
    for (int i = 0; i < left; ++i)
        leftIds.append(root->branch[0].child->branch[i].data);
    for (int i = 0; i < right; ++i)
        rightIds.append(root->branch[1].child->branch[i].data);
    EXPECT_TRUE(leftIds.contains(0));
    EXPECT_TRUE(rightIds.contains(8));
    EXPECT_LT(*std::max_element(leftIds.begin(), leftIds.end()),
              *std::min_element(rightIds.begin(), rightIds.end()));
    // A search visits the first child's entries, in slot order, before the second's.
    EXPECT_EQ(searchBox(tree, -1, -1, 100, 2), leftIds + rightIds);
}

TEST(RTreeTest, QueriesAreInclusiveAndVisitInDepthFirstBranchOrder)
{
    SpatialTree tree;
    insertBox(tree, 0, 0, 2, 2, 1);
    insertBox(tree, 2, 0, 4, 2, 2); // left edge through x = 2
    insertBox(tree, 2, 2, 2, 2, 3); // a point box
    insertBox(tree, 3, 3, 5, 5, 4); // away from the point
    EXPECT_EQ(searchBox(tree, 2, 2, 2, 2), QList<int>({1, 2, 3}));
    EXPECT_EQ(searchBox(tree, 4, 2, 10, 10), QList<int>({2, 4}));
    EXPECT_TRUE(searchBox(tree, 5.0001, 5.0001, 6, 6).isEmpty());
}

TEST(RTreeTest, VisitorReturningFalseStopsAfterOneCall)
{
    SpatialTree tree;
    for (int i = 0; i < 50; ++i)
        insertBox(tree, 0, 0, 1, 1, i);
    int calls = 0;
    const double min[2] = {0, 0};
    const double max[2] = {1, 1};
    tree.Search(min, max, [&calls](const int&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
}

TEST(RTreeTest, RemoveTakesOneEntryOfARepeatedId)
{
    SpatialTree tree;
    insertBox(tree, 0, 0, 1, 1, 5);
    insertBox(tree, 10, 10, 11, 11, 5);
    // While the root is a leaf the box is not looked at: the first entry goes.
    removeBox(tree, 100, 100, 101, 101, 5);
    EXPECT_TRUE(searchBox(tree, 0, 0, 1, 1).isEmpty());
    EXPECT_EQ(searchBox(tree, 10, 10, 11, 11), QList<int>({5}));
    removeBox(tree, 100, 100, 101, 101, 6); // absent id: no change
    EXPECT_EQ(tree.root()->count, 1);
}

TEST(RTreeTest, RemoveBelowAnInternalNodeFollowsOnlyOverlappingBranches)
{
    SpatialTree tree;
    for (int i = 0; i < 40; ++i)
        insertBox(tree, i * 10.0, 0, i * 10.0 + 1, 1, i);
    ASSERT_GT(tree.root()->level, 0);
    removeBox(tree, -500, 50, -400, 60, 17); // overlaps no branch: nothing removed
    EXPECT_EQ(searchBox(tree, 170, 0, 171, 1), QList<int>({17}));
    EXPECT_EQ(checkNode(tree.root(), true), 40);
    removeBox(tree, 170, 0, 171, 1, 17);
    EXPECT_TRUE(searchBox(tree, 170, 0, 171, 1).isEmpty());
    EXPECT_EQ(checkNode(tree.root(), true), 39);
}

TEST(RTreeTest, UnderfullNodesAreReinsertedAndTheRootCollapses)
{
    SpatialTree tree;
    for (int i = 0; i < 9; ++i)
        insertBox(tree, i * 10.0, 0, i * 10.0 + 1, 1, i);
    ASSERT_EQ(tree.root()->level, 1);
    // Removing any entry leaves one leaf with 3 or 4 entries; once a leaf drops below 4
    // its entries move back and, with one child left, that child becomes the root.
    for (int i = 0; i < 5; ++i)
        removeBox(tree, i * 10.0, 0, i * 10.0 + 1, 1, i);
    EXPECT_EQ(tree.root()->level, 0);
    EXPECT_EQ(sorted(searchBox(tree, -1, -1, 100, 2)), QList<int>({5, 6, 7, 8}));
}

TEST(RTreeTest, RemoveAllLeavesAUsableEmptyTree)
{
    SpatialTree tree;
    for (int i = 0; i < 100; ++i)
        insertBox(tree, i, i, i + 1, i + 1, i);
    tree.RemoveAll();
    EXPECT_EQ(tree.root()->level, 0);
    EXPECT_EQ(tree.root()->count, 0);
    EXPECT_TRUE(searchBox(tree, -1e9, -1e9, 1e9, 1e9).isEmpty());
    insertBox(tree, 3, 3, 4, 4, 42);
    EXPECT_EQ(searchBox(tree, 3.5, 3.5, 3.5, 3.5), QList<int>({42}));
}

// Random inserts and removes against a plain list: answers and the structural
// invariants hold at every step.
TEST(RTreeTest, RandomInsertsAndRemovesMatchABruteForceList)
{
    struct Entry {
        double x0, y0, x1, y1;
        int id;
    };
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> pos(280000.0, 280500.0);
    std::uniform_real_distribution<double> size(0.0, 20.0);
    SpatialTree tree;
    std::vector<Entry> entries;
    for (int step = 0; step < 1500; ++step) {
        if (entries.empty() || step % 3 != 2) {
            const double x = pos(rng);
            const double y = pos(rng) + 8380000.0;
            const Entry e{x, y, x + size(rng), y + size(rng), step};
            entries.push_back(e);
            insertBox(tree, e.x0, e.y0, e.x1, e.y1, e.id);
        } else {
            const size_t k = rng() % entries.size();
            const Entry e = entries[k];
            entries.erase(entries.begin() + static_cast<long>(k));
            removeBox(tree, e.x0, e.y0, e.x1, e.y1, e.id);
        }
        if (step % 100 == 99) {
            ASSERT_EQ(checkNode(tree.root(), true), static_cast<int>(entries.size()));
            const double qx = pos(rng);
            const double qy = pos(rng) + 8380000.0;
            QList<int> expected;
            for (const Entry& e : entries) {
                if (!(e.x0 > qx + 60 || qx > e.x1 || e.y0 > qy + 60 || qy > e.y1))
                    expected.append(e.id);
            }
            EXPECT_EQ(sorted(searchBox(tree, qx, qy, qx + 60, qy + 60)), sorted(expected));
        }
    }
}

TEST(OrderedBoundsIndexTest, AnswersAscendingWithoutDuplicates)
{
    OrderedBoundsIndex index;
    EXPECT_TRUE(index.query(QRectF(0, 0, 10, 10)).isEmpty());
    index.insert(7, QRectF(280000, 8660000, 5, 5));
    index.insert(2, QRectF(280003, 8660003, 5, 5));
    index.insert(4, QRectF(280010, 8660010, -5, -5)); // normalised to 280005..280010
    index.insert(2, QRectF(280001, 8660001, 1, 1));   // second entry of one id
    index.idCount = 8;
    EXPECT_EQ(index.query(QRectF(279990, 8659990, 100, 100)), QList<int>({2, 4, 7}));
    EXPECT_EQ(index.query(QRectF(280009, 8660009, -5, -5)), QList<int>({2, 4, 7}));
    EXPECT_EQ(index.query(QRectF(280020, 8660020, 1, 1)), QList<int>());
}

TEST(OrderedBoundsIndexTest, EdgeAndCornerContactCounts)
{
    OrderedBoundsIndex index;
    index.insert(0, QRectF(280000.1, 8660000.1, 0.3, 0.7));
    index.idCount = 1;
    // The item's right edge 280000.1 + 0.3 rounds to a neighbour of the query's left.
    EXPECT_EQ(index.query(QRectF(280000.4, 8660000.8, 1, 1)), QList<int>({0}));
    EXPECT_EQ(index.query(QRectF(279999.1, 8660000.1, 1.0, -1)), QList<int>({0}));
    EXPECT_EQ(index.query(QRectF(280000.41, 8660000.1, 1, 1)), QList<int>());
}

TEST(OrderedBoundsIndexTest, UnusableBoundsAndQueries)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QRectF bounds;
    };
    const Case cases[] = {
        {"infinite", QRectF(0, 0, inf, 1)},
        {"nan", QRectF(nan, 0, 1, 1)},
        {"huge", QRectF(1e100, 0, 1, 1)},
        {"huge_negative_extent", QRectF(0, 0, 1, -1e101)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderedBoundsIndex index;
        index.insert(3, QRectF(0, 0, 1, 1));
        index.insert(1, c.bounds);
        index.idCount = 5;
        EXPECT_EQ(index.unboundedIds, QList<int>({1}));
        EXPECT_EQ(index.query(QRectF(500, 500, 1, 1)), QList<int>({1}));
        EXPECT_EQ(index.query(QRectF(0, 0, 1, 1)), QList<int>({1, 3}));
        // An unusable query answers every item number, whatever was inserted.
        EXPECT_EQ(index.query(c.bounds), QList<int>({0, 1, 2, 3, 4}));
    }
    EXPECT_EQ(OrderedBoundsIndex::all(0), QList<int>());
    EXPECT_EQ(OrderedBoundsIndex::all(3), QList<int>({0, 1, 2}));
}

} // namespace
