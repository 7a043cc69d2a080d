#pragma once

#include <cmath>
#include <functional>

// A two-dimensional R-tree with the quadratic split, mapping boxes to ids. Every
// spatial index of the program uses the one instance RTree<int, double, 2, double, 8, 4>;
// its owners rely on the depth-first, branch-order visiting order (their first-found
// results depend on it), so node capacity, minimum fill, the volume measure and the
// tie-breaks below are fixed, not tunable.
template <class DataType, class ElemType, int NumDims, class ElemTypeReal, int MaxNodes,
          int MinNodes>
class RTree
{
    static_assert(NumDims == 2, "the tree is planar");
    static_assert(MaxNodes > MinNodes && MinNodes > 0, "bad node fill");

public:
    struct Rect {
        ElemType min[NumDims];
        ElemType max[NumDims];
    };

    struct Node;

    struct Branch {
        Rect rect{};
        Node* child = nullptr;
        DataType data{};
    };

    struct Node {
        int count = 0;
        int level = -1;
        Branch branch[MaxNodes];

        bool isInternal() const { return level > 0; }
        bool isLeaf() const { return level == 0; }
    };

    RTree()
    {
        m_root = allocNode();
        m_root->level = 0;
    }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    virtual ~RTree() { RemoveAllRec(m_root); }

    void Insert(const ElemType min[NumDims], const ElemType max[NumDims], const DataType& id)
    {
        Branch branch;
        for (int d = 0; d < NumDims; ++d) {
            branch.rect.min[d] = min[d];
            branch.rect.max[d] = max[d];
        }
        branch.data = id;
        insertRect(branch, &m_root, 0);
    }

    void Remove(const ElemType min[NumDims], const ElemType max[NumDims], const DataType& id)
    {
        Rect rect;
        for (int d = 0; d < NumDims; ++d) {
            rect.min[d] = min[d];
            rect.max[d] = max[d];
        }
        removeRect(&rect, id, &m_root);
    }

    void RemoveAll()
    {
        RemoveAllRec(m_root);
        m_root = allocNode();
        m_root->level = 0;
    }

    void Search(const ElemType min[NumDims], const ElemType max[NumDims],
                std::function<bool(const DataType&)> visitor) const
    {
        Rect rect;
        for (int d = 0; d < NumDims; ++d) {
            rect.min[d] = min[d];
            rect.max[d] = max[d];
        }
        search(m_root, &rect, visitor);
    }

    // Read access for tests and diagnostics.
    const Node* root() const { return m_root; }

private:
    struct ListNode {
        ListNode* next = nullptr;
        Node* node = nullptr;
    };

    struct PartitionVars {
        int partition[MaxNodes + 1];
        int total = 0;
        int minFill = 0;
        int count[2] = {0, 0};
        Rect cover[2];
        ElemTypeReal area[2] = {0, 0};
        Branch branchBuf[MaxNodes + 1];
        int branchCount = 0;
        Rect coverSplit;
        ElemTypeReal coverSplitArea = 0;
    };

    static Node* allocNode() { return new Node; }
    static void freeNode(Node* node) { delete node; }

    ElemTypeReal rectVolume(const Rect* rect) const
    {
        ElemTypeReal sumOfSquares = 0;
        for (int d = 0; d < NumDims; ++d) {
            const ElemTypeReal half = (static_cast<ElemTypeReal>(rect->max[d]) -
                                       static_cast<ElemTypeReal>(rect->min[d])) *
                                      ElemTypeReal(0.5);
            sumOfSquares += half * half;
        }
        const ElemTypeReal radius = std::sqrt(sumOfSquares);
        return radius * radius * m_unitSphereVolume;
    }

    static Rect combineRect(const Rect* a, const Rect* b)
    {
        Rect r;
        for (int d = 0; d < NumDims; ++d) {
            r.min[d] = a->min[d] < b->min[d] ? a->min[d] : b->min[d];
            r.max[d] = a->max[d] > b->max[d] ? a->max[d] : b->max[d];
        }
        return r;
    }

    static bool overlap(const Rect* a, const Rect* b)
    {
        for (int d = 0; d < NumDims; ++d) {
            if (a->min[d] > b->max[d] || b->min[d] > a->max[d])
                return false;
        }
        return true;
    }

    static Rect NodeCover(Node* node)
    {
        Rect r = node->branch[0].rect;
        for (int i = 1; i < node->count; ++i)
            r = combineRect(&r, &node->branch[i].rect);
        return r;
    }

    // Adds a branch; returns true when the node was split, the sibling in *newNode.
    bool addBranch(const Branch* branch, Node* node, Node** newNode)
    {
        if (node->count < MaxNodes) {
            node->branch[node->count] = *branch;
            ++node->count;
            return false;
        }
        SplitNode(node, branch, newNode);
        return true;
    }

    static void disconnectBranch(Node* node, int index)
    {
        node->branch[index] = node->branch[node->count - 1];
        --node->count;
    }

    int pickBranch(const Rect* rect, Node* node) const
    {
        bool first = true;
        ElemTypeReal bestIncr = 0;
        ElemTypeReal bestArea = 0;
        int best = 0;
        for (int i = 0; i < node->count; ++i) {
            const Rect* cur = &node->branch[i].rect;
            const ElemTypeReal area = rectVolume(cur);
            const Rect combined = combineRect(rect, cur);
            const ElemTypeReal increase = rectVolume(&combined) - area;
            if (first || increase < bestIncr || (increase == bestIncr && area < bestArea)) {
                best = i;
                bestArea = area;
                bestIncr = increase;
                first = false;
            }
        }
        return best;
    }

    bool InsertRectRec(const Branch& branch, Node* node, Node** newNode, int level)
    {
        if (node->level > level) {
            Node* otherNode = nullptr;
            const int index = pickBranch(&branch.rect, node);
            const bool childSplit =
                InsertRectRec(branch, node->branch[index].child, &otherNode, level);
            if (!childSplit) {
                node->branch[index].rect = combineRect(&branch.rect, &node->branch[index].rect);
                return false;
            }
            node->branch[index].rect = NodeCover(node->branch[index].child);
            Branch sibling;
            sibling.child = otherNode;
            sibling.rect = NodeCover(otherNode);
            return addBranch(&sibling, node, newNode);
        }
        if (node->level == level)
            return addBranch(&branch, node, newNode);
        return false;
    }

    bool insertRect(const Branch& branch, Node** root, int level)
    {
        Node* newNode = nullptr;
        if (!InsertRectRec(branch, *root, &newNode, level))
            return false;
        Node* newRoot = allocNode();
        newRoot->level = (*root)->level + 1;
        Branch b;
        b.rect = NodeCover(*root);
        b.child = *root;
        addBranch(&b, newRoot, nullptr);
        b.rect = NodeCover(newNode);
        b.child = newNode;
        addBranch(&b, newRoot, nullptr);
        *root = newRoot;
        return true;
    }

    void SplitNode(Node* node, const Branch* branch, Node** newNode)
    {
        PartitionVars vars;
        for (int i = 0; i < MaxNodes; ++i)
            vars.branchBuf[i] = node->branch[i];
        vars.branchBuf[MaxNodes] = *branch;
        vars.branchCount = MaxNodes + 1;
        vars.coverSplit = vars.branchBuf[0].rect;
        for (int i = 1; i < MaxNodes + 1; ++i)
            vars.coverSplit = combineRect(&vars.coverSplit, &vars.branchBuf[i].rect);
        vars.coverSplitArea = rectVolume(&vars.coverSplit);

        vars.total = MaxNodes + 1;
        vars.minFill = MinNodes;
        for (int i = 0; i < vars.total; ++i)
            vars.partition[i] = -1;

        PickSeeds(&vars);
        while (vars.count[0] + vars.count[1] < vars.total &&
               vars.count[0] < vars.total - vars.minFill &&
               vars.count[1] < vars.total - vars.minFill) {
            ElemTypeReal biggestDiff = -1;
            int chosen = 0;
            int betterGroup = 0;
            bool first = true;
            for (int i = 0; i < vars.total; ++i) {
                if (vars.partition[i] != -1)
                    continue;
                const Rect* cur = &vars.branchBuf[i].rect;
                const Rect r0 = combineRect(cur, &vars.cover[0]);
                const Rect r1 = combineRect(cur, &vars.cover[1]);
                const ElemTypeReal growth0 = rectVolume(&r0) - vars.area[0];
                const ElemTypeReal growth1 = rectVolume(&r1) - vars.area[1];
                ElemTypeReal diff = growth1 - growth0;
                int group = 0;
                if (diff < 0) {
                    diff = -diff;
                    group = 1;
                }
                if (first || diff > biggestDiff ||
                    (diff == biggestDiff && vars.count[group] < vars.count[betterGroup])) {
                    biggestDiff = diff;
                    chosen = i;
                    betterGroup = group;
                    first = false;
                }
            }
            Classify(chosen, betterGroup, &vars);
        }
        if (vars.count[0] + vars.count[1] < vars.total) {
            const int group = vars.count[0] >= vars.total - vars.minFill ? 1 : 0;
            for (int i = 0; i < vars.total; ++i) {
                if (vars.partition[i] == -1)
                    Classify(i, group, &vars);
            }
        }

        Node* sibling = allocNode();
        sibling->level = node->level;
        node->count = 0;
        for (int i = 0; i < vars.total; ++i) {
            Node* target = vars.partition[i] == 0 ? node : sibling;
            target->branch[target->count] = vars.branchBuf[i];
            ++target->count;
        }
        *newNode = sibling;
    }

    void PickSeeds(PartitionVars* vars) const
    {
        ElemTypeReal area[MaxNodes + 1];
        for (int i = 0; i < vars->total; ++i)
            area[i] = rectVolume(&vars->branchBuf[i].rect);
        int seed0 = 0;
        int seed1 = 1;
        bool first = true;
        ElemTypeReal worst = 0;
        for (int a = 0; a < vars->total - 1; ++a) {
            for (int b = a + 1; b < vars->total; ++b) {
                const Rect combined =
                    combineRect(&vars->branchBuf[a].rect, &vars->branchBuf[b].rect);
                const ElemTypeReal waste = rectVolume(&combined) - area[a] - area[b];
                if (first || waste > worst) {
                    worst = waste;
                    seed0 = a;
                    seed1 = b;
                    first = false;
                }
            }
        }
        Classify(seed0, 0, vars);
        Classify(seed1, 1, vars);
    }

    void Classify(int index, int group, PartitionVars* vars) const
    {
        vars->partition[index] = group;
        if (vars->count[group] == 0)
            vars->cover[group] = vars->branchBuf[index].rect;
        else
            vars->cover[group] = combineRect(&vars->branchBuf[index].rect, &vars->cover[group]);
        vars->area[group] = rectVolume(&vars->cover[group]);
        ++vars->count[group];
    }

    // Returns true when the id was not found.
    bool RemoveRectRec(const Rect* rect, const DataType& id, Node* node, ListNode** reinsert)
    {
        if (node->isInternal()) {
            for (int i = 0; i < node->count; ++i) {
                if (!overlap(rect, &node->branch[i].rect))
                    continue;
                Node* child = node->branch[i].child;
                if (RemoveRectRec(rect, id, child, reinsert))
                    continue;
                if (child->count >= MinNodes) {
                    node->branch[i].rect = NodeCover(child);
                } else {
                    ListNode* entry = new ListNode;
                    entry->node = child;
                    entry->next = *reinsert;
                    *reinsert = entry;
                    disconnectBranch(node, i);
                }
                return false;
            }
            return true;
        }
        for (int i = 0; i < node->count; ++i) {
            if (node->branch[i].data == id) {
                disconnectBranch(node, i);
                return false;
            }
        }
        return true;
    }

    bool removeRect(const Rect* rect, const DataType& id, Node** root)
    {
        ListNode* reinsert = nullptr;
        if (RemoveRectRec(rect, id, *root, &reinsert))
            return true;
        while (reinsert) {
            Node* eliminated = reinsert->node;
            for (int i = 0; i < eliminated->count; ++i)
                insertRect(eliminated->branch[i], root, eliminated->level);
            ListNode* next = reinsert->next;
            freeNode(eliminated);
            delete reinsert;
            reinsert = next;
        }
        if ((*root)->count == 1 && (*root)->isInternal()) {
            Node* child = (*root)->branch[0].child;
            freeNode(*root);
            *root = child;
        }
        return false;
    }

    void RemoveAllRec(Node* node)
    {
        if (node->isInternal()) {
            for (int i = 0; i < node->count; ++i)
                RemoveAllRec(node->branch[i].child);
        }
        freeNode(node);
    }

    bool search(const Node* node, const Rect* rect,
                const std::function<bool(const DataType&)>& visitor) const
    {
        for (int i = 0; i < node->count; ++i) {
            if (!overlap(rect, &node->branch[i].rect))
                continue;
            if (node->isInternal()) {
                if (!search(node->branch[i].child, rect, visitor))
                    return false;
            } else if (!visitor(node->branch[i].data)) {
                return false;
            }
        }
        return true;
    }

    Node* m_root = nullptr;
    // The single-precision value of pi, kept as the tree's volume factor.
    ElemTypeReal m_unitSphereVolume = ElemTypeReal(3.1415929794311523);
};

namespace Velmo
{
using SpatialTree = RTree<int, double, 2, double, 8, 4>;
} // namespace Velmo
