// The control object: members, creation and destruction of its window, and the registration of
// the Bible database as a user data source.
#include "app/control/cquorvanectrl.h"

#include "app/control/bibledatabase.h"
#include "app/control/cbrowserworkspace.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/control/odbcinstaller.h"
#include "app/control/panelayout.h"
#include "app/control/syscolors.h"
#include "app/reader/cqvsbrowserapp.h"
#include "db/qvs_db.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"
#include "platform/u16.h"
#include "sqlitelike/foldlike.h"

#include <QTabBar>
#include <QTreeWidget>

#include <filesystem>
#include <new>

namespace {

constexpr COLORREF kInitialPaneColor = 0xFFE8C8;
constexpr COLORREF kInitialHighlight = 0xC2EEFF;
constexpr UINT kDefaultFaceId = 10004;
constexpr UINT kInitialPaneStyle = 0x2083;

const char16_t kBibleDataSource[] = u"ZEM Access Bible";
const char16_t kBibleDriver[] = u"SQLite3";

// A settings text, empty when it cannot be read.
QString readSetting(BOOL (*getter)(char16_t*))
{
    char16_t buffer[256] = {};
    static_assert(sizeof buffer / sizeof buffer[0] >= QV_SETTING_TEXT_SIZE);
    if (!getter(buffer))
        return QString();
    return platform::toQString(buffer);
}

}  // namespace

CQuorvaneCtrl::CQuorvaneCtrl()
{
    setMouseTracking(true);

    if (theApp.m_strFontFace.isEmpty())
        m_captionFonts.Create(8, QString(), kDefaultFaceId);
    else
        m_captionFonts.Create(10, theApp.m_strFontFace, 0);
    theApp.m_nTranslation = 2;

    if (readSetting(qv_GetTreeViewPaneStatus) == QLatin1String("off"))
        m_bTreePaneShown = 0;
    if (readSetting(qv_GetAudioState) == QLatin1String("off"))
        m_bReadAloud = 0;
    m_strCurrentPage = readSetting(qv_GetCurrentURL);

    m_crPane = kInitialPaneColor;
    m_brPane = QBrush(ToQColor(m_crPane));
    m_brHighlight = QBrush(ToQColor(kInitialHighlight));
}

CQuorvaneCtrl::~CQuorvaneCtrl()
{
    if (m_bHasWindow)
        DestroyWindow();
}

DWORD CQuorvaneCtrl::PreCreateWindow(DWORD style) const
{
    return style | m_dwExtraStyle;
}

BOOL CQuorvaneCtrl::Create(QWidget* parent, UINT id)
{
    if (m_bHasWindow)
        return FALSE;
    setParent(parent);
    platform::setWindowId(this, int32_t(id));
    m_bHasWindow = true;
    if (OnCreate() != 0) {
        // A refused creation still sees its destruction, which gives back what was taken.
        OnDestroy();
        m_bHasWindow = false;
        return FALSE;
    }
    show();
    return TRUE;
}

BOOL CQuorvaneCtrl::DestroyWindow()
{
    if (!m_bHasWindow)
        return FALSE;
    OnDestroy();
    m_bHasWindow = false;
    hide();
    return TRUE;
}

int CQuorvaneCtrl::OnCreate()
{
    m_hRowSplitCursor = QCursor(Qt::SplitVCursor);
    m_hColumnSplitCursor = QCursor(Qt::SplitHCursor);
    theApp.AddEditorRef();

    m_pWorkspace = new (std::nothrow) CBrowserWorkspace(nullptr);
    if (!m_pWorkspace)
        return -1;

    // Only the thread's context: the program's connections are registered as they are made.
    qv_SQLInit(0, 0);
    RegisterBibleDataSource();

    if (!m_hSearchRollup) {
        m_hSearchRollup = RollupCreate(WS_POPUP, this, parentWidget(),
                                       platform::u16ptr(m_strDocCaption), 300, 100, 800, 550, 0,
                                       m_crPane);
        if (m_hSearchRollup) {
            CreateSearchPane();
            RollupResize(m_hSearchRollup);
            m_hSearchRollup->hide();
        }
    }

    LayoutPanes(kInitialPaneStyle);
    SetPaneColor(kInitialPaneColor);
    if (QWidget* left = GetSlotWindow(PaneSlotLeft))
        left->setFocus();
    return 0;
}

void CQuorvaneCtrl::OnDestroy()
{
    // The settings are read from the panes and the workspace, so before anything closes.
    if (CBibleSearchDialog* pane = SearchDialog())
        pane->SaveSettings();
    CloseTable();
    // Ends ODBC for the whole process, so only once the view and its connections are closed.
    if (m_pWorkspace) {
        m_pWorkspace->CloseView(TRUE);
        m_pWorkspace->CloseConnection();
        m_pWorkspace->CloseAll();
        qv_SQLTerminate();
    }

    // ---- docpane: the pane may float in the rollup, which goes next ----
    DestroyDocPaneWindow();
    // ---- end docpane ----
    QPointer<QWidget> rollup = m_hSearchRollup;
    m_hSearchRollup = nullptr;
    delete m_wndTablePane;
    m_wndTablePane = nullptr;
    delete m_wndTableTab;
    m_wndTableTab = nullptr;
    delete rollup.data();

    m_bIgnoreTreeNotify = 1;
    if (m_wndTree) {
        m_wndTree->DestroyTree();
        m_wndTree = nullptr;
    }
    if (m_pWorkspace) {
        m_pWorkspace->m_pCtrl = nullptr;
        delete m_pWorkspace;
        m_pWorkspace = nullptr;
    }
    theApp.ReleaseEditorRef();
}

void CQuorvaneCtrl::RegisterBibleDataSource()
{
    const std::u16string folder = platform::fromUtf8(platform::programFolder()) + u"Database";
    const std::u16string file = folder + u"/zem.db";
    // Written on every start, also when the file is missing: an entry of an earlier run may point
    // at a folder the program has left. NoCreat keeps the driver from making an empty database
    // where the file is missing; the short busy time-out lets a locked database be reported
    // instead of freezing the window. The SQLite driver reads the file under "Database" where the
    // Access driver read DBQ.
    AddUserDataSource(kBibleDriver, {{u"DSN", kBibleDataSource},
                                     {u"DESCRIPTION", kBibleDataSource},
                                     {u"Database", file},
                                     {u"FIL", u"MS Access"},
                                     {u"DEFAULTDIR", folder},
                                     {u"NoCreat", u"1"},
                                     {u"Timeout", platform::fromUtf8(std::to_string(kBibleBusyTimeoutMs))},
                                     // LIKE that folds every letter, not only A to Z.
                                     {u"LoadExt", platform::fromUtf8(platform::programFolder()) +
                                                      platform::fromUtf8(foldlike::kLibraryName)}});
    const BibleDatabaseState state =
        CheckBibleDatabase(platform::toUtf8(file), platform::toUtf8(kBibleDriver));
    if (state != BibleDatabaseState::Ok)
        platform::showMessage(BibleDatabaseMessage(state, platform::toUtf8(file)).c_str(),
                              u"Versehall", platform::MB_OK | platform::MB_ICONERROR);
}
