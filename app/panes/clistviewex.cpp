// The report list every list window of the program starts from.
#include "app/panes/clistviewex.h"

#include <QHeaderView>

CListViewEx::CListViewEx(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
}
