// CRecordView2: the record list (control id 251), names and values of the current row. Tab and
// the paging keys are not the list's own: they go to the owner, which moves between panes and rows.
#pragma once

#include "app/panes/clistviewex.h"
#include "platform/types.h"

class CRecordView2 : public CListViewEx {
    Q_OBJECT

public:
    static constexpr int kControlId = 251;

    explicit CRecordView2(QWidget* parent = nullptr);

    // The key's virtual-key code (9 Tab, 33 Page Up, 34 Page Down, 35 End, 36 Home) when the
    // list hands that key to its owner, else 0.
    static int OwnerKey(int qtKey);

signals:
    // A key the list leaves to its owner was pressed (virtualKey as OwnerKey gives; flags 0).
    void keyDown(int virtualKey, UINT flags);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
