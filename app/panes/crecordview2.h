// CRecordView2: the record list (control id 251), names and values of the current row. Tab and
// the paging keys are not the list's own: they go to the owner, which moves between panes and rows.
// The list holds no texts: its lines are empty items whose texts the owner gives when drawn.
#pragma once

#include "app/panes/clistviewex.h"
#include "platform/types.h"

#include <QString>

#include <functional>

class QStandardItemModel;

class CRecordView2 : public CListViewEx {
    Q_OBJECT

public:
    static constexpr int kControlId = 251;

    // Gives the text of a line's sub-item (1 name, 2 value); line 0 is the "[Row]" line.
    using TextSource = std::function<QString(int line, int subItem)>;

    explicit CRecordView2(QWidget* parent = nullptr);

    // The key's virtual-key code (9 Tab, 33 Page Up, 34 Page Down, 35 End, 36 Home) when the
    // list hands that key to its owner, else 0.
    static int OwnerKey(int qtKey);

    void SetTextSource(TextSource source);
    // Appends a left-aligned column with the header text and width in pixels.
    void InsertColumn(const QString& header, int width);
    int GetColumnCount() const;
    // Lines (items without text); deletes the old ones first.
    void SetLineCount(int count);
    int GetLineCount() const;
    // The text the list shows for the line's sub-item (1 or 2); empty without a source.
    QString GetItemText(int line, int subItem) const;

signals:
    // A key the list leaves to its owner was pressed (virtualKey as OwnerKey gives; flags 0), or
    // Space (32) after the list handled it.
    void keyDown(int virtualKey, UINT flags);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QStandardItemModel* m_model;  // child of the list
};
