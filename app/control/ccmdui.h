// The update object of a command's menu item or button: what state handlers set.
#pragma once

#include "platform/types.h"

class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on) = 0;
    virtual void SetCheck(int check) = 0;

    UINT m_nID;
};
