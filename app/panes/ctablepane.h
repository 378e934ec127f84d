// CTablePane: the pane below the table tabs. It can hold a row list, a record list and an HTML
// view; the reader creates only the HTML view, in which every chapter page is shown. It also owns
// the shown query result and the column settings of the row and record lists.
#pragma once

#include "app/panes/columnsetting.h"
#include "common/qvs_common.h"
#include "platform/types.h"

#include <QString>
#include <QWidget>

class CHtmlPane;
class CQuorvaneCtrl;
struct SQLBrowser;

class CTablePane : public QWidget {
    Q_OBJECT

public:
    // Children by their commands.
    enum : UINT { SubRowList = 435, SubRecordList = 436, SubThird = 437, SubHtmlView = 438 };
    // Hidden-mask bits.
    enum : int32_t { HideRowList = 1, HideRecordList = 2, HideThird = 4, HideHtml = 8 };

    using tagCOLUMN_SETTING = ::tagCOLUMN_SETTING;

    explicit CTablePane(QWidget* parent = nullptr);
    ~CTablePane() override;

    // Makes the HTML view (id 256) with its browser (id 32); 0 even when they fail, as the pane
    // itself is usable without them.
    int OnCreate();
    // Shows only the child of the command; FALSE when that child does not exist.
    BOOL ShowSubPane(UINT id);
    BOOL HasSubPane(UINT id) const;
    // Closes the row browser when one is open (tab 0 selected, tabs dropped, not modified), then
    // clears the contents with reset.
    void CloseTable();
    // Forgets counts and the snapshot (released); with reset also the stored widths.
    void ClearContents(BOOL reset);
    void ApplyBackgroundColor();
    const QString& GetTableName() const { return m_strTableName; }

    // ---- Column settings ----
    // Checks a list of column numbers (blanks or commas between them): the first count numbers
    // must each lie in 1..count, none twice; with zeroEnds a 0 ends a valid list. An invalid text
    // is emptied. Returns the validity.
    static bool ValidateColumnList(QString& text, int count, bool zeroEnds);
    // Rebuilds the column array for the current column count: from previous when it has the same
    // count, else from the defaults overridden by the texts (list columns, widths, list visibility,
    // record columns, record visibility; invalid ones are emptied), or by the display names.
    void BuildColumnArray(const tagCOLUMN_SETTING* previous, int previousCount,
                          const char16_t* names, QString texts[5]);
    // A new[] copy of the array (the caller delete[]s it); NULL when empty.
    tagCOLUMN_SETTING* CopyColumnArray(int* pickedCount, int* columnCount) const;
    void ClearPickedColumns();
    void FreeColumnArrays();
    const tagCOLUMN_SETTING* Columns() const { return m_pColumns; }
    int ColumnCount() const { return m_nColumns; }
    // The column count of the open row browser, else of the snapshot; 0 without either.
    int ResultColumnCount() const;

    // ---- Fields the workspace sets and reads ----
    int GetRowCount() const { return m_nRowCount; }
    int GetCurrentRow() const { return m_nCurrentRow; }
    int GetNodeRowNumber() const { return m_nNodeRowNumber; }
    int GetListColumnCount() const { return m_nWidths; }
    // The document pane keeps no pending row in this program: FALSE.
    BOOL IsDocPaneRowPending() const { return FALSE; }
    // Opens the view of the selected tab again (command 485) and focuses the shown child; FALSE
    // without an owner, its workspace or its tab window.
    BOOL ReloadCurrentTab();
    int GetSelectedColumn() const { return m_nSelectedColumn; }
    void SetSelectedColumn(int column) { m_nSelectedColumn = column; }
    void SetShownEntryId(int32_t id) { m_nShownEntryId = id; }
    void SetShownEntryName(const QString& name) { m_strShownEntryName = name; }
    void SetQueryEntryId(int32_t id) { m_nQueryEntryId = id; }
    void SetAuxText(const QString& text) { m_strAuxText = text; }
    // Frees the previous block (qv_Free) and keeps the new one.
    void SetOwnedBuffer(void* buffer);
    // Releases the held snapshot and takes ownership of the new one (may be NULL).
    void SetSnapShot(SnapShot* snapshot);
    SnapShot* GetSnapShot() const { return m_pSnapShot; }
    int32_t GetHiddenMask() const { return m_nHiddenMask; }
    CHtmlPane* HtmlPane() const { return m_htmlPane; }
    // The HTML view flag of the workspace: set once the view shows pages.
    BOOL m_bHtmlViewShown = 0;

    tagDEF_ENTRY* m_pShownEntry = nullptr;  // entry whose rows are shown; set by the workspace
    char16_t* m_pszKeyColumns = nullptr;      // common heap texts freed by the workspace
    char16_t* m_pszOutputColumns = nullptr;
    char16_t* m_pszColumnTypes = nullptr;
    SQLBrowser* m_hBrowser = nullptr;         // row browser of the open table; NULL none
    CQuorvaneCtrl* m_pOwner = nullptr;        // set by the control's layout

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    QWidget* ShownChild() const;
    void Layout();

    SnapShot* m_pSnapShot = nullptr;
    CHtmlPane* m_htmlPane = nullptr;  // child window; NULL when it could not be made
    int32_t m_nHiddenMask = 14;
    QString m_strTableName;
    int32_t m_nPickedColumns = 0;
    int32_t m_nColumns = 0;
    tagCOLUMN_SETTING* m_pColumns = nullptr;
    int32_t m_nWidths = 0;
    int32_t m_anWidths[256] = {};
    int32_t m_nSelectedColumn = 0;
    int32_t m_nCurrentPosition = 0;
    int32_t m_nCurrentRow = 0;
    int32_t m_nRowCount = 0;
    int32_t m_nShownEntryId = 0;
    QString m_strShownEntryName;
    int32_t m_nNodeRowNumber = 0;
    int32_t m_nCurrentListRow = -1;
    QString m_strAuxText;
    int32_t m_nQueryEntryId = 0;
    void* m_pOwnedBuffer = nullptr;
};
