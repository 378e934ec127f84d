// The reader's application object: start-up, the program's folders and page paths, the program
// fonts, the shown translation, the colour theme and a few application-level commands.
#pragma once

#include "platform/types.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

class QWidget;
class CMainFrame;
class CQvsBrowserDoc;
class CQvsBrowserCView;

// The standard command line of a single-document program, parsed once at start.
struct CCommandLineInfo {
    enum ShellCommand {
        FileNew,        // no file: a new (empty) document
        FileOpen,       // a file name: the document is opened with it
        FilePrint,      // /p file: open, print, end
        FilePrintTo,    // /pt file printer driver port: the same on a named printer
        FileDDE,        // /dde: the shell would talk to the running program
        AppRegister,    // /register, /regserver: register the shell file types and end
        AppUnregister,  // /unregister, /unregserver: remove them and end
    };
    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;     // the first plain argument
    QString m_strPrinterName;  // /pt: the next three plain arguments
    QString m_strDriverName;
    QString m_strPortName;
    BOOL m_bRunEmbedded = 0;   // /embedding
    BOOL m_bRunAutomated = 0;  // /automation
    BOOL m_bShowSplash = 1;    // cleared by /embedding and /automation
};

class CQvsBrowserApp {
public:
    CQvsBrowserApp() = default;
    ~CQvsBrowserApp() = default;
    CQvsBrowserApp(const CQvsBrowserApp&) = delete;
    CQvsBrowserApp& operator=(const CQvsBrowserApp&) = delete;

    // The one application object (theApp).
    static CQvsBrowserApp* GetApp();

    // ---- Start-up and shut-down ----
    // Reads the "BigFont" setting into m_bSmallFont: 0 only for exactly "big". Run once the
    // QApplication exists, before InitInstance.
    void ReadEarlySettings();
    // The start-up sequence: folders, fonts, the built-in tree, frame, document and view, menus.
    // FALSE when the frame cannot be made; the program then ends.
    BOOL InitInstance();
    // True for a file of the runtime tree that the program writes itself (its path relative to
    // the tree, such as "zem/css.css"): the settings and built-in files under "config", the
    // exports, and what a colour theme copies. The per-user copy keeps such a file as it is.
    static bool IsWrittenByTheProgram(std::string_view relative);
    // The record of a command line (the arguments after the program's name): flags start with
    // '/' or '-' and are compared without regard to case; unknown flags are ignored.
    static CCommandLineInfo ParseCommandLine(const QStringList& arguments);
    // Carries out the record: creates the frame, the document and the view and runs the view's
    // first update. FALSE when the frame cannot be made, and for the commands after which the
    // program ends (print, register, unregister).
    BOOL ProcessShellCommand(const CCommandLineInfo& info);
    // The arguments InitInstance parses; the process's own unless a caller set others.
    QStringList m_commandLine;
    bool m_bCommandLineSet = false;

    // Idle work: the toolbar's command states. FALSE: no more idle work wanted.
    BOOL OnIdle(LONG count);
    // Closes the frame and drops it; returns the program's exit code, always 0.
    int ExitInstance();
    // Start-up, the main loop and shut-down: InitInstance, the event loop while it succeeded,
    // then ExitInstance's exit code.
    int Run();
    // Ends the main loop when it runs (closing the frame ends the program); nothing otherwise.
    void EndMainLoop();
    // A signal asked the program to end: the open dialogs are cancelled and the frame closes as
    // its close button closes it, or, during the start, as soon as the start is done. Further
    // calls until the run has ended change nothing.
    void OnQuitSignal();
    // The answer to an exception that escaped an event handler: swallowed, result 0.
    LONG ProcessWndProcException(const char* what);

    // ---- Resources and helpers ----
    // Loads string id into buffer (size characters with the terminator); returns the number of
    // characters copied, 0 with buffer[0] == 0 when the id is absent or the arguments are bad.
    int LoadResourceString(UINT id, char16_t* buffer, int size);
    void SetSql92UnicodeFlag(BOOL flag);
    // The editor's users: the first loads the editor, the last frees it; never below 0.
    void AddEditorRef();
    void ReleaseEditorRef();
    // Nothing here: the web engine makes no navigation sounds.
    void MuteNavigationSounds();
    // Writes the built-in transparent GIF to m_strBlankGifPath; nothing on failure.
    void ExtractClearGif();
    // Writes the built-in book tree over m_strZemViewFile (temporary file and rename).
    void ExtractBookTree();
    // out = text (UTF-8 here); FALSE for null or empty text.
    BOOL AnsiToString(const char* text, QString& out);
    // TRUE when the file looks like a playable mp3 file.
    BOOL IsAcceptableMp3File(const QString& path);
    void NoOpHandler0() {}

    // ---- Application commands ----
    void OnAppAbout();
    void OnSetFont();
    void OnFileOpen();
    // Opens the configured web address of command 600 to 604; FALSE for another id.
    BOOL OpenWebPage(UINT id);
    // The web address of command 600 to 604 from the settings (our defaults when unset).
    static QString WebPageAddress(UINT id);

    // ---- Program fonts ----
    void ProbeFallbackFace();
    void CreateProgramFonts();
    // Replaces the four fonts by fonts of face and points; TRUE when the main font exists.
    BOOL RebuildFonts(const QString& face, int points);
    // The font chooser of the Set Font dialog: the chosen size in points (face receives the
    // chosen face), or 0 on Cancel with face unchanged.
    int PickFont(int points, QString& face, QWidget* parent);

    // The frame, document and view made by InitInstance (null before and after).
    CMainFrame* MainFrame() const { return m_pMainWnd; }
    CQvsBrowserCView* ActiveView() const;

    // ---- Members read by the panes (declaration order of the system) ----
    BOOL m_bSmallFont = 1;
    int m_nTranslation = 0;
    BOOL m_bIndex2 = 0;
    QString m_strNextTargetFrame;
    UINT m_nCurrentColorCommand = 561;
    QString m_strColorName;
    QString m_strLanguage;
    QString m_strBigFont;
    QString m_strRecordPagePath;
    QString m_strBlankGifPath;
    QString m_strConfigFolder;
    QString m_strProgramFolder;
    QString m_strYlnFolder;
    QString m_strZemFolder;
    QString m_strWxdbFolder;
    QString m_strYlnAudioFolder;
    QString m_strZemAudioFolder;
    QString m_strWxdbAudioFolder;
    QString m_strZemViewFile;
    QString m_strBooksFolder;
    int m_nEditorRefs = 0;
    QString m_strBlankPagePath;
    BOOL m_hRichEditModule = 0;  // nonzero while the editor is in use (Qt's text widget needs no library)
    BOOL m_bSql92UnicodeFlag = 0;
    BOOL m_bFallbackFaceFound = 0;
    QString m_strFallbackFace;
    BOOL m_bMenuFont = 0;
    int m_nFontPointSize = 12;
    // Points at m_fontMain while the program fonts exist; null otherwise: test it first.
    const QFont* m_hMainFont = nullptr;
    std::optional<QFont> m_fontMain;
    std::optional<QFont> m_font10pt;
    std::optional<QFont> m_font11pt;
    std::optional<QFont> m_font14ptBold;
    QString m_strFontFace;

    // The framework's parts: profile file, main window, the one document.
    QString m_strProfileName;
    CMainFrame* m_pMainWnd = nullptr;
    CQvsBrowserDoc* m_pDocument = nullptr;
    BOOL m_bInMainLoop = 0;  // set by Run while the event loop runs
    BOOL m_bStartDone = 0;   // set when InitInstance has made the window, cleared by ExitInstance
    BOOL m_bQuitRequested = 0;  // set by OnQuitSignal, cleared by ExitInstance
};

extern CQvsBrowserApp theApp;

// Width in pixels of text in the window's font; 0 for a null window or empty text.
int MeasureTextWidth(QWidget* window, const QString& text);
