// An ordered map from integers to values: a red-black search tree whose nodes live in one pool
// and refer to each other by index.
#pragma once

#include <vector>

namespace rt {

// Stores key-value pairs in a red-black tree whose nodes sit in one vector and link by index, with
// kNone (-1) for no link. Set walks down by Compare and either replaces an equal key's value or
// appends a red node and rebalances with FixAfterInsert, which recolours and rotates up toward the
// root. Nodes are never removed, so Count is the vector's size and every index stays valid.
// BlackHeight walks the whole tree to check the colour rules.
template <typename V>
class IntMap {
public:
    // Stores value under key. Returns false when the key was present (its value is replaced).
    bool Set(int key, const V& value) {
        int parent = kNone;
        int node = root_;
        while (node != kNone) {
            int order = Compare(key, nodes_[node].key);
            if (order == 0) {
                // A duplicate key changes only the value; no node is added.
                nodes_[node].value = value;
                return false;
            }
            parent = node;
            // Larger keys go right, smaller or wrapped-negative differences go left.
            node = order > 0 ? nodes_[node].right : nodes_[node].left;
        }
        // The new node's index is the old size; push_back may move the nodes, so no Node reference
        // is held across it.
        int added = static_cast<int>(nodes_.size());
        nodes_.push_back({key, kNone, kNone, parent, kRed, value});
        if (parent == kNone)
            root_ = added;
        else if (Compare(key, nodes_[parent].key) > 0)
            nodes_[parent].right = added;
        else
            nodes_[parent].left = added;
        // The new node is red, so only the red-child rule can be broken, and FixAfterInsert
        // repairs it.
        FixAfterInsert(added);
        return true;
    }
    bool Insert(int key, const V& value) { return Set(key, value); }
    bool Contains(int key) const { return Find(key) != nullptr; }
    // The value stored under key, or null.
    const V* Find(int key) const {
        int node = root_;
        while (node != kNone) {
            int order = Compare(key, nodes_[node].key);
            if (order == 0) return &nodes_[node].value;
            node = order > 0 ? nodes_[node].right : nodes_[node].left;
        }
        return nullptr;
    }
    int Count() const { return static_cast<int>(nodes_.size()); }
    // Checks the red-black rules; returns the black height, or -1 when a rule is broken.
    int BlackHeight() const { return root_ == kNone ? 1 : (nodes_[root_].colour == kRed ? -1 : Height(root_)); }

private:
    static constexpr int kNone = -1;
    // Colour codes only; kRed shares the value -1 with kNone but is never compared with a link.
    static constexpr int kRed = -1;
    static constexpr int kBlack = 1;
    struct Node {
        int key, left, right, parent, colour;
        V value;
    };

    // The ordering of the tree: 32-bit subtraction, wrapping as the hardware does.
    static int Compare(int a, int b) {
        // The subtraction is done unsigned, so it cannot overflow; e.g. Compare(3, 5) is -2.
        return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
    }
    bool IsRed(int node) const { return node != kNone && nodes_[node].colour == kRed; }

    void Rotate(int node, bool left) {
        // Rotating left: the right child takes node's place, node becomes its left child, and the
        // child's left subtree moves to node's right; rotating right mirrors this. No node is
        // added, so the reference n stays valid.
        Node& n = nodes_[node];
        int child = left ? n.right : n.left;
        int inner = left ? nodes_[child].left : nodes_[child].right;
        (left ? n.right : n.left) = inner;
        if (inner != kNone) nodes_[inner].parent = node;
        int parent = n.parent;
        nodes_[child].parent = parent;
        if (parent == kNone)
            root_ = child;
        else if (nodes_[parent].left == node)
            nodes_[parent].left = child;
        else
            nodes_[parent].right = child;
        (left ? nodes_[child].left : nodes_[child].right) = node;
        n.parent = child;
    }

    void FixAfterInsert(int node) {
        // A red parent is never the root, which is kept black, so the grandparent exists.
        while (node != root_ && IsRed(nodes_[node].parent)) {
            int parent = nodes_[node].parent;
            int grand = nodes_[parent].parent;
            bool parentIsLeft = nodes_[grand].left == parent;
            int uncle = parentIsLeft ? nodes_[grand].right : nodes_[grand].left;
            // A red uncle is fixed by recolouring alone, and the check moves two levels up.
            if (IsRed(uncle)) {
                nodes_[parent].colour = kBlack;
                nodes_[uncle].colour = kBlack;
                nodes_[grand].colour = kRed;
                node = grand;
                continue;
            }
            // An inner child is first rotated out, so the final rotation works on a straight line
            // of three nodes.
            if (node == (parentIsLeft ? nodes_[parent].right : nodes_[parent].left)) {
                node = parent;
                Rotate(node, parentIsLeft);
                parent = nodes_[node].parent;
            }
            nodes_[parent].colour = kBlack;
            nodes_[grand].colour = kRed;
            // The parent, now black, rises over the red grandparent, so the parent's new parent is
            // no longer red and the loop ends.
            Rotate(grand, !parentIsLeft);
        }
        // Recolouring may leave the root red; painting it black adds one to every path and keeps
        // heights equal.
        nodes_[root_].colour = kBlack;
    }

    int Height(int node) const {
        // Null leaves count 1, so an empty tree reports 1 and a lone black root 2.
        if (node == kNone) return 1;
        const Node& n = nodes_[node];
        // A red node with a red child breaks the rules, whatever the heights below.
        if (n.colour == kRed && (IsRed(n.left) || IsRed(n.right))) return -1;
        int left = Height(n.left), right = Height(n.right);
        if (left < 0 || left != right) return -1;
        return left + (n.colour == kBlack ? 1 : 0);
    }

    std::vector<Node> nodes_;
    int root_ = kNone;
};

}  // namespace rt
