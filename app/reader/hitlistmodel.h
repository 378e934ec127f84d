// The hit list's model and delegate. Rows carry only their snapshot row numbers (with the check
// mark in bit 31); every text is read from the snapshot when it is shown.
#pragma once

#include "app/reader/searchstatement.h"
#include "common/qvs_common.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <vector>

class CHitListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CHitListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Sets the columns: the snapshot column and the title of each list column.
    void SetColumns(const std::vector<int>& snapshotColumns, const QStringList& titles);
    // Lists rows 1 to rowCount of the snapshot (the snapshot stays the caller's).
    void SetRows(SnapShot* snapshot, int rowCount);
    // Empties the rows; the columns stay.
    void Clear();

    // The item data of a list row: its snapshot row, bit 31 the check mark; 0 outside the list.
    uint32_t ItemData(int listRow) const;
    void SetItemData(int listRow, uint32_t data);
    // The snapshot column of a list column; 0 for none.
    int SnapshotColumn(int listColumn) const;
    SnapShot* Snapshot() const { return m_pSnapShot; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display text: the snapshot's text of the cell; no text for a row or column outside it.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    SnapShot* m_pSnapShot = nullptr;
    std::vector<uint32_t> m_items;
    std::vector<int> m_columns;
    QStringList m_titles;
};

// Draws hit rows: the pane colour or the selection colour, cells word-wrapped, the verse over at
// most two lines with the search terms in red.
class CHitListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CHitListDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void SetTerms(const searchstatement::Terms& terms, bool ignoreCase);
    void SetColors(const QColor& pane, const QColor& selection);
    void SetRowHeight(int height) { m_nRowHeight = height; }
    int RowHeight() const { return m_nRowHeight; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Draws one cell's text in the painter's font, 7 pixels in from the cell's left edge and
    // clipped to the cell: word-wrapped, or for the verse (TextData) character by character
    // over at most two lines with the search terms in red.
    void DrawHitCell(QPainter* painter, const QRect& cell, const QString& text, bool verse,
                     const QColor& textColour) const;

private:
    searchstatement::Terms m_terms;
    bool m_bIgnoreCase = true;
    QColor m_crPane = QColor(0xC8, 0xE8, 0xFF);
    QColor m_crSelection = QColor(0xFF, 0xEE, 0xC2);
    int m_nRowHeight = 36;
};

// Space in the hit list scrolls the selected row into view, wholly; the list then handles the key
// as usual. Installed as an event filter of the list, and owned by it.
class CHitListKeys : public QObject {
    Q_OBJECT

public:
    explicit CHitListKeys(QAbstractItemView* list);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_pList;
};

// The row height of the hit list: twice the height of a two-character sample in the font, at
// most 40 and at least 36.
int HitRowHeight(const QFont* font);
