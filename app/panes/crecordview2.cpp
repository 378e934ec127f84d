// The record list's keyboard: owner keys are reported, never handled by the list.
#include "app/panes/crecordview2.h"

#include <QKeyEvent>

CRecordView2::CRecordView2(QWidget* parent) : CListViewEx(parent)
{
    setTabKeyNavigation(false);
}

int CRecordView2::OwnerKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    default: return 0;
    }
}

// Tab would otherwise move the focus before keyPressEvent ever sees it.
bool CRecordView2::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && OwnerKey(static_cast<QKeyEvent*>(event)->key()) != 0) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return CListViewEx::event(event);
}

void CRecordView2::keyPressEvent(QKeyEvent* event)
{
    const int key = OwnerKey(event->key());
    if (key == 0) {
        CListViewEx::keyPressEvent(event);
        return;
    }
    event->accept();
    emit keyDown(key, 0);
}

void CRecordView2::keyReleaseEvent(QKeyEvent* event)
{
    if (OwnerKey(event->key()) != 0) {
        event->accept();
        return;
    }
    CListViewEx::keyReleaseEvent(event);
}
