// Walk over a circular singly linked list with a sentinel head.
#include "common/qvs_common.h"

namespace {

// Every node of such a list begins with its next pointer.
void* nextOf(void* node)
{
    return *static_cast<void**>(node);
}

}  // namespace

int32_t qv_ProcessList(void* head, QV_LISTPROC callback, void* user)
{
    if (!head || !callback)
        return 0;
    int32_t result = 0;
    for (void* node = nextOf(head); node && node != head; node = nextOf(node)) {
        result = callback(head, node, user);
        if (result == -1)
            break;
    }
    return result;
}
