// The integer stack of the quick sort. Popped nodes stay linked above the top and are reused, so
// a sort allocates at most one node per level of its deepest pending-range stack.
#include "common/qvs_common.h"

Stack* qv_StackInit(Stack* stack)
{
    if (stack) {
        stack->empty = 1;
        stack->top = nullptr;
    }
    return stack;
}

int32_t qv_StackEmpty(const Stack* stack)
{
    return stack && stack->empty ? 1 : 0;
}

int32_t qv_StackPush(int32_t value, Stack* stack)
{
    if (!stack)
        return 0;
    StackNode* node;
    StackNode* below;
    if (stack->empty && stack->top) {
        node = stack->top;  // the kept bottom node
        below = node->below;
    } else if (stack->top && stack->top->above) {
        node = stack->top->above;
        below = stack->top;
    } else {
        node = static_cast<StackNode*>(qv_Malloc(sizeof(StackNode)));
        if (!node)
            return 0;
        node->above = nullptr;
        below = stack->top;
    }
    node->value = value;
    node->below = below;
    if (below)
        below->above = node;
    stack->top = node;
    stack->empty = 0;
    return 1;
}

int32_t qv_StackPop(Stack* stack, int32_t* value)
{
    if (!stack || stack->empty || !stack->top)
        return 0;
    if (value)
        *value = stack->top->value;
    if (stack->top->below)
        stack->top = stack->top->below;
    else
        stack->empty = 1;
    return 1;
}

void qv_StackDestroy(Stack* stack)
{
    if (!stack || !stack->top)
        return;
    StackNode* node = stack->top;
    while (node->above)
        node = node->above;
    while (node) {
        StackNode* below = node->below;
        qv_Free(node);
        node = below;
    }
    stack->top = nullptr;
}
