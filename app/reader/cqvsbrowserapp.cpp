// The application object: start-up, the built-in files, the editor's users and the
// application-level commands.
#include "app/reader/cqvsbrowserapp.h"

#include "app/control/cquorvanectrl.h"
#include "app/reader/caboutdlg.h"
#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowsercview.h"
#include "app/reader/cqvsbrowserdoc.h"
#include "app/control/csetfontdialog.h"
#include "app/panes/editprint.h"
#include "app/panes/mp3probe.h"
#include "app/panes/pagesetup.h"
#include "app/panes/rtfeditor.h"
#include "app/panes/ruler.h"
#include "app/res/commandids.h"
#include "app/res/stringtable.h"
#include "common/qvs_common.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

CQvsBrowserApp theApp;

// Resources compiled into the program's static library are registered by hand.
static void InitProgramResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(reader);
    Q_INIT_RESOURCE(tree_zem);
}

namespace {

// Writes the named resource of the program to path through a temporary file and a rename, so an
// interrupted start never leaves half a file; a missing or empty resource writes nothing.
void ExtractResource(const QString& name, const QString& path)
{
    QFile resource(QStringLiteral(":/res/") + name);
    if (!resource.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = resource.readAll();
    if (bytes.isEmpty())
        return;
    // Done at every start: a file that already holds the resource is not written again.
    platform::replaceFileIfChanged(path.toStdString(),
                                   std::string_view(bytes.constData(), size_t(bytes.size())));
}

// The addresses of commands 600 to 604 when the settings hold none.
const char* const kDefaultWebPages[] = {
    "https://versehall.org/",
    "https://versehall.org/readings/zemora.html",
    "https://versehall.org/readings/yolathan.html",
    "https://versehall.org/readings/wuxandi.html",
    "https://versehall.org/download/yolathan-readings.html",
};

// Cancels the modal dialogs and message boxes from the top down, so their event loops end and the
// code that opened them carries on to its end as after a Cancel.
void CancelModalDialogs()
{
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            return;  // it refused: closing the frame still ends every event loop
    }
}

// Closes the frame from the event loop, as its close button does, once the dialogs cancelled now
// have returned to their callers.
void CloseFrameSoon(CMainFrame* frame)
{
    if (frame)
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
}

}  // namespace

CQvsBrowserApp* CQvsBrowserApp::GetApp()
{
    return &theApp;
}

bool CQvsBrowserApp::IsWrittenByTheProgram(std::string_view relative)
{
    if (relative.starts_with("config/") || relative.starts_with("export/") ||
        relative == "books/style/bible.css")
        return true;
    static constexpr std::string_view kPageFolders[] = {"yln/",       "zem/",       "wxdb/",
                                                        "yln/audio/", "zem/audio/", "wxdb/audio/"};
    static constexpr std::string_view kThemeFiles[] = {"css.css", "index.htm", "Image1.jpg"};
    for (std::string_view folder : kPageFolders)
        for (std::string_view file : kThemeFiles)
            if (relative.size() == folder.size() + file.size() && relative.starts_with(folder) &&
                relative.ends_with(file))
                return true;
    return false;
}

void CQvsBrowserApp::ReadEarlySettings()
{
    char16_t buffer[QV_SETTING_TEXT_SIZE] = {};
    qv_GetBigFont(buffer);
    m_bSmallFont = platform::toQString(buffer) == QLatin1String("big") ? 0 : 1;
}

BOOL CQvsBrowserApp::InitInstance()
{
    InitProgramResources();
    // The program folder, or the reader's own copy of its tree when the installed one is read-only.
    std::string failure;
    const QString program =
        QString::fromStdString(platform::workingFolder(IsWrittenByTheProgram, &failure));
    if (!failure.empty()) {
        const QString text =
            QStringLiteral("Versehall could not copy its files into your folder %1 (%2). It goes "
                           "on with the installed files.")
                .arg(QString::fromStdString(platform::userTreeFolder()),
                     QString::fromStdString(failure));
        platform::showMessage(platform::u16ptr(text), u"Versehall",
                              platform::MB_OK | platform::MB_ICONWARNING);
    }
    const QString config = program + QStringLiteral("config");
    QDir().mkpath(config);
    m_strProfileName = config + QStringLiteral("/dummy.ini");

    m_strProgramFolder = program;
    m_strYlnFolder = program + QStringLiteral("yln/");
    m_strZemFolder = program + QStringLiteral("zem/");
    m_strWxdbFolder = program + QStringLiteral("wxdb/");
    m_strYlnAudioFolder = program + QStringLiteral("yln/audio/");
    m_strZemAudioFolder = program + QStringLiteral("zem/audio/");
    m_strWxdbAudioFolder = program + QStringLiteral("wxdb/audio/");
    m_strZemViewFile = program + QStringLiteral("config/zem.vdf");
    m_strBooksFolder = program + QStringLiteral("books/");

    QDir().mkpath(program + QStringLiteral("export"));
    m_strBlankGifPath = program + QStringLiteral("export/blank.gif");
    QDir().mkpath(config);
    m_strRecordPagePath = config + QStringLiteral("/temp_form.htm");
    m_strBlankPagePath = config + QStringLiteral("/blank.htm");

    ProbeFallbackFace();
    CreateProgramFonts();
    ExtractBookTree();
    m_strConfigFolder = config + QStringLiteral("/");

    const CCommandLineInfo info = ParseCommandLine(
        m_bCommandLineSet ? m_commandLine : QCoreApplication::arguments().mid(1));
    if (!ProcessShellCommand(info))
        return FALSE;

    m_pMainWnd->SetMenuBar(m_pMainWnd->BuildThemedMenu());
    m_pMainWnd->show();
    m_pMainWnd->raise();
    MuteNavigationSounds();
    m_bStartDone = 1;
    return TRUE;
}

CCommandLineInfo CQvsBrowserApp::ParseCommandLine(const QStringList& arguments)
{
    CCommandLineInfo info;
    int plain = 0;
    for (const QString& argument : arguments) {
        if (argument.startsWith(u'/') || argument.startsWith(u'-')) {
            const QString flag = argument.mid(1).toLower();
            if (flag == QLatin1String("p"))
                info.m_nShellCommand = CCommandLineInfo::FilePrint;
            else if (flag == QLatin1String("pt"))
                info.m_nShellCommand = CCommandLineInfo::FilePrintTo;
            else if (flag == QLatin1String("dde"))
                info.m_nShellCommand = CCommandLineInfo::FileDDE;
            else if (flag == QLatin1String("register") || flag == QLatin1String("regserver"))
                info.m_nShellCommand = CCommandLineInfo::AppRegister;
            else if (flag == QLatin1String("unregister") || flag == QLatin1String("unregserver"))
                info.m_nShellCommand = CCommandLineInfo::AppUnregister;
            else if (flag == QLatin1String("embedding"))
                info.m_bRunEmbedded = 1, info.m_bShowSplash = 0;
            else if (flag == QLatin1String("automation"))
                info.m_bRunAutomated = 1, info.m_bShowSplash = 0;
            continue;
        }
        if (plain == 0) {
            info.m_strFileName = argument;
            if (info.m_nShellCommand == CCommandLineInfo::FileNew)
                info.m_nShellCommand = CCommandLineInfo::FileOpen;
        } else if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo) {
            if (plain == 1)
                info.m_strPrinterName = argument;
            else if (plain == 2)
                info.m_strDriverName = argument;
            else if (plain == 3)
                info.m_strPortName = argument;
        }
        ++plain;
    }
    return info;
}

BOOL CQvsBrowserApp::ProcessShellCommand(const CCommandLineInfo& info)
{
    // There are no shell file types to register on this system: the program only ends.
    if (info.m_nShellCommand == CCommandLineInfo::AppRegister ||
        info.m_nShellCommand == CCommandLineInfo::AppUnregister)
        return FALSE;

    // The single-document template: the document, the frame and the view, then the first update.
    // A DDE request needs the same window (no shell conversation follows here).
    m_pDocument = new CQvsBrowserDoc();
    m_pMainWnd = new CMainFrame();
    if (!m_pMainWnd->Create(m_pDocument)) {
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
        delete m_pDocument;
        m_pDocument = nullptr;
        return FALSE;
    }
    m_pMainWnd->View()->OnInitialUpdate();

    if (info.m_nShellCommand == CCommandLineInfo::FileNew ||
        info.m_nShellCommand == CCommandLineInfo::FileDDE)
        return TRUE;
    // Opening a file only resets the document; its name becomes the document's title.
    if (!info.m_strFileName.isEmpty()) {
        if (!m_pDocument->OnOpenDocument(QFileInfo(info.m_strFileName).absoluteFilePath()))
            return FALSE;
        m_pDocument->SetTitle(QFileInfo(info.m_strFileName).fileName());
    }
    // The document prints nothing of its own, so a print request only ends the program.
    return info.m_nShellCommand == CCommandLineInfo::FileOpen ? TRUE : FALSE;
}

void CQvsBrowserApp::MuteNavigationSounds()
{
    // The web engine makes no click sounds here and the desktop's sound settings are the user's.
}

BOOL CQvsBrowserApp::OnIdle(LONG count)
{
    CQvsBrowserCView* view = ActiveView();
    if (view && view->Control().IsPrinting())
        return FALSE;
    if (count <= 0) {
        if (m_pMainWnd && !m_pMainWnd->m_bClosing && view)
            m_pMainWnd->UpdateToolbarStates();
        return FALSE;
    }
    return FALSE;
}

int CQvsBrowserApp::Run()
{
    if (InitInstance()) {
        m_bInMainLoop = 1;
        if (m_bQuitRequested)
            CloseFrameSoon(m_pMainWnd);
        QApplication::exec();
        m_bInMainLoop = 0;
    }
    return ExitInstance();
}

void CQvsBrowserApp::EndMainLoop()
{
    if (m_bInMainLoop)
        QCoreApplication::quit();
}

void CQvsBrowserApp::OnQuitSignal()
{
    if (m_bQuitRequested)
        return;
    m_bQuitRequested = 1;
    CancelModalDialogs();
    // Before the main loop runs, the frame may not exist yet or a close would not end the loop:
    // Run closes it then.
    if (m_bInMainLoop)
        CloseFrameSoon(m_pMainWnd);
}

int CQvsBrowserApp::ExitInstance()
{
    m_bStartDone = 0;
    m_bQuitRequested = 0;
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    delete m_pDocument;
    m_pDocument = nullptr;
    return 0;
}

LONG CQvsBrowserApp::ProcessWndProcException(const char*)
{
    return 0;
}

CQvsBrowserCView* CQvsBrowserApp::ActiveView() const
{
    return m_pDocument ? m_pDocument->GetFirstView() : nullptr;
}

int CQvsBrowserApp::LoadResourceString(UINT id, char16_t* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    QString text;
    LoadResString(id, text);
    const int n = std::min<int>(int(text.size()), size - 1);
    std::memcpy(buffer, text.utf16(), size_t(n) * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

void CQvsBrowserApp::SetSql92UnicodeFlag(BOOL flag)
{
    m_bSql92UnicodeFlag = flag;
}

void CQvsBrowserApp::AddEditorRef()
{
    // The editor is Qt's own text widget: the first user starts its clipboard formats, the ruler
    // and the shared page record; the last one stops them again.
    if (m_nEditorRefs == 0) {
        m_hRichEditModule = 1;
        RtfEditorInit();
        RulerRegisterClass();
        PageSetupInit(PageGetGlobal());
    }
    m_nEditorRefs = std::max(m_nEditorRefs + 1, 1);
}

void CQvsBrowserApp::ReleaseEditorRef()
{
    if (m_nEditorRefs == 0)
        return;
    if (--m_nEditorRefs == 0) {
        m_hRichEditModule = 0;
        RulerUnregisterClass();
        RtfFreePrinterSettings();
        RtfEditorTerm();
    }
}

void CQvsBrowserApp::ExtractClearGif()
{
    InitProgramResources();
    if (!m_strBlankGifPath.isEmpty())
        ExtractResource(QStringLiteral("CLEARGIF"), m_strBlankGifPath);
}

void CQvsBrowserApp::ExtractBookTree()
{
    InitProgramResources();
    if (!m_strZemViewFile.isEmpty())
        ExtractResource(QStringLiteral("TREE_ZEM"), m_strZemViewFile);
}

BOOL CQvsBrowserApp::AnsiToString(const char* text, QString& out)
{
    out.clear();
    if (!text || !*text)
        return FALSE;
    out = QString::fromUtf8(text);
    return out.isEmpty() ? FALSE : TRUE;
}

BOOL CQvsBrowserApp::IsAcceptableMp3File(const QString& path)
{
    CMp3Probe probe;
    return probe.ProbeFile(QFile::encodeName(path).toStdString());
}

void CQvsBrowserApp::OnAppAbout()
{
    CAboutDlg about(m_pMainWnd);
    about.exec();
}

void CQvsBrowserApp::OnSetFont()
{
    CSetFontDialog dialog(m_pMainWnd);
    if (dialog.exec() != QDialog::Accepted || dialog.m_bUseSystemFont)
        return;
    QString face = dialog.m_strFaceName;
    if (face.startsWith(u'@'))
        face.remove(0, 1);
    if (!RebuildFonts(face, dialog.m_nPointSize))
        return;
    if (CQvsBrowserCView* view = ActiveView(); view && view->Control().HasWindow())
        view->Control().ApplyFonts();
}

void CQvsBrowserApp::OnFileOpen()
{
    if (m_pDocument)
        m_pDocument->SetCurrentFolder(QString());
}

QString CQvsBrowserApp::WebPageAddress(UINT id)
{
    if (id < ID_WEB_PAGE_1 || id > ID_WEB_PAGE_5)
        return QString();
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Versehall"),
                       QStringLiteral("Settings"));
    const QString key = QStringLiteral("WebPage%1").arg(id - ID_WEB_PAGE_1 + 1);
    const QString value = settings.value(key).toString().trimmed();
    return value.isEmpty() ? QString::fromLatin1(kDefaultWebPages[id - ID_WEB_PAGE_1]) : value;
}

BOOL CQvsBrowserApp::OpenWebPage(UINT id)
{
    const QUrl url(WebPageAddress(id), QUrl::StrictMode);
    // Only web addresses are handed to the desktop: a setting must not start a local program.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return FALSE;
    return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}

int MeasureTextWidth(QWidget* window, const QString& text)
{
    if (!window || text.isEmpty())
        return 0;
    return QFontMetrics(window->font()).horizontalAdvance(text);
}
