// CTablePane: the pane below the table tabs. It can hold a row list, a record list and an HTML
// view; the reader creates only the HTML view, in which every chapter page is shown. It also owns
// the shown query result and the column settings of the row and record lists.
#pragma once

#include "app/panes/columnsetting.h"
#include "app/panes/crecordview2.h"
#include "app/panes/ctablelist.h"
#include "common/qvs_common.h"
#include "platform/notify.h"
#include "platform/types.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class CHtmlPane;
class CQuorvaneCtrl;
struct SQLBrowser;

// Notification codes of the lists (numbered as the system numbers them) beside the common ones
// of platform/notify.h.
enum : UINT {
    LVN_ITEMCHANGED = UINT(-101),
    LVN_COLUMNCLICK = UINT(-108),
    LVN_KEYDOWN = UINT(-155),
    HDN_ITEMCHANGEDW = UINT(-321),
};

// A notification of one of the table pane's children, as WM_NOTIFY carries it: the header, and
// what the code needs of its record.
struct TablePaneNotify {
    platform::NMHDR hdr{};
    int item = -1;        // the list row (LVN_ITEMCHANGED) or list column (LVN_COLUMNCLICK, HDN_)
    int value = 0;        // the virtual key (LVN_KEYDOWN) or the new width (HDN_ITEMCHANGEDW)
    bool selected = false;                      // LVN_ITEMCHANGED: the item became selected
    Qt::KeyboardModifiers modifiers{};          // LVN_KEYDOWN, LVN_COLUMNCLICK
    QPoint point;                               // NM_CLICK, NM_RCLICK: in the list's viewport
};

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
    // Closes the row browser when one is open (the viewer's document closed, tab 0 selected,
    // tabs dropped, not modified), then clears the contents with reset.
    void CloseTable();
    // Forgets counts and the snapshot (released), empties the row list (with reset down to one
    // default column), the record lists (with reset also their columns) and the record page;
    // with reset also the stored widths.
    void ClearContents(BOOL reset);
    // Gives the row list its one default column: left-aligned, as wide as the list's client area
    // (at least 10 pixels). Nothing without a row list.
    void InsertDefaultColumn();

    // ---- The children's places, painting and the splitter ----
    // Makes the record list window (id 251) as a hidden child; the reader never does. The
    // existing one when it is made already.
    CRecordView2* CreateRecordList();
    // The third child: never made, so always NULL.
    QWidget* ThirdChild() const { return m_hThirdChild; }
    // The splitter bar's thickness; 0 in the reader, where the bar has no height and is never hit.
    int GetSashSize() const { return m_nSashSize; }
    void SetSashSize(int size) { m_nSashSize = size > 0 ? size : 0; }
    // Places the children: keepSplit keeps the splitter bar where it is, else (a new size) the
    // lower child keeps its height.
    void RecalcLayout(BOOL keepSplit);
    // Tab in a child: the next child takes the focus through the owner's commands.
    void MoveToNextChild(QWidget* from);
    QRect GetSplitterRect() const { return m_rcSplitter; }
    QRect GetRowListRect() const { return m_rcRowList; }
    QRect GetRecordListRect() const { return m_rcRecordList; }
    QRect GetHtmlRect() const { return m_rcHtml; }
    // 0 idle, 2 while the splitter bar is dragged.
    int GetTrackState() const { return m_nTrackState; }
    // Ends a splitter drag without applying it (WM_CANCELMODE).
    void CancelSplitterDrag();
    // The children's notifications: always TRUE; ignored without an owner.
    BOOL OnNotify(const TablePaneNotify& notify);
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
    // TRUE while the document pane waits for a row (at least 1) that it has not shown yet.
    BOOL IsDocPaneRowPending() const;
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

    // ---- records: record list, record pages and record moves ----
    // Writes the current row as the HTML record page and shows it in the document pane's HTML
    // view; with the record mode off only saves the row's binary columns.
    void RenderRecordHtml();
    // Saves a binary value of more than 3000 bytes into the config folder as
    // prefix_document<index>.mp3 (when the mp3 probe accepts it; *isMp3 set) or .tmp. Returns the
    // bare file name (the full path when the viewer shows the file); empty when nothing was saved.
    QString SaveBlobToTempFile(BOOL* isMp3, const QString& prefix, int index, SnapShot* snapshot,
                               int row, int column);
    // Rebuilds the field index from the shown record places; the widest field name measured in
    // the window's font plus 10 (at least 85 in all), 85 without columns.
    int BuildFieldIndex(QWidget* measure);
    // Gives the record list its two columns (names, values); with buildIndex the name width comes
    // from BuildFieldIndex. Returns the name column's width.
    int SetupRecordColumns(CRecordView2* list, BOOL buildIndex, int nameWidth);
    // Gives the record list one line per field plus the "[Row]" line; recount recounts the fields.
    void FillRecordList(CRecordView2* list, BOOL recount);
    // Repaints the value column (right of the names) of the record list.
    void InvalidateValueColumn(CRecordView2* list, BOOL updateNow);
    // The text the record list shows: subItem 1 the name, 2 the value of line (0 the "[Row]" line).
    QString GetRecordItemText(int line, int subItem);
    // The column's name from the row browser or the snapshot; FALSE when empty.
    BOOL GetColumnName(int column, QString& name);
    // The column's SQL type from the snapshot; 0 without one.
    int GetColumnType(int column) const;
    // State of a record or row command: 1 disabled, 0 enabled.
    UINT GetCommandState(UINT id);
    void GoToFirstRow();
    void GoToPreviousRow();
    void GoToNextRow();
    void GoToLastRow();
    // Lets the document pane's navigation buttons take their states anew.
    void RefreshNavigationButtons();
    // The record document of the current row: asks the workspace for flag 4; always 0.
    int ShowRecordDocument(BOOL first, BOOL second);
    // The record list's keys (Tab, Space, the paging keys) and clicks on a record list.
    void OnRecordListKey(int virtualKey, CRecordView2* list = nullptr);
    void OnRecordListClick(CRecordView2* list, bool right);
    static BOOL IsBinaryColumn(SnapShot* snapshot, int column);
    static BOOL IsBase64Column(SnapShot* snapshot, int column);
    // The current row (1-based snapshot row, 0 none) and its 1-based place in the row list.
    void SetCurrentRecord(int32_t row, int32_t position);
    int32_t GetCurrentPosition() const { return m_nCurrentPosition; }
    int32_t GetFieldCount() const { return m_nFieldCount; }
    // Column number of record field i (0-based); 0 out of range.
    int32_t GetFieldColumn(int i) const;
    int32_t GetRecordLines() const { return m_nRecordLines; }
    QPointer<CRecordView2> m_hRecordList;  // the table pane's record list (id 251); NULL here

private:
    // The value shown for a record field in the page (HTML; outside text escaped).
    QString RecordPageValue(int field, int& binaryCount, bool& docViewerShown);
    // Saves the binary fields of the current row (the page is not written).
    void SaveRecordBlobs();
    int32_t m_nFieldCount = 0;                        // entries of m_pnFieldColumns
    std::unique_ptr<int32_t[]> m_pnFieldColumns;      // column number per record field, 0 unused
    int32_t m_nRecordLines = 0;                       // fields the record list shows
    // ---- end records ----

public:
    // ---- tables: tables through the row browser and the row list ----
    // Opens the table in the row browser of the first workspace record's connection (a quoted
    // name is tried once more unquoted); FALSE for an empty name, no connection, the table that
    // is open already, or a table that cannot be opened (a message box says so).
    BOOL OpenTable(const QString& name, BOOL systemTable);
    // Builds the column array (previous: picked, when its count is still right) and makes the
    // picked columns, or the numbers of levelText up to its first 0, the browse levels.
    void SetupColumns(const tagCOLUMN_SETTING* picked, int pickedCount, int previousCount,
                      QString texts[5], const QString& levelText);
    int GetPickedColumns() const { return m_nPickedColumns; }
    // Makes the row list window (id 250) with its check-mark images; the reader never does.
    // Returns the list (owned by the pane), the existing one when it is made already.
    CTableList* CreateRowList();
    CTableList* RowList() const { return m_rowList; }
    CTableListModel* RowListModel() const { return m_rowModel; }
    // Fills the row list anew from the snapshot (one item per row) and selects its first row.
    void FillRowList();
    // Sorts the rows by a list column: ascending first, each further click on it reverses; with
    // group the checked rows come first.
    void SortRows(int listColumn, BOOL group);
    // Compares two rows (item data) by the snapshot column under the sort state.
    int CompareRows(uint32_t a, uint32_t b, int column) const;
    // Brings the document pane's record display up to date with the current row.
    void UpdateRecordDisplay();
    // Makes listRow the current list row; without onlyRecord it is also selected and shown.
    int SetCurrentRow(int listRow, BOOL onlyRecord);
    void SyncRowWithTreeNode(BOOL select);
    // Selects the row above (previous) or below the selected one; the row selected afterwards.
    int StepRow(BOOL previous);
    // The result's column number shown in the list column; 0 when none.
    int GetListColumnNumber(int listColumn) const;
    // Runs the column order dialog for the row list or the record list and applies its OK.
    void RunColumnOrderDialog(QWidget* list);
    // A width change from the row list's header.
    void OnColumnWidthChanged(int listColumn, int newWidth);
    // Flips the row's check mark (item data bit 31 and state image); alsoSelect selects it too.
    void ToggleRowCheck(int listRow, BOOL alsoSelect);
    int GetCurrentListRow() const { return m_nCurrentListRow; }
    int GetSortColumn() const { return m_nSortColumn; }
    int GetWidth(int listColumn) const;
    // The row list's cell text (LVN_GETDISPINFO): the snapshot item of the row and the column.
    QString GetRowListText(uint32_t itemData, int subItem) const;
    // The row list's notifications: keys, clicks, header clicks and selection changes.
    void OnRowListKey(int virtualKey, Qt::KeyboardModifiers modifiers);
    void OnRowListClick(bool right, QPoint pos);
    void OnRowListItemChanged(int listRow);
    // Inserts the row list's columns from the column settings (the visible places in order).
    void InsertRowListColumns();
    // Deletes the row list's items; with reset also its columns, leaving one default column.
    void ClearRowList(BOOL reset);

private:
    QPointer<CTableList> m_rowList;            // the row list window; NULL in the reader
    QPointer<CTableListModel> m_rowModel;      // the row list's items; child of the list
    HIMAGELIST m_hImageList = nullptr;         // the row list's check-mark images; the list's
    int32_t m_nSortColumn = 0;                 // the result column of the last sort
    std::vector<int32_t> m_listColumns;        // column number of each list column
    bool m_bFillingRows = false;               // no notifications while the rows are filled
    // ---- end tables ----

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* ShownChild() const;
    void Layout() { RecalcLayout(TRUE); }
    // A notification of the row list or of the record list, after the common ones.
    void OnRowListNotify(const TablePaneNotify& notify);
    void OnRecordListNotify(const TablePaneNotify& notify);
    // Sends a child's notification of the code (with the record's other fields from base).
    void Notify(QWidget* from, UINT code, TablePaneNotify base = {});
    // The document viewer's file is closed when a viewer window exists.
    void CloseViewerFile();
    // The document pane's record list; NULL when it has none.
    CRecordView2* DocPaneRecordList() const;
    void FocusShownChild();
    void ShowSplitterCursor();

    QPointer<QWidget> m_hThirdChild;  // never made
    QRect m_rcSplitter;               // its top is the split position
    QRect m_rcRowList;
    QRect m_rcRecordList;
    QRect m_rcHtml;
    int m_nSashSize = 0;
    int m_nTrackState = 0;            // 0 idle, 2 dragging
    bool m_bOnSplitter = false;       // the last hit test found the bar
    QRect m_rcTracker;
    int m_nTrackOffset = 0;           // from the bar's top to the press point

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
