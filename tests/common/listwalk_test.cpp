/*
 * Tests qv_ProcessList on a circular list whose head is a sentinel. The callback sees each node
 * after the head in order, and the walk stops at the head or when the callback returns -1. The
 * result is the last value returned, or 0 for an empty list.
 */
#include "common/qvs_common.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Node {
    Node* next;
    int value;
};

struct Walk {
    std::vector<int> seen;
    int stopAt = -1;
};

int32_t visit(void* head, void* node, void* user)
{
    auto* w = static_cast<Walk*>(user);
    EXPECT_NE(head, node);
    int v = static_cast<Node*>(node)->value;
    w->seen.push_back(v);
    // v * 10 makes the last return visible in the result: node 3 gives 30.
    return v == w->stopAt ? -1 : v * 10;
}

}  // namespace

TEST(ProcessList, WalksUntilTheHeadOrAStop)
{
    Node head{nullptr, 0};
    head.next = &head;
    Walk empty;
    EXPECT_EQ(qv_ProcessList(&head, visit, &empty), 0);
    EXPECT_TRUE(empty.seen.empty());

    Node c{&head, 3}, b{&c, 2}, a{&b, 1};
    head.next = &a;
    struct Case {
        int stopAt;
        std::vector<int> seen;
        int32_t result;
    } cases[] = {{-1, {1, 2, 3}, 30}, {1, {1}, -1}, {2, {1, 2}, -1}};
    for (const Case& k : cases) {
        Walk w;
        w.stopAt = k.stopAt;
        EXPECT_EQ(qv_ProcessList(&head, visit, &w), k.result) << k.stopAt;
        EXPECT_EQ(w.seen, k.seen) << k.stopAt;
    }
}
