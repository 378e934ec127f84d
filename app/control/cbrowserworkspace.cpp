// The workspace controller: construction and destruction, loading view definition files through
// the designer, the per-definition SQL settings, the view definition file's name and the frame
// title, and the small operations that forward to the first workspace record.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/ctablechooserdialog.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/stringtable.h"
#include "platform/files.h"
#include "platform/qtstring.h"
#include "vdf/qvs_vdf.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

// Profile name given to each of the three hosts the constructor creates; all three share it.
const char16_t kHostProfile[] = u"dummy.ini";
// Resource string ids for the frame title: the first is tried, and the second only when the first
// has no string.
constexpr UINT kAppTitleId = 57344;
constexpr UINT kProgramTitleId = 4;

// Gives the index of whichever separator, '/' or '\\', comes last. It is -1 when the path has
// neither, because both lastIndexOf calls then return -1. Example: "a\\b/c" gives 3.
int lastSeparator(const QString& path)
{
    return int(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')));
}

// The name as a plain file name inside a folder: the part after the last separator; empty when
// that is empty, "." or "..", so that a label can never lead out of the folder.
QString plainFileName(const QString& name)
{
    // With no separator, lastSeparator gives -1, so mid(0) keeps the whole name. "dir/" leaves an
    // empty tail and "dir/.." leaves ".."; both return an empty name.
    const QString tail = name.mid(lastSeparator(name) + 1);
    if (tail.isEmpty() || tail == QLatin1String(".") || tail == QLatin1String(".."))
        return QString();
    return tail;
}

}  // namespace

// Both quote characters start as '[' and both case types as none until a definition or a driver
// sets them. The records and host pointers are zeroed before the body fills them.
CBrowserWorkspace::CBrowserWorkspace(void*)
    : m_bSystemBrowser(FALSE),
      m_bViewOpen(FALSE),
      m_pDesigner(nullptr),
      m_pViewDef(nullptr),
      m_chQuote(u'['),
      m_chSourceQuote(u'['),
      m_bConstNeedsTable(FALSE),
      m_Workspace{},
      m_nCaseUpper(IdentifierCaseNone),
      m_nCaseLower(IdentifierCaseNone),
      m_pHost{},
      m_nDatabasePermission(0)
{
    // Hosts are created before the records because qvw_Init binds record i to host i. Records and
    // hosts pair by index until the destructor.
    for (Host*& host : m_pHost)
        host = qvh_NewHost(nullptr, 0, kHostProfile, FALSE);
    for (int i = 0; i < 3; ++i)
        qvw_Init(&m_Workspace[i], m_pHost[i]);
    // The designer is owned here and deleted in the destructor.
    m_pDesigner = new CViewDesigner();
}

CBrowserWorkspace::~CBrowserWorkspace()
{
    m_pCtrl = nullptr;
    // The records are released before the hosts they were initialised with, which reverses the
    // constructor's order. Each host pointer is reset after its release.
    for (Workspace& rec : m_Workspace)
        qvw_Release(&rec);
    for (Host*& host : m_pHost) {
        qvh_ReleaseHost(host);
        host = nullptr;
    }
    delete m_pDesigner;
    m_pDesigner = nullptr;
}

// ---- Virtual operations that forward to the first record ----------------------------------------

CWorkspaceTreeCtrl* CBrowserWorkspace::GetTreeCtrl()
{
    // The base's control is accepted only when it is the one stored in m_pTreeCtrl. In that case
    // record 0's treeWindow is set to it on every call. Any other control, or none, gives NULL.
    CWorkspaceTreeCtrl* tree = CBrowserWorkspaceBase::GetTreeCtrl();
    if (tree && tree == m_pTreeCtrl) {
        m_Workspace[0].treeWindow = tree;
        return tree;
    }
    return nullptr;
}

BOOL CBrowserWorkspace::IsValidItem(HTREEITEM item)
{
    // An item counts as valid only while a view is open, whatever the base reports.
    return HasOpenView() && CBrowserWorkspaceBase::IsValidItem(item);
}

BOOL CBrowserWorkspace::IsRootFolder(HTREEITEM item)
{
    return qvw_IsRootFolder(&m_Workspace[0], item);
}

BOOL CBrowserWorkspace::RunNodeQuery(HTREEITEM item)
{
    // Always TRUE. The children go into record 0 with the current quote and constant table, and an
    // empty m_strConstTable is passed as it stands.
    FillChildNodes(&m_Workspace[0], item, m_chQuote, platform::u16ptr(m_strConstTable));
    return TRUE;
}

void CBrowserWorkspace::ExpandTableNode(HTREEITEM item)
{
    qvw_ExpandTableNode(&m_Workspace[0], item);
}

BOOL CBrowserWorkspace::ReservedFalse()
{
    return FALSE;
}

BOOL CBrowserWorkspace::HasOpenView()
{
    // A view counts as open either through the flag or through record 0's own open count. So a
    // view the database module opened counts even while m_bViewOpen is FALSE.
    return m_bViewOpen || m_Workspace[0].openCount > 0;
}

int CBrowserWorkspace::GetImageBase()
{
    return m_Workspace[0].levelImageBase;
}

DWORD CBrowserWorkspace::GetFlags()
{
    return m_Workspace[0].resultFlags;
}

DWORD CBrowserWorkspace::SetFlags(DWORD flags)
{
    m_Workspace[0].resultFlags = flags;
    // Returns the flags just stored, not the previous ones.
    return flags;
}

// ---- View definition files ----------------------------------------------------------------------

BOOL CBrowserWorkspace::LoadDefinitionFile(const QString& path)
{
    // An empty path fails at once, before the designer or any setting is touched.
    if (path.isEmpty())
        return FALSE;
    const BOOL ok = m_pDesigner->LoadViewDefinition(path, QStringLiteral("VDF")) ? TRUE : FALSE;
    // The path is kept only on success, so a failed load leaves the previous path in place.
    if (ok)
        m_strViewDefPath = path;
    // This block runs whenever the designer holds a definition, including after a failed load, so
    // it may recopy the earlier definition. Both quotes take the table quote, the table lists and
    // constant table are emptied, and the view is marked not open.
    if (CViewDefinition* def = GetViewDefinition()) {
        m_nDatabasePermission = def->GetDatabasePermission();
        m_chQuote = def->GetTableQuote();
        m_chSourceQuote = def->GetTableQuote();
        m_bConstNeedsTable = def->GetConstNeedTable();
        m_strTableList.clear();
        m_strSourceTableList.clear();
        m_nCaseUpper = def->GetIsCaseUpper();
        m_nCaseLower = def->GetIsCaseLower();
        m_strDriverDescription = def->GetDriverDescription();
        m_strDBMSName = def->GetDBMSName();
        m_strConnectString = def->GetConnectString();
        m_bViewOpen = FALSE;
        m_strConstTable.clear();
        ApplySql92UnicodeFlag();
    }
    // The file name is derived from the path only when no name is set yet; an existing name is
    // kept even if the path changed.
    if (m_strViewDefFile.isEmpty() && !m_strViewDefPath.isEmpty())
        m_strViewDefFile = GetFileNameOf(m_strViewDefPath);
    // Record 0's view name is taken from the root entry's label, and only after a successful load.
    if (ok)
        qvw_SetViewName(&m_Workspace[0],
                        platform::u16ptr(CViewDefinition::GetEntryLabel(GetRootEntry())));
    return ok;
}

void CBrowserWorkspace::ApplySql92UnicodeFlag()
{
    // Each value goes to both the database module and the application, so the two always agree.
    auto set = [](int32_t flag) {
        qv_SQLSetSQL92UnicodeStringFlag(flag);
        theApp.SetSql92UnicodeFlag(flag);
    };
    set(0);
    // When a DBMS name is present it decides alone, matched against upper-case texts. The driver
    // description is consulted only when that name is empty.
    if (m_strDBMSName.isEmpty()) {
        if (m_strDriverDescription.contains(QLatin1String("SQL Server")) ||
            m_strDriverDescription.contains(QLatin1String("SQL Native Client")))
            set(1);
    } else if (m_strDBMSName.contains(QLatin1String("MICROSOFT SQL SERVER")) ||
               m_strDBMSName.contains(QLatin1String("SQL NATIVE CLIENT")) ||
               m_strDBMSName.contains(QLatin1String("SQL SERVER EXPRESS"))) {
        set(1);
    }
}

QString CBrowserWorkspace::ChooseViewDefinitionFile(QString& fileName)
{
    QString folder = GetViewDefFolder();
    const int cut = lastSeparator(folder);
    if (cut > 0)
        folder = folder.left(cut);
    QDir::setCurrent(folder);
    folder += QStringLiteral("/*.vdf");

    COpenVDFDialog dialog(TRUE, QStringLiteral("vdf"), folder, OFN_HIDEREADONLY,
                          QStringLiteral("View Definition Files (*.vdf)||"),
                          QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Open View Definition"));
    QString path;
    // Cancelling leaves fileName and m_strViewDefFile unchanged and returns an empty path. Only
    // the first selected file counts.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        path = dialog.selectedFiles().first();
        fileName = GetFileNameOf(path);
        m_strViewDefFile = fileName;
    }
    return path;
}

QString CBrowserWorkspace::GetViewDefFolder()
{
    const QString folder =
        QString::fromStdString(platform::programFolder()) + QStringLiteral("vdf/");
    // The folder is made on every call; mkpath also succeeds when it already exists.
    QDir().mkpath(folder);
    return folder;
}

void CBrowserWorkspace::SetViewDefPath(const char16_t* path)
{
    // A NULL path clears the stored path.
    m_strViewDefPath = path ? platform::toQString(path) : QString();
}

void CBrowserWorkspace::SetViewDefFile(const char16_t* file)
{
    m_strViewDefFile = file ? platform::toQString(file) : QString();
}

QString CBrowserWorkspace::GetFileNameOf(const QString& path)
{
    // Example: "dir/view.vdf" gives "view.vdf". "view.vdf", which has no separator, gives an empty
    // name, unlike plainFileName.
    const int cut = lastSeparator(path);
    if (path.isEmpty() || cut < 0)
        return QString();
    return path.mid(cut + 1);
}

CViewDefinition* CBrowserWorkspace::GetViewDefinition()
{
    // The definition is re-read from the designer on each call, so after it m_pViewDef matches the
    // designer's current one.
    m_pViewDef = m_pDesigner ? m_pDesigner->m_pViewDefinition : nullptr;
    return m_pViewDef;
}

tagDEF_ENTRY* CBrowserWorkspace::GetRootEntry()
{
    CViewDefinition* def = GetViewDefinition();
    return def ? def->GetRootEntry() : nullptr;
}

BOOL CBrowserWorkspace::UpdateFrameTitle()
{
    // The frame is the control's top-level window. When the control is itself top-level there is
    // no separate frame, and the title is left alone.
    QWidget* frame = m_pCtrl ? m_pCtrl->window() : nullptr;
    if (frame == m_pCtrl)
        frame = nullptr;
    if (m_strViewDefFile.isEmpty() && !m_strViewDefPath.isEmpty())
        m_strViewDefFile = GetFileNameOf(m_strViewDefPath);
    tagDEF_ENTRY* root = GetRootEntry();
    // Only the exact name "Untitled View.vdf" is renamed. Example: root label "Genesis.db" gives
    // "Genesis.vdf" and a path in the vdf folder. The label ".hidden" has its dot at 0, so it is
    // kept whole and becomes ".hidden.vdf".
    if (!m_strViewDefFile.isEmpty() && root &&
        m_strViewDefFile == QLatin1String("Untitled View.vdf")) {
        const QString label = CViewDefinition::GetEntryLabel(root);
        if (!label.isEmpty() && label != QLatin1String("Untitled")) {
            const int dot = int(label.lastIndexOf(u'.'));
            // A label with separators keeps only its last part. One that reduces to an empty name,
            // ".", or ".." renames nothing.
            const QString base = plainFileName(dot >= 1 ? label.left(dot) : label);
            if (!base.isEmpty()) {
                m_strViewDefFile = base + QStringLiteral(".vdf");
                m_strViewDefPath = GetViewDefFolder() + m_strViewDefFile;
            }
        }
    }
    if (frame) {
        // The second id is tried only when the first has no string; with neither, the title is
        // cleared.
        const char16_t* title = FindResString(kAppTitleId);
        if (!title)
            title = FindResString(kProgramTitleId);
        frame->setWindowTitle(title ? platform::toQString(title) : QString());
    }
    return TRUE;
}

QString CBrowserWorkspace::GetIdentifierQuote(char16_t* quote)
{
    // A NULL quote is allowed, and the returned text is empty in every case.
    if (quote)
        *quote = m_chQuote;
    return QString();
}
