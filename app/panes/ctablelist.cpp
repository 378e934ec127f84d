// The report list that leaves selecting to its owner.
#include "app/panes/ctablelist.h"

#include <QHeaderView>
#include <QMouseEvent>

CTableList::CTableList(QWidget* parent) : CListViewEx(parent)
{
    setSortingEnabled(false);
    setWordWrap(true);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    });
}

void CTableList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        emit clicked(event->button() == Qt::RightButton, event->position().toPoint());
    event->accept();
}

void CTableList::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CTableList::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}
