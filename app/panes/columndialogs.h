// The two dialogs that edit a copy of the table pane's column settings: the column pick dialog
// chooses up to ten browse columns in order from the row browser's columns; the column order
// dialog reorders the places of the row list or of the record list and switches each on or off.
// Each owns the array it is given (allocated with new[], freed with delete[]).
#pragma once

#include "app/panes/columnsetting.h"
#include "app/reader/cgui_bitmapdialog.h"
#include "common/qvs_common.h"
#include "platform/types.h"

#include <QString>

class CListViewEx;
class CQuorvaneCtrl;
class QComboBox;
class QStandardItemModel;
struct SQLBrowser;

class CColumnPickDialog : public CGUI_BitmapDialog {
    Q_OBJECT

public:
    enum : int { IdSlots = 721, IdColumns = 722 };
    static constexpr int kMaxSlots = 10;

    explicit CColumnPickDialog(QWidget* parent);
    ~CColumnPickDialog() override;

    // Fills the column combo from the row browser and the slot combo from the settings. TRUE.
    BOOL OnInitDialog();
    // A slot was chosen: the column combo shows its pick.
    void OnSlotChanged();
    // A column was chosen for the selected slot: taken when ValidatePick accepts it.
    void OnColumnChanged();
    // 1 when the column may go into the slot (0 "none" always may); 0 with a message otherwise.
    int ValidatePick(int slot, int column);
    // OK or Enter: counts the picked columns and ends with IDOK (when the focus allows).
    void OnOK();
    void OnCancel();
    void reject() override;

    SQLBrowser* m_hBrowser = nullptr;      // the row browser whose columns are offered
    CQuorvaneCtrl* m_pOwner = nullptr;     // the control; gives the identifier quote character
    CXPButton* m_btnOK = nullptr;
    CXPButton* m_btnCancel = nullptr;
    int m_nPickedColumns = 0;              // out: leading settings with a pick
    int m_nColumns = 0;                    // settings in the array
    tagCOLUMN_SETTING* m_pColumns = nullptr;  // owned; new[]-allocated by the caller

    QComboBox* SlotCombo() const { return m_cbSlots; }
    QComboBox* ColumnCombo() const { return m_cbColumns; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    char16_t Quote() const;
    QString SlotText(int slot, int column) const;
    // The number of browser columns offered (entries of the column combo less "none").
    int BrowserColumnCount() const;

    QComboBox* m_cbSlots = nullptr;
    QComboBox* m_cbColumns = nullptr;
    bool m_bInitialized = false;
    bool m_bFilling = false;
};

class CColumnOrderDialog : public CGUI_BitmapDialog {
    Q_OBJECT

public:
    enum : int { IdList = 726, IdMoveUp = 727, IdMoveDown = 728, IdResetOrder = 729 };

    explicit CColumnOrderDialog(QWidget* parent);
    ~CColumnOrderDialog() override;

    BOOL OnInitDialog();
    void PrepareList();
    void FillList();
    // The list's clicks: on an item's check box (its first 16 pixels) the place is switched on
    // or off; elsewhere the item is selected. Both select the item.
    void OnListClick(bool right, QPoint pos);
    // The selection changed to row: Move Up / Move Down follow whether it can move.
    void OnSelectionChanged(int row);
    void OnMoveUp();
    void OnMoveDown();
    void OnResetOrder();
    // OK or Enter; refuses to end with every place switched off.
    void OnOK();
    void OnCancel();
    void reject() override;

    CListViewEx* m_hList = nullptr;        // list view 726
    HIMAGELIST m_hImageList = nullptr;     // check-box state images; owned
    SQLBrowser* m_hBrowser = nullptr;      // column names come from it, else from the snapshot
    SnapShot* m_pSnapShot = nullptr;       // not owned
    CQuorvaneCtrl* m_pOwner = nullptr;
    int m_nPickedColumns = 0;
    int m_nColumns = 0;
    tagCOLUMN_SETTING* m_pColumns = nullptr;  // owned; new[]-allocated by the caller
    int m_nMode = 1;                       // 1 the row list's places, 0 the record list's
    CXPButton* m_btnOK = nullptr;
    CXPButton* m_btnCancel = nullptr;
    CXPButton* m_btnMoveUp = nullptr;
    CXPButton* m_btnMoveDown = nullptr;
    CXPButton* m_btnResetOrder = nullptr;

    // The item's text and whether it is checked (state image 2); for the tests.
    QString ItemText(int row) const;
    bool IsItemChecked(int row) const;
    int SelectedItem() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    char16_t Quote() const;
    int ColumnOf(const tagCOLUMN_SETTING& s) const { return m_nMode ? s.nListColumn : s.nRecordColumn; }
    int32_t& VisibleOf(tagCOLUMN_SETTING& s) const
    {
        return m_nMode ? s.bListVisible : s.bRecordVisible;
    }
    void ExchangeItems(int from, int to);
    void SetItemChecked(int row, bool checked);

    QStandardItemModel* m_model = nullptr;
    bool m_bInitialized = false;
};
