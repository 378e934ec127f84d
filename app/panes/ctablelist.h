// CTableList: a report list whose mouse clicks are reported to its owner instead of selecting by
// themselves; the owner selects. Starting to drag a column divider gives the list the focus.
#pragma once

#include "app/panes/clistviewex.h"

class CTableList : public CListViewEx {
    Q_OBJECT

public:
    explicit CTableList(QWidget* parent = nullptr);

signals:
    // A left (right false) or right button-down at pos in the viewport's coordinates.
    void clicked(bool right, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
