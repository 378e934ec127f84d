// CBrowserWorkspace: the workspace controller of the pane control. It holds three hosts and three
// workspace records of the database module (the first carries the view of the tree pane, the
// second and third the connections to the two Bible data sources), the view designer with the
// loaded view definition, the per-driver SQL settings, and builds the workspace trees.
#pragma once

#include "app/control/cbrowserworkspacebase.h"
#include "db/qvs_db.h"

#include <QString>
#include <QStringList>

class CHtmlPane;
class CTablePane;
class CTableTabWnd;
class CViewDefinition;
class CViewDesigner;
class QWidget;

// One row of a group's query as the tree shows it.
struct RowItem {
    char16_t* text;  // display text on the common heap; NULL gets no item
    int32_t row;     // 1-based row of the group's snapshot
};

class CBrowserWorkspace : public CBrowserWorkspaceBase {
public:
    // The instance handle is not used.
    explicit CBrowserWorkspace(void* instance = nullptr);
    ~CBrowserWorkspace() override;

    // ---- Virtual operations -----------------------------------------------------------------------
    CWorkspaceTreeCtrl* GetTreeCtrl() override;
    BOOL IsValidItem(HTREEITEM item) override;
    HTREEITEM GetSelectedItem() override;
    BOOL HasFlag(DWORD mask) override;
    BOOL IsRootFolder(HTREEITEM item) override;
    HTREEITEM BuildSelectedQuery() override;
    BOOL RefreshNode(HTREEITEM item) override;
    BOOL OnNodeSelected(HTREEITEM item) override;
    BOOL RunNodeQuery(HTREEITEM item) override;
    BOOL OpenNode(HTREEITEM item, int tab) override;
    void ExpandTableNode(HTREEITEM item) override;
    BOOL ReservedFalse() override;
    BOOL HasOpenView() override;
    BOOL RenameView(int unused) override;
    BOOL OpenViewDefinition() override;
    BOOL OpenView() override;
    int32_t CloseView(BOOL disconnect) override;
    int GetImageBase() override;
    DWORD GetFlags() override;
    DWORD SetFlags(DWORD flags) override;

    // ---- View definition files ----------------------------------------------------------------
    // TRUE when the designer loaded the file; the definition's settings are copied either way.
    BOOL LoadDefinitionFile(const QString& path);
    // Full path of the file chosen in the open dialog, empty when cancelled.
    QString ChooseViewDefinitionFile(QString& fileName);
    // Program folder + "vdf/", created when missing.
    QString GetViewDefFolder();
    QString GetViewDefPath() const { return m_strViewDefPath; }
    void SetViewDefPath(const char16_t* path);
    QString GetViewDefFile() const { return m_strViewDefFile; }
    void SetViewDefFile(const char16_t* file);
    // The text after the last separator; empty when there is none.
    static QString GetFileNameOf(const QString& path);
    // The designer's current definition; NULL when it has none.
    CViewDefinition* GetViewDefinition();
    tagDEF_ENTRY* GetRootEntry();
    // Renames an untitled definition after its root entry and titles the frame; TRUE.
    BOOL UpdateFrameTitle();
    // Always empty; *quote receives the identifier quote.
    QString GetIdentifierQuote(char16_t* quote);
    // The same pair as out values: an empty table-qualifier text and the identifier quote.
    void GetQuoteDefaults(QString* text, char16_t* quote)
    {
        const QString empty = GetIdentifierQuote(quote);
        if (text)
            *text = empty;
    }
    // Sets the SQL-92 Unicode string flag from the DBMS name or, without one, the driver.
    void ApplySql92UnicodeFlag();

    // ---- Opening views and connections --------------------------------------------------------
    // Opens the built-in view definition (config/zem.vdf) and fills the tree pane.
    void OpenDefaultView();
    // The first record's user connection; 0 when none was opened or the user cancelled.
    int32_t Connect(BOOL ask);
    // TRUE when a user connection was closed (never while a view is open).
    BOOL CloseConnection();
    BOOL ChooseDataSource(QString& driverDescription);
    int32_t OpenUserConnection(int32_t extra);
    // Names of the connection's schema items of that kind, joined by ",".
    QString GetSchemaList(int32_t connection, uint16_t kind);
    // FALSE for an empty item; else appends it, after the separator when the list is not empty.
    static BOOL AppendListItem(QString& list, const QString& item, const QString& separator);
    // TRUE when a listed table passed the one-row test; it becomes m_strConstTable.
    BOOL FindConstTable(QString list);
    void FindConstTableForConnection(int32_t connection);
    // Applies the program's per-driver table (quote, constant-needs-table, SQL-92 flag).
    void ApplyDriverSettings(const QString& driverDescription);
    // Rebuilds the tree's image lists and stores the level-image base.
    void RebuildTreeImages();
    // Gives entry and every descendant its tree image index (Reserved1) from its Icon: the index
    // of the icon appended to the control's large list, -1 when it has no icon that loads.
    void AssignEntryImages(tagDEF_ENTRY* entry);

    // ---- Workspace trees ------------------------------------------------------------------------
    // Opens or re-counts the view held in rec; TRUE when its open count is above 0 afterwards.
    BOOL OpenWorkspaceRecord(Host* host, Workspace* rec, QWidget* window, int completion,
                             int loginTimeout, int queryTimeout, char16_t quote,
                             const char16_t* constTable);
    // Binds rec to a tree window and fills its tree; FALSE when a needed hidden tree failed.
    BOOL BindWorkspaceWindow(Host* host, Workspace* rec, QWidget* window, char16_t quote,
                             const char16_t* constTable);
    // The root display item of rec's tree; NULL when it has no usable tree.
    void* FillWorkspaceTree(Workspace* rec, char16_t quote, const char16_t* constTable);
    void FillItemIfEmpty(Workspace* rec, HTREEITEM item, char16_t quote, const char16_t* constTable);
    // The root display item, or NULL (no record, host, tree window or root entry).
    void* BuildRootNode(Workspace* rec, char16_t quote, const char16_t* constTable);
    void FillChildNodes(Workspace* rec, HTREEITEM item, char16_t quote, const char16_t* constTable);
    void BuildStaticChildNodes(Workspace* rec, ViewTreeNode* node, HTREEITEM item, char16_t quote,
                               const char16_t* constTable);
    void QueryNodeRows(Workspace* rec, ViewTreeNode* group, HTREEITEM parentItem, char16_t quote,
                       const char16_t* constTable);
    // The one-row constant query of a label entry (new qv_Malloc text, NULL when the text cannot
    // be built). The entry's Name is trimmed in place.
    static char16_t* BuildLabelCommand(tagDEF_ENTRY* entry, char16_t quote,
                                       const char16_t* constTable);
    static void AppendRowItems(Workspace* rec, ViewTreeNode* group, int rows, RowItem* items,
                               Entry* displayColumns, HTREEITEM parentItem);
    static void InsertRowItemsFirst(Workspace* rec, ViewTreeNode* group, int rows, RowItem* items,
                                    Entry* displayColumns, HTREEITEM parentItem);

    // ---- pages-themes: themes and pages ----
    // The page folder of a translation (1 Yolathan, 2 Zemora, 3 Wuxandi, 4 the compared books,
    // anything else as 1), its audio folder when readAloud is set (not for 4); ends with '/'.
    static QString PageFolder(int translation, BOOL readAloud);
    // Shows m_strCurrentPage from the folder of the shown translation; a page name that is not one
    // of the system's forms is not shown.
    void ShowCurrentPage(BOOL unused);
    // Shows m_strCurrentPage from the books folder.
    void ShowComparePage(BOOL unused);
    // Makes page the current page (ignored unless it is one of the system's page names), switches
    // to translation unless the translations are compared, and shows it.
    void ShowChapterPage(QString page, int translation);
    // The theme change of a colour command: sheets, table of contents, background image and the
    // books' sheet are copied (or generated) in the page folders; index.htm is shown.
    void ApplyColorTheme(UINT id);
    void CopyStyleSheets(UINT id);
    void CopyIndexPage(UINT id);
    void CopyBibleStyleSheet(UINT id);
    // Copies source over destination through a temporary file and a rename (a read-only target
    // is replaced as well); nonzero on success. A missing source leaves the destination.
    static BOOL CopyThemeFile(const QString& source, const QString& destination);
    // The theme name of a colour command id ("QVS_IDM_COLOR_BLUE"...); empty for another id.
    static QString ThemeName(UINT id);
    // The colour command id of a theme name; 0 for an unknown name.
    static UINT ThemeIdOfName(const QString& name);
    // The six page folders in the order the theme steps visit them.
    static QStringList ThemeFolders();
    // The tab window, its table pane and the pane's HTML view; NULL while they do not exist.
    CTableTabWnd* TabWnd() const;
    CTablePane* TablePane() const;
    CHtmlPane* HtmlView() const;
    // The page shown, relative to a translation folder ("B01C001.htm", "index.htm"); the HTML
    // pane's page capture writes it too. Empty at construction.
    QString m_strCurrentPage;
    // ---- end pages-themes ----

    // ---- usersql: user-defined SQL and node commands ----
    // Runs the item's own user-defined SQL (flag exactly "ON", text not empty) into the table
    // pane's snapshot. FALSE for an item that is not valid or has no node or entry; else TRUE,
    // whether or not a query ran. A failing statement shows the data source's message.
    BOOL RunUserDefinedSql(HTREEITEM item);
    // Runs the SELECT that the database module generates from child, with the key values of the
    // item's row nodes filled in as literals, into the table pane's snapshot. FALSE for an item
    // that is not valid, has no node or entry, or without child (tab 0 is then cleared); else TRUE.
    BOOL RunNodeCommand(HTREEITEM item, tagDEF_ENTRY* child);
    // ---- end usersql ----

    // Members, in order.
    // The table pane's browser is closed with qv_SQLBrowserClose2; cleared when a table opens.
    BOOL m_bSystemBrowser;
    BOOL m_bViewOpen;
    // (m_strCurrentPage, the page shown, is declared in the themes-and-pages block above.)
    CViewDesigner* m_pDesigner;
    CViewDefinition* m_pViewDef;
    char16_t m_chQuote;
    char16_t m_chSourceQuote;
    BOOL m_bConstNeedsTable;
    QString m_strTableList;
    QString m_strSourceTableList;
    QString m_strDriverDescription;
    QString m_strConstTable;
    QString m_strViewDefPath;
    QString m_strViewDefFile;
    Workspace m_Workspace[3];
    IdentifierCaseType m_nCaseUpper;
    IdentifierCaseType m_nCaseLower;
    QString m_strDBMSName;
    QString m_strConnectString;
    Host* m_pHost[3];
    QString m_strColumnTexts[5];
    int32_t m_nDatabasePermission;

private:
    // The window the records are bound to: the control's parent window, NULL without one.
    QWidget* OwnerParentWindow() const;
    void OpenBibleRecord(int index, const char16_t* source, const char16_t* connect,
                         QWidget* window);
};
