/*
 * Checks rt::StringStack and rt::IntMap: how the stack's capacity grows and returns to its start,
 * how shrinking releases the references to the strings it held, joining and searching, and that
 * the map replaces values on repeated keys and stays balanced whatever the insertion order.
 */
#include <gtest/gtest.h>

#include <random>

#include "runtime/IntMap.h"
#include "runtime/Stack.h"

using rt::IntMap;
using rt::String;
using rt::StringStack;

// Starting at 10, capacity becomes twice itself plus ten: 10, 30, 70, 150; the 71st push is the
// first to need 150.
TEST(StackTest, GrowsByDoublingPlusTen) {
    StringStack stack;
    std::vector<int> capacities;
    for (int i = 0; i < 71; ++i) {
        stack.Push(String(i));
        if (capacities.empty() || capacities.back() != stack.Capacity()) capacities.push_back(stack.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{10, 30, 70, 150}));
    EXPECT_EQ(stack.Get(70).ToInt(), 70);
}

TEST(StackTest, ShrinkingReleasesAndResets) {
    StringStack stack;
    String piece = String("piece").Strdup();
    for (int i = 0; i < 5; ++i) stack.Push(piece);
    // Five stack slots plus the local variable give a count of 6.
    EXPECT_EQ(piece.RefCount(), 6);
    stack.SetLength(0);
    EXPECT_EQ(piece.RefCount(), 1);
    // Slots past the new length read as empty strings once they have been released.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stack.Get(i).Length(), 0);
    stack.Push(piece);
    stack.Clear();
    EXPECT_EQ(stack.ToArray().Length(), 0);
    // Clear returns the capacity to its starting value of 10.
    EXPECT_EQ(stack.Capacity(), 10);
}

TEST(StackTest, JoinBuildsOneText) {
    StringStack stack;
    for (const char* word : {"YORV_v2.0", "", "7", "-3"}) stack.Push(String(word));
    EXPECT_EQ(stack.Join("|").ToUtf8(), "YORV_v2.0||7|-3");
    EXPECT_TRUE(stack.Contains(String("7")));
    EXPECT_FALSE(stack.Contains(String("8")));
}

TEST(IntMapTest, SetReplacesExistingKeys) {
    IntMap<int> map;
    // The key packs a width and height as 640 * 65536 + 480; Set returns true for a new key and
    // false when it replaces a value.
    EXPECT_TRUE(map.Set(640 * 65536 + 480, 1));
    EXPECT_FALSE(map.Set(640 * 65536 + 480, 2));
    ASSERT_NE(map.Find(640 * 65536 + 480), nullptr);
    EXPECT_EQ(*map.Find(640 * 65536 + 480), 2);
    EXPECT_FALSE(map.Contains(5));
    EXPECT_EQ(map.Count(), 1);
}

// Ascending, descending and random orders are each tried; with 2000 keys a red-black tree's black
// height is at most log2(2001), about 11, so 13 is an upper bound.
TEST(IntMapTest, StaysBalancedUnderAnyInsertionOrder) {
    std::mt19937 random(514);
    for (int order = 0; order < 3; ++order) {
        IntMap<int> map;
        std::vector<int> keys(2000);
        for (int i = 0; i < 2000; ++i) keys[i] = order == 0 ? i : order == 1 ? 2000 - i : static_cast<int>(random());
        for (int key : keys) map.Set(key, key / 2);
        EXPECT_GT(map.BlackHeight(), 0) << "order " << order;
        EXPECT_LE(map.BlackHeight(), 13);
        for (int key : keys) ASSERT_TRUE(map.Contains(key));
    }
}
