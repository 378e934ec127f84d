// CQuorvaneCtrl: the program's central window. It lays out the tree pane, the tab window with the
// table pane and the document pane in three slots with captions and splitters, paints its own
// area around them, follows the mouse, routes commands and notifications of its children, and
// holds the search pane's rollup window and the workspace controller.
#pragma once

#include "app/control/cfontpair.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/control/panelayout.h"
#include "app/panes/columnsetting.h"
#include "app/panes/findreplace.h"
#include "app/reader/cimagelistex.h"
#include "app/reader/cthemedmenu.h"
#include "common/qvs_common.h"
#include "platform/notify.h"
#include "platform/winmsg.h"

#include <QBrush>
#include <QCursor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CBrowserWorkspace;
class CBibleSearchDialog;
class CTablePane;
struct SQLBrowser;
class CDocPane;
struct ProgressWatch;
class CCmdUI;
class CSyncRendevouz;
class QDialog;
class QPainter;
class QTabBar;
class QTreeWidget;

class CQuorvaneCtrl : public QWidget {
    Q_OBJECT

public:
    CQuorvaneCtrl();
    ~CQuorvaneCtrl() override;

    // ---- The window -----------------------------------------------------------------------------

    // Creates the control's window as a child of parent with the control id; FALSE when it exists
    // already or its creation handler refused (the destruction handler has then run).
    BOOL Create(QWidget* parent, UINT id);
    // Destroys the window (the destruction handler runs); the object stays. FALSE without one.
    BOOL DestroyWindow();
    // True between a successful Create and the destruction of the window.
    bool HasWindow() const { return m_bHasWindow; }
    // The creation style with the control's extra style added.
    DWORD PreCreateWindow(DWORD style) const;
    // Creation and destruction handlers; OnCreate returns 0, or -1 to refuse the window.
    int OnCreate();
    void OnDestroy();
    // Registers the user data source "ZEM Access Bible" for Database/zem.db beside the program
    // when that file exists; nothing otherwise.
    void RegisterBibleDataSource();

    // ---- Pane layout ----------------------------------------------------------------------------

    // Turns a pane style into pane windows: assigns the slots, destroys the panes the style no
    // longer wants, creates the tree and the tab window with the table pane, and lays them out.
    void LayoutPanes(UINT style);
    // Re-creates the caption fonts in the program's face and lays the panes out again.
    void ApplyFonts();
    uint32_t PickContentKind(uint32_t mask) const { return PickContentKindOf(mask); }
    uint32_t GetSlotContent(uint32_t slot) const { return SlotContentOf(m_dwPaneStyle, slot); }
    // The window shown in the slot (the control itself for 0); NULL when the slot shows none.
    QWidget* GetSlotWindow(uint32_t slot) const;
    int CountSlotWindows() const;
    // The window that takes the focus for a pane kind (the table pane, not the tab window).
    QWidget* GetPaneWindow(uint32_t kind) const;
    uint32_t GetPaneSlot(uint32_t kind) const { return PaneSlotOf(m_dwPaneStyle, kind); }
    // The slot's caption text (the tree's second line with secondLine); TRUE when not empty.
    BOOL GetSlotCaption(uint32_t slot, QString& text, BOOL secondLine) const;
    // The slot's caption rectangle into out (may be NULL); TRUE when it is shown with an area.
    BOOL GetCaptionRect(const RECT& client, RECT* out, uint32_t slot) const;
    // The document caption's button (its leftmost 20 pixels, deflated by 2 unless full).
    BOOL GetDocButtonRect(const RECT& client, RECT& out, BOOL full) const;
    // The tree caption's image area (deflated by 2 unless full).
    BOOL GetTreeImageRect(const RECT& client, RECT& out, BOOL full) const;
    // Notes which slots show the tree (their captions are higher); TRUE when that changed.
    BOOL UpdateCaptionHeights();
    BOOL UpdateTreeSlotFlags();
    // The slot's caption rectangle, narrowed by the tree's icon area (GetCaptionRect).
    BOOL GetSlotRect(const RECT& client, RECT* out, uint32_t slot) const;
    // The tree caption's icon area (GetTreeImageRect).
    BOOL GetCaptionIconRect(const RECT& client, RECT& out, BOOL full) const;
    // Computes all rectangles and positions the pane windows; 0 without a window.
    int RecalcLayout();

    // ---- Focus ----------------------------------------------------------------------------------

    uint32_t GetFocusedSlot();
    void ResolveFocusWindow(QWidget*& window) const;
    QWidget* GetFocusTarget();
    void FocusNextPane();
    void FocusPreviousPane();

    // ---- Captions and colours -------------------------------------------------------------------

    void ClearCaptions();
    void SetTreeCaption(const QString& text);
    void SetTreeCaption2(const QString& text);
    void SetTablePaneCaption(const QString& text);
    void SetDocPaneCaption(const QString& text);
    // The tree caption's first line (the entry's name, or the column of a table level), its
    // second line (the selected node's label) and the document pane's caption.
    void SetTreeCaptionTitle(const QString& text);
    void SetTreeCaptionText(const QString& text);
    void SetDocCaptionText(const QString& text);
    void InvalidateCaption(uint32_t kind);
    // Sets the pane colour (the system window colour on 16- and 256-colour screens), its brushes,
    // and gives it to the panes.
    void SetPaneColor(COLORREF color);
    COLORREF GetPaneColor() const { return m_crPane; }
    const QBrush& GetPaneBrush() const { return m_brPane; }
    const QBrush& GetHighlightBrush() const { return m_brHighlight; }

    // ---- Virtual operations ---------------------------------------------------------------------

    virtual void InvalidatePaneArea(const RECT& rect);
    virtual void DrawCaptionText(QPainter* dc, const RECT& rect, const QString& text, uint32_t slot,
                                 const QFont& font, BOOL leftAligned);
    virtual int OnPaneHook(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual void UpdatePaneColors();
    virtual void NotifyTablePane();
    virtual void PaintPanes(QPainter* dc, const RECT& rect, const RECT* clip);
    virtual void PaintPanes(QPainter* dc, const RECT& rect);

    // ---- Painting and the mouse -----------------------------------------------------------------

    void DrawPanes(QPainter* dc, const RECT& client);
    void DrawCaptionGradient(QPainter* dc, const RECT& rect);
    void DrawFaceFrame(QPainter* dc, RECT& rect);
    BOOL SetSplitterCursor(int kind);
    BOOL IsRowSplitterShown() const { return m_rcRowSplitter.top != m_rcRowSplitter.bottom; }
    // 2 over the row band, else 1 over the column band, else 0.
    int HitTestSplitter(int x, int y) const;
    // The cursor over the control: the splitter cursor over a band, else the arrow. The position
    // is the given point, or the cursor's when none is given.
    BOOL OnSetCursor(QWidget* window, int hitCode, UINT mouseMessage, const POINT* at = nullptr);
    int OnNcHitTest(POINT) const { return platform::HTCLIENT; }
    // Starts a drag of band kind (1 column, 2 row) at the point (NULL: the cursor position).
    BOOL BeginSplitterTrack(int kind, const POINT* point);
    // Ends the drag, moving the band and laying out again with apply; FALSE when none ran.
    BOOL EndSplitterTrack(BOOL apply);
    void OnSize(int width, int height);
    void OnPaint();
    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    void OnLButtonDblClk(POINT point);
    void OnMouseMove(POINT point);
    void OnCancelMode();
    void OnRButtonDown(POINT point);

    // ---- Commands, notifications, focus and status ----------------------------------------------

    // Routes WM_COMMAND (the sender window in lParam, or 0 for menus); always TRUE.
    BOOL OnCommand(platform::WPARAM wParam, platform::LPARAM lParam);
    // Routes WM_NOTIFY; *result is set to 0 first.
    BOOL OnNotify(platform::WPARAM id, platform::NMHDR* header, platform::LRESULT* result);
    void OnChildFocus(QWidget* window, BOOL gotFocus);
    void SyncRecordWithTree();
    void OnSetFocus(QWidget* lostFocus);
    void UpdateWindowTree(QWidget* window);
    void UpdateTopLevelWindow();
    void ShowStatusText(UINT formatId, const QString& argument);
    void BeginStatusMessage(UINT formatId, const QString& text);
    void EndStatusMessage();
    // The application's nested wait cursor: 1 begin, -1 end, 0 show it again.
    void DoWaitCursor(int code);
    UINT OnSetMessageString(platform::WPARAM messageId, const char16_t* text);
    // Runs the dialog modally and gives the focus back afterwards; its result, 0 for NULL.
    int DoModalDialog(QDialog* dialog);
    // A message box that gives the focus back; the button pressed (IDOK ...).
    int ShowMessageBox(const QString& text, const QString& caption, UINT type);
    int ShowResMessageBox(UINT formatId, const QString& argument, UINT captionId, UINT type);
    // The ODBC data-source administrator; its result, FALSE when it cannot be shown.
    BOOL RunOdbcAdministrator();

    // ---- The query protocol: rows fetched and query status of the database module ---------------

    // Safe on the progress thread too: the database module guards both values.
    int32_t SetRowFetched(int32_t rows);
    int32_t GetRowFetched() const;
    int32_t GetQueryStatus() const;
    int32_t SetQueryStatus(int32_t status);

    // ---- Operations of the commands and panes ---------------------------------------------------

    BOOL ExecuteCommand(UINT id);
    void ShowPopupMenu(int kind, UINT flags);
    BOOL CloseTable();
    BOOL CanDocPaneFloat();
    BOOL IsDocPaneFloating();
    // The float and dock commands 590 to 596 of the document pane; 0 when it may not float.
    int ExecuteDocPaneWindowCommand(UINT id);
    BOOL OnTreeNotify(platform::WPARAM id, platform::NMHDR* header, platform::LRESULT* result);
    BOOL OnTableTabNotify(platform::WPARAM id, platform::NMHDR* header, platform::LRESULT* result);
    void RefreshSearchResults();

    // ---- Read access for the panes, the workspace and the tests ---------------------------------

    uint32_t PaneStyle() const { return m_dwPaneStyle; }
    uint32_t HiddenSlots() const { return m_dwHiddenSlots; }
    int32_t BottomArrangement() const { return m_nBottomArrangement; }
    int32_t TrackMode() const { return m_nTrackMode; }
    const RECT& TrackRect() const { return m_rcTrack; }
    const RECT& ColumnSplitter() const { return m_rcColumnSplitter; }
    const RECT& RowSplitter() const { return m_rcRowSplitter; }
    const RECT& SavedColumnSplitter() const { return m_rcSavedColumnSplitter; }
    const RECT& LeftPaneRect() const { return m_rcLeftPane; }
    const RECT& SecondPaneRect() const { return m_rcSecondPane; }
    const RECT& BottomPaneRect() const { return m_rcBottomPane; }
    const RECT& LeftCaptionRect() const { return m_rcLeftCaption; }
    const RECT& SecondCaptionRect() const { return m_rcSecondCaption; }
    const RECT& BottomCaptionRect() const { return m_rcBottomCaption; }
    const CFontPair& CaptionFonts() const { return m_captionFonts; }
    QWidget* TreeWindow() const;
    QWidget* TabWindow() const;
    QWidget* TablePaneWindow() const;
    QWidget* DocPaneWindow() const;
    QWidget* SearchRollup() const { return m_hSearchRollup; }
    QWidget* LastFocus() const { return m_hLastFocus; }
    QWidget* FocusBeforeModal() const { return m_hFocusBeforeModal; }
    BOOL IsTreePaneShown() const { return m_bTreePaneShown; }
    BOOL IsReadAloud() const { return m_bReadAloud; }
    const QString& CurrentPage() const { return m_strCurrentPage; }
    CBrowserWorkspace* Workspace() const { return m_pWorkspace; }

    // ---- workspace-tree: tree node operations ----
    // Fills the tree from the open view (root and its first three children expanded); the root
    // item, NULL without a tree window or view.
    HTREEITEM FillTree();
    // Deletes every item of the tree while notifications are ignored.
    void ClearTree();
    // Loads the children of an item that has none.
    void LoadChildNodes(HTREEITEM item, BOOL skipRows);
    // Loads (when needed) and expands the item.
    void ExpandSelectedNode(HTREEITEM item, BOOL skipRows);
    void CollapseSelectedNode();
    // Expands every node; a stop request (RequestExpandStop) ends the walk at the next item.
    void ExpandAllNodes();
    void ExpandBranch(HTREEITEM item);
    void InitTreeImages();
    // A hook the expand-all walk calls for the thread, with PumpProgress, at most every 50 ms
    // (and before the first item); it may request the stop. NULL removes it. Returns the previous
    // hook.
    using ExpandProgressHook = void (*)(CQuorvaneCtrl* ctrl, void* user);
    static ExpandProgressHook SetExpandProgressHook(ExpandProgressHook hook, void* user);
    CWorkspaceTreeCtrl* TreeCtrl() const { return m_wndTree; }
    HTREEITEM ViewRootItem() const { return m_hViewRootItem; }
    BOOL IsIgnoringTreeNotify() const { return m_bIgnoreTreeNotify; }
    BOOL ShowsNodeNames() const { return m_bShowNodeNames; }
    void SetWorkspaceOwner();
    friend class CBrowserWorkspace;
    friend class CBrowserWorkspaceBase;
    // ---- end workspace-tree ----

    // ---- app-shell: commands, command states, strings and the main view's needs ----
    // The state of a command: bit 0 disabled, bit 3 marked. Reads members only.
    UINT GetCommandState(UINT id);
    // The command's state applied to a menu item or button: the check mark first, then enable.
    void UpdateCommandUI(CCmdUI* ui);
    // String id of the table (prompt, "\n", tooltip), or a single blank when it is absent or empty.
    QString GetPromptString(UINT id) const;
    // String id + 500 (the item text of the control's popups), or a single blank.
    QString GetMenuItemText(UINT id) const;
    BOOL IsPrinting() const { return m_bPrinting; }
    // The saved "TreeViewPaneStatus" of "off" applied after the first update: the pane hides.
    void RestoreTreePaneState();
    // The "szURL" setting: the page shown at the last exit, empty when none.
    static QString ReadStartPageSetting();
    QString m_strStartPage = ReadStartPageSetting();
    // The reader's place has moved in this session: the start page was shown (the start-page
    // timer fired) or the reader went to a page. Until then the close keeps the saved "szURL".
    BOOL HasShownReaderPage() const { return m_bReaderPageShown; }
    void NoteReaderPageShown() { m_bReaderPageShown = 1; }

    // Facts of the table pane and the document pane that command states read; both panes come
    // with later work, until then they answer "nothing there".
    struct TablePaneFacts {
        BOOL hasRowBrowser = 0;
        BOOL hasSnapshot = 0;
        int columnCount = 0;
        int selectedColumn = 0;
    };
    struct DocPaneFacts {
        BOOL editable = 0;
        int requestedMode = 0;
        DWORD mode = 0;
        BOOL viewerWindow = 0;
        BOOL modified = 0;
        BOOL richEditWindow = 0;
        BOOL htmlShown = 0;
        BOOL viewerChosen = 0;
    };
    TablePaneFacts GetTablePaneFacts() const;
    DocPaneFacts GetDocPaneFacts() const;

    // Commands and states whose owners are the table pane, the record view, the document pane,
    // the search pane and printing; these forward to them once they exist.
    BOOL ExecuteTablePaneCommand(UINT id);
    UINT GetTablePaneCommandState(UINT id);
    BOOL ExecuteDocPaneCommand(UINT id);
    UINT GetDocPaneCommandState(UINT id);
    BOOL ExecuteSearchPaneCommand(UINT id);
    BOOL SearchPaneHasSelectedHit();
    BOOL RunTableOperation(UINT id);
    void PrintTreePane(UINT id);
    // The colour theme's files and the current page through the workspace's theme operation.
    void ApplyWorkspaceColorTheme(UINT id);
    // The workspace's current page becomes page and is shown.
    void ShowWorkspacePage(const QString& page);
    void SetWorkspaceCurrentPage(const QString& page);
    // The pane colour of a theme command (520 the system window colour); 0 for another id.
    static COLORREF ThemePaneColor(UINT id);

    // The tree's image lists (normal and state images in two sizes, the fitted state list and
    // one spare) and the popup menu of the control's context menus.
    CImageListEx m_imlTreeSmall{16, 16};
    CImageListEx m_imlTreeLarge{32, 32};
    CImageListEx m_imlStateSmall{4, 16};
    CImageListEx m_imlStateLarge{4, 32};
    CImageListEx m_imlStateCustom{4, 16};
    CImageListEx m_imlCaptionButtons{16, 16};
    CThemedMenu m_popupMenu;
    // ---- end app-shell ----

    // ---- pages-themes: display switches ----
    // Shows or hides the tree pane: hidden, the column splitter moves to x = 0 keeping its width;
    // shown again, it returns to where it was last shown. TRUE.
    BOOL ToggleTreePane();
    // Collapses a pane (0x4000 tree, 0x8000 table, 0x10000 document) to its caption or opens it
    // again; FALSE for another kind or a pane in no slot.
    BOOL ToggleCollapsePane(uint32_t kind);
    // The tree caption with (TRUE) or without its icon area; the caption is repainted.
    void SetCaptionVariant(BOOL on);
    BOOL IsCaptionVariant() const { return m_bTreeImageArea; }
    // Large (32 pixels) or small (16 pixels, indent 17) tree images; FALSE without a tree.
    BOOL SetLargeIcons(BOOL large);
    BOOL IsLargeIcons() const { return m_bLargeIcons; }
    // Height of a tree item in pixels (a temporary item when the tree is empty); 0 without a tree.
    int MeasureTreeItemHeight();
    // Shows entry names before the tree labels ("name=label") or not, relabels the whole tree and
    // selects the selected item anew; FALSE without a tree.
    BOOL SetShowNodeNames(BOOL show);
    BOOL IsShowingNodeNames() const { return m_bShowNodeNames; }
    // Relabels the item and its descendants by the node-names switch.
    void UpdateNodeLabel(HTREEITEM item);
    // Flips read-aloud mode and shows the current page again from the matching folder. TRUE.
    BOOL ToggleReadAloud();
    // Shows or hides the search rollup; TRUE (nothing changes before the rollup exists).
    BOOL ToggleSearchPane();
    BOOL IsSearchPaneShown() const { return m_bSearchPaneShown; }
    // Shows the current page again in the folder of the shown translation. TRUE.
    BOOL ReloadPage();
    BOOL ShowPage(int translation);
    // Step the table tabs with wrapping and open the new tab's view; TRUE.
    BOOL SelectNextTab();
    BOOL SelectPreviousTab();
    void SetModified(BOOL modified) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }
    // The control has no document file: a single blank.
    QString GetDocumentPath() const { return QStringLiteral(" "); }
    // The document pane's editable flag; FALSE while the pane has no window.
    BOOL IsDocumentEditable() const;
    HTREEITEM BeginTreePrint();
    void EndTreePrint();
    // ---- end pages-themes ----

    // ---- tree-images: the tree's image lists ----
    // m_imlCaptionButtons anew with the two extra images; TRUE when it exists.
    BOOL CreateExtraImageList();
    // m_imlStateSmall and m_imlStateLarge anew with their four state marks; TRUE when both exist.
    BOOL CreateStateImageLists();
    // m_imlTreeSmall and m_imlTreeLarge anew and empty; TRUE when both exist.
    BOOL CreateNodeImageLists(int initial);
    // Both tree lists anew with room for 24 images; the old ones are destroyed.
    void CreateTreeImageLists();
    // Appends the 24 level images (12 levels, plain and selected) to m_imlTreeSmall and m_imlTreeLarge;
    // the first new index of the large list, -1 on failure.
    int LoadNodeImages();
    int AddLevelImages();
    // Shows image index of m_imlTreeLarge (-1: none) in the tree caption's image area.
    void SetCaptionIcon(int index);
    // The images the tree shows now (copies of the attached lists).
    const qvs_image_list& TreeNormalImages() const { return m_treeNormalImages; }
    const qvs_image_list& TreeStateImages() const { return m_treeStateImages; }
    // ---- end tree-images ----

    // ---- search: search pane and progress ----
    // Starts the watcher of a query (of a tree expansion), ending any earlier one first.
    void StartQueryProgress();
    void StartExpandProgress();
    // Ends the watcher, waiting for it, and takes the wait cursor and the dialog away.
    void StopProgress();
    // Shows what the watcher decided (wait cursor, progress dialog and its count) and processes
    // pending events; the database module's fetch hook and the tree expansion loop call it.
    void PumpProgress();
    // The progress dialogs' Stop buttons.
    void RequestQueryStop();
    void RequestExpandStop();
    BOOL IsExpandStopRequested() const;
    BOOL IsProgressRunning() const { return m_pProgressThreads != nullptr; }
    // While a query or an expansion runs, a request that would take its rows, statement or
    // connection away (closing the main window) must wait: this asks the query (the expansion)
    // to stop and runs next once the progress has ended, from the event loop. FALSE with nothing
    // done when no progress runs: the caller goes on at once.
    BOOL DeferUntilProgressEnds(std::function<void()> next);
    // TRUE from a deferred request until it runs: loops of queries (the page writer) end early.
    BOOL IsWindDownPending() const { return m_bWindDown; }
    // The search pane inside the rollup; NULL before the window is created.
    CBibleSearchDialog* SearchDialog() const;
    // Creates the search pane in the rollup with its hit list kept 10 by 218 pixels inside.
    void CreateSearchPane();
    // The progress dialog shown now; NULL when none is shown.
    QDialog* ProgressDialog() const;
    QPointer<CBibleSearchDialog> m_dlgSearch;
    ProgressWatch* m_pProgressWatch = nullptr;
    QPointer<QDialog> m_pProgressDialog;
    BOOL m_bProgressCursor = 0;
    // Installs (removes) the filter that keeps user input away from every window but the
    // progress dialog while progress runs.
    void GuardInput(bool on);
    QObject* m_pInputGuard = nullptr;
    std::function<void()> m_fnAfterProgress;  // set by DeferUntilProgressEnds, run once
    BOOL m_bWindDown = 0;
    // ---- end search ----

    // ---- popups: context menus, the tree-level popup and tree printing ----
    // What a menu's owner is asked to measure or draw for an owner-drawn item.
    // (The menu flags, ODT_MENU and ODS_SELECTED are the themed menu's.)
    enum : UINT { ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2 };
    struct MeasureItemInfo {
        UINT ctlType = ODT_MENU;
        UINT itemId = 0;
        UINT itemWidth = 0;        // answer, pixels
        UINT itemHeight = 0;       // answer, pixels
        void* itemData = nullptr;  // a tree-level item: the selected tree item
    };
    struct DrawItemInfo {
        UINT ctlType = ODT_MENU;
        UINT itemId = 0;
        UINT itemAction = ODA_DRAWENTIRE;
        UINT itemState = 0;        // ODS_SELECTED
        QPainter* dc = nullptr;
        RECT rcItem{};
        void* itemData = nullptr;
    };
    // Kinds of ShowPopupMenu; the other kinds callers ask for show nothing.
    enum PopupMenuKind : int { PopupTree = 2, PopupSearchHits = 3, PopupTreeLevels = 10, PopupTableColumns = 11 };

    // The tree popup's items (the view-definition item only for a parentless node while it is
    // enabled, then "View &Large Icons"). TRUE.
    BOOL FillTreePopup(CThemedMenu* menu);
    // The search-hit popup's three items. TRUE.
    BOOL FillSearchPopup(CThemedMenu* menu);
    // Empties m_popupMenu and fills it for the kind (2 tree, 3 search hits; other kinds get no
    // items) without showing it; the popup counts as active until EndThemedPopup. TRUE when
    // items were added.
    BOOL BuildPopupMenu(int kind);
    // Empties m_popupMenu; the popup is no longer active.
    void EndThemedPopup();
    // The tree-level popup at (x, y) in screen coordinates (both negative: at the cursor); FALSE
    // without a selected node of depth 1 or more.
    BOOL ShowTreeLevelMenu(int x, int y, int itemHeight);
    // One item per depth 1 .. depth of node (ids 301 ..), each carrying the node as its item
    // data; FALSE (no items) without a node of depth 1 or more. ShowTreeLevelMenu has the items
    // measured and drawn by OnMeasureItem and OnDrawItem.
    BOOL BuildTreeLevelMenu(QMenu* menu, HTREEITEM node);
    // Where the tree-level popup of level items goes for a requested (x, y): moved up when it
    // would leave the screen's bottom.
    static POINT PlaceTreeLevelMenu(int x, int y, int itemHeight, int level, int imageHeight,
                                    int screenHeight);
    // Acts on an id the tree-level popup returned for node: the ancestor of that depth is made
    // visible, selected and shown, and the tree takes the focus. FALSE for another id.
    BOOL ChooseTreeLevel(HTREEITEM node, UINT id);
    // The table-columns popup: one item per column of the table pane, the chosen one checked;
    // the chosen item becomes the table pane's column unless it is binary.
    void ShowColumnMenu();
    // Fills m_popupMenu with the table pane's columns; their count (0: nothing was built).
    int BuildColumnMenu();
    // Makes column the table pane's chosen column unless its SQL type is binary; FALSE then.
    BOOL ChooseColumn(int column);
    // Owner-draw and menu handlers of the control's popups.
    void OnMeasureItem(int controlId, MeasureItemInfo* info);
    void OnDrawItem(int controlId, DrawItemInfo* info);
    void OnMenuSelect(UINT itemId, UINT flags, QMenu* menu);
    // Applies the command states to the popup's items, then lets the themed menu follow.
    void OnInitMenuPopup(QMenu* popup, UINT index, BOOL sysMenu);
    platform::LRESULT OnMenuChar(UINT ch, UINT flags, QMenu* menu);
    // One item of the tree-level popup: the label of node's ancestor at depth level, its image
    // and the dotted connector to the level above.
    void DrawTreeLevelItem(DrawItemInfo* info, int level, const QSize& imageSize,
                           const QColor& background, const QColor& text, const QFont& font,
                           BOOL largeImages, BOOL connectors);
    BOOL IsPopupActive() const { return m_bPopupActive; }
    HTREEITEM GetPrintItem() const { return m_hPrintItem; }
    // ---- end popups ----

    // ---- docpane: the document pane ----
    // The document pane: constructed with the control; its window exists while the pane style
    // gives it a slot.
    CDocPane* DocPane() const { return m_wndDocPane.pane; }
    // Gives the pane and its viewer their owner, and makes or destroys the pane's window: it
    // exists while the requested style asks for the document pane and the layout gives it a slot
    // (the fallback arrangement of an empty style gets no window).
    void LayoutDocPane(uint32_t requestedStyle);
    // Destroys the pane's window (docking it first) and forgets the owner; the pane stays.
    void DestroyDocPaneWindow();
    // The pane colour to the document pane's editor and record list.
    void ApplyDocPaneColor();
    // Replaces the document pane's window by the child it shows (when it shows one).
    void ResolveDocPaneFocus(QWidget*& window) const;
    // Holds the pane for the control's lifetime; the pane is deleted here unless a parent window
    // took it down first.
    struct DocPaneHolder {
        DocPaneHolder();
        ~DocPaneHolder();
        DocPaneHolder(const DocPaneHolder&) = delete;
        DocPaneHolder& operator=(const DocPaneHolder&) = delete;
        CDocPane* pane = nullptr;
        QPointer<QWidget> alive;
    };
    DocPaneHolder m_wndDocPane;
    // The document pane's find and replace state, set up by its constructor.
    struct FindReplaceHolder : FindReplaceState {
        FindReplaceHolder();
        FindReplaceHolder(const FindReplaceHolder&) = delete;
        FindReplaceHolder& operator=(const FindReplaceHolder&) = delete;
    };
    FindReplaceHolder m_findReplace;
    QString m_strDocumentTitle;  // the document pane's title for its print preview
    // The pane shares the control's text buffer for its prompts and tooltips.
    friend class CDocPane;
    QPointer<QObject> m_docPaneFollower;  // keeps a floating pane over the rollup's view area
    // ---- end docpane ----

    // ---- tables: tables opened through the row browser ----
    // The data-source chooser with the current name preselected; on OK with a choice: name, its
    // description and "DSN=" + name as connect string, TRUE. FALSE and nothing changed otherwise.
    BOOL ChooseDataSource(QString* name, QString* connectString, QString* description,
                          UINT captionId, UINT okTextId);
    // Opens a table of the first workspace record's connection in the table pane (NULL: the
    // user picks it in the chooser), closing the open table and view first. FALSE without a
    // connection, when nothing was chosen or the table cannot be opened.
    BOOL OpenTable(const char16_t* name);
    // As OpenTable with the chooser in system-table mode.
    BOOL OpenSourceTable();
    // Sets the panes up for the open table with that column layout (no saved texts).
    void ApplyColumnLayout(const tagCOLUMN_SETTING* columns, int pickedCount, int columnCount);
    // Resets the browser's levels and values, sets up the table pane's columns from the layout
    // and the texts (five column texts and the level text) and fills the tree anew.
    void ShowTableInPanes(const tagCOLUMN_SETTING* columns, int pickedCount, int columnCount,
                          QString texts[6]);
    // Tears the open table's state down in the table pane, the tree and the captions.
    void CloseTableView();
    // Removes leading and trailing white space in place.
    static void TrimString(QString& text);
    // The column pick dialog over a copy of the table pane's columns; OK applies the copy.
    void PickTableColumns();
    // Generate and run the browser's SELECT of its rows / of one level's values; the run's result
    // (above 0 with a result), -1 when no statement could be generated.
    int RunSelect(SQLBrowser* browser, int growth, char16_t quote, int block);
    int RunLevelSelect(SQLBrowser* browser, int level, char16_t quote, int block);
    // The names the tree operations call the two runs by.
    int QueryBrowserRows(SQLBrowser* browser, int growth, char16_t quote, int block)
    {
        return RunSelect(browser, growth, quote, block);
    }
    int QueryBrowserLevel(SQLBrowser* browser, int level, char16_t quote, int block)
    {
        return RunLevelSelect(browser, level, quote, block);
    }
    // Sets the browser's conditions of the levels on the path from the root to the item; depth
    // gets the item's depth (0 the root, -1 none).
    void SetBrowserPathValues(HTREEITEM item, int* depth);
    // Inserts one item per row of the browser's result under parent with the level number.
    void FillLevelItems(HTREEITEM parent, int levelNumber, BOOL replace);
    // The row-browser tree's part of loading children and of a new selection.
    void LoadBrowserChildNodes(HTREEITEM item, BOOL skipRows);
    void OnBrowserNodeSelected(HTREEITEM item);
    // The table pane in the tab window; NULL while there is none.
    CTablePane* TablePane() const;
    // The row-browser tree's root item (parameter 1); NULL while no table is shown.
    HTREEITEM BrowserRootItem() const { return m_hViewRootItem; }
    // ---- end tables ----

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    RECT ClientRect() const;
    QWidget* FocusedWindow() const;
    bool IsInsideControl(const QWidget* w) const;
    void RememberFocus();
    void FocusSlot(uint32_t slot);
    // Slots with a window whose hidden bit is clear.
    uint32_t ShownSlots() const;
    void DrawSlotCaptions(QPainter* dc, const RECT& textRect, uint32_t slot);
    void CreateTreeWindow();
    void CreateTabWindow();
    void FitTablePane();

    char16_t m_szText[512] = {};
    QPointer<QWidget> m_hFocusBeforeModal;
    CSyncRendevouz* m_pProgressThreads = nullptr;
    BOOL m_bStopExpanding = 1;
    BOOL m_bStopQuery = 0;
    QString m_strCurrentPage;
    BOOL m_bReaderPageShown = 0;  // set by NoteReaderPageShown, never cleared
    CBrowserWorkspace* m_pWorkspace = nullptr;
    BOOL m_bPopupActive = 0;
    QCursor m_hRowSplitCursor;
    QCursor m_hColumnSplitCursor;
    BOOL m_bPrinting = 0;
    HTREEITEM m_hPrintItem = nullptr;
    BOOL m_bLargeIcons = 0;
    // ---- tree-images: the lists the tree points to ----
    void AttachTreeImages(const CImageListEx& normal, const CImageListEx& state);
    qvs_image_list m_treeNormalImages;
    qvs_image_list m_treeStateImages;
    // ---- end tree-images ----
    BOOL m_bShowNodeNames = 0;
    BOOL m_bTreeImageArea = 1;
    BOOL m_bTreePaneShown = 1;
    BOOL m_bReadAloud = 1;
    BOOL m_bSearchPaneShown = 0;
    RECT m_rcSavedColumnSplitter{};
    RECT m_rcPrintColumnSplitter{};
    CFontPair m_captionFonts;
    QString m_strTreeCaption;
    QString m_strTreeCaption2;
    QString m_strTableCaption;
    QString m_strDocCaption;
    HTREEITEM m_hViewRootItem = nullptr;
    BOOL m_bModified = 0;
    DWORD m_dwExtraStyle = 0x02000000;  // WS_CLIPCHILDREN
    uint32_t m_dwPaneStyle = 0;
    uint32_t m_dwHiddenSlots = 0;
    CWorkspaceTreeCtrl* m_wndTree = nullptr;
    BOOL m_bIgnoreTreeNotify = 0;
    QPointer<QWidget> m_hAltTableWnd;
    QPointer<QWidget> m_hSearchRollup;
    QPointer<QWidget> m_hLastFocus;
    QTabBar* m_wndTableTab = nullptr;
    QWidget* m_wndTablePane = nullptr;
    RECT m_rcColumnSplitter{};
    RECT m_rcRowSplitter{};
    RECT m_rcLeftPane{};
    RECT m_rcSecondPane{};
    RECT m_rcBottomPane{};
    RECT m_rcLeftCaption{};
    RECT m_rcSecondCaption{};
    RECT m_rcBottomCaption{};
    BOOL m_bDocPaneFloat = 0;
    int32_t m_nBottomArrangement = BottomUnderSecond;
    BOOL m_bSlotShowsTree[3] = {};
    int32_t m_nSplitterWidth = 4;
    int32_t m_nTrackMode = TrackNone;
    RECT m_rcTrack{};
    int32_t m_nTrackOffset = 0;
    QBrush m_brPane;
    QBrush m_brHighlight;
    COLORREF m_crPane = 0xFFE8C8;
    BOOL m_bStatusShown = 0;
    UINT m_nStatusFormatId = 0;
    QString m_strStatusText;
    UINT m_nLastMessageId = 0;

    bool m_bHasWindow = false;
};
