// CListViewEx: the program's report list, one row per item with columns, selecting whole rows.
// The row list, the search hit list and the record list derive from it.
#pragma once

#include <QTableView>

class CListViewEx : public QTableView {
    Q_OBJECT

public:
    explicit CListViewEx(QWidget* parent = nullptr);
};
