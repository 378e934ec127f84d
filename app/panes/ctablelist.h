// CTableList: a report list whose mouse clicks are reported to its owner instead of selecting by
// themselves; the owner selects. Starting to drag a column divider gives the list the focus.
// CTableListModel is the item store of an owner-drawn row list: one item per row carrying a
// 32-bit item data word and a state image, columns with header texts, and cell texts asked of the
// owner whenever they are shown.
#pragma once

#include "app/panes/clistviewex.h"
#include "platform/types.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

class CTableList : public CListViewEx {
    Q_OBJECT

public:
    // Control id of the table pane's row list.
    static constexpr int kControlId = 250;

    explicit CTableList(QWidget* parent = nullptr);

    // With owner keys on, Tab and Shift+Tab only reach the owner (keyDown) and do not move the
    // focus by themselves; off (the default) they keep the list's own handling.
    void SetOwnerKeys(bool on) { m_bOwnerKeys = on; }

signals:
    // A left (right false) or right button-down at pos in the viewport's coordinates.
    void clicked(bool right, QPoint pos);
    // A key went down in the list (the Windows virtual-key code, 0 for keys without one).
    void keyDown(int virtualKey, Qt::KeyboardModifiers modifiers);
    // The list gained (true) or lost the keyboard focus.
    void focusChanged(bool gained);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_bOwnerKeys = false;
};

class CTableListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The owner's text of a cell: item data of the row and the list column (sub-item).
    using TextProvider = std::function<QString(uint32_t itemData, int subItem)>;
    // A sort comparison of two item data words with the caller's value (like LVM_SORTITEMS).
    using Compare = std::function<int(uint32_t a, uint32_t b, intptr_t value)>;

    explicit CTableListModel(QObject* parent = nullptr);

    void SetTextProvider(TextProvider provider) { m_textProvider = std::move(provider); }

    // Columns: header text and width in pixels (the view's header keeps the width).
    int InsertColumn(int index, const QString& text);
    int GetColumnCount() const { return int(m_headers.size()); }
    QString GetColumnText(int index) const;
    // Rows: item data and state image (1 clear, 2 marked; 0 none).
    int GetItemCount() const { return int(m_items.size()); }
    // Makes room for count rows (a hint only, as LVM_SETITEMCOUNT).
    void SetItemCount(int count);
    // Inserts a row at index (clamped to the end); its index.
    int InsertItem(int index, uint32_t itemData, int stateImage);
    // The row's item data; 0 for a row that does not exist.
    uint32_t GetItemData(int row) const;
    BOOL SetItemData(int row, uint32_t itemData);
    // Appends count rows whose item data run from firstData upwards, all with the state image.
    void AppendItems(int count, uint32_t firstData, int stateImage);
    int GetStateImage(int row) const;
    BOOL SetStateImage(int row, int stateImage);
    void DeleteAllItems();
    // Orders the rows by compare (stable); the views' selection follows its rows.
    void SortItems(const Compare& compare, intptr_t value);
    // Repaints every cell (texts are asked anew).
    void RefreshAll();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    struct Item {
        uint32_t data;
        int stateImage;
    };
    std::vector<Item> m_items;
    std::vector<QString> m_headers;
    TextProvider m_textProvider;
};
