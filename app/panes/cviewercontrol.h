// CViewerControl: the program's own document viewer control. It registers the window class
// "SCCVIEWER" that the document viewer host (CDocViewer) looks for, and answers the host's three
// messages inside the host's window: show a file, close it, give the status text.
//
// What it shows, told by the file's content (record pages save binary fields as ".tmp" files):
// PDF through QtPdf, rich text through the editor's own reader, HTML through the web engine,
// images and plain text in simple read-only views. The files come out of database rows and are
// shown as the user steps through them, so nothing in them runs: HTML is shown without scripts,
// plug-ins or any request beyond the shown data, and its links, forms and refreshes lead nowhere.
// Any other file gets a line naming its type and a button that hands it to the desktop's program;
// nothing leaves the program without that click, and files the desktop would run are never handed
// on.
#pragma once

#include "app/panes/cdocviewer.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPdfDocument;
class QPushButton;
class QStackedWidget;
class QWebEngineProfile;
class QWebEngineView;
class ShownDataOnly;

class CViewerControl : public QWidget {
    Q_OBJECT

public:
    // What the viewer makes of a file.
    enum class FileKind { Unreadable, Pdf, RichText, Html, Image, PlainText, Other };

    explicit CViewerControl(QWidget* host);
    ~CViewerControl() override;

    // The file's kind, from its first bytes (the name's extension only tells HTML from text).
    static FileKind KindOf(const QString& path);

    // Shows the file; false when it cannot be read. A file of another kind, or one that cannot
    // be parsed, is shown as a line naming its type with the offer to open it (ShownKind Other).
    bool ShowFile(const QString& path);
    // Hands the shown file of kind Other to the desktop's program, unless the desktop would run
    // it (IsRunnable); true when it was handed on. The offer's button calls it.
    bool OpenWithDesktop();
    // True for a file that the desktop would run rather than open: executables, scripts,
    // desktop entries and the like, told by content or name.
    static bool IsRunnable(const QString& path);
    // Forgets the shown file and shows an empty view.
    void CloseFile();
    // "name — type, n pages" for the shown file ("name — type" for one only offered); empty when
    // none is shown.
    QString StatusText() const;

    FileKind ShownKind() const { return m_kind; }
    int PageCount() const { return m_nPages; }
    // The view showing the current file (NULL when none is shown).
    QWidget* CurrentView() const;

    // The window procedure of the class "SCCVIEWER": finds or makes the control inside the
    // host's window and answers VIEWER_VIEWFILE, VIEWER_CLOSEFILE and VIEWER_GETSTATUS.
    static intptr_t WndProc(CDocViewer* window, UINT message, void* record);

private:
    bool ShowPdf(const QString& path);
    bool ShowRichText(const QString& path);
    bool ShowHtml(const QString& path);
    bool ShowImage(const QString& path);
    bool ShowPlainText(const QString& path);
    void ShowOffer(const QString& path);
    void Show(QWidget* view, FileKind kind, int pages);
    // The web view on the viewer's own locked-down profile; made on first use.
    QWebEngineView* HtmlView();

    QStackedWidget* m_pStack = nullptr;  // child views; the empty page is index 0
    QPdfDocument* m_pPdf = nullptr;      // owned; loaded while a PDF is shown
    QWebEngineProfile* m_pWebProfile = nullptr;  // owned; made with the web view
    ShownDataOnly* m_pWebGuard = nullptr;         // the profile's request interceptor, its child
    QWidget* m_pOffer = nullptr;                  // the line and button for another kind
    QLabel* m_pOfferLine = nullptr;
    QPushButton* m_pOfferButton = nullptr;
    QString m_strPath;                   // the shown file; empty when none
    QString m_strTypeName;               // the shown file's type as the desktop names it
    FileKind m_kind = FileKind::Unreadable;
    int m_nPages = 0;
};

// Registers the viewer control's window class, as the viewer library does when it loads.
// Document panes created afterwards get a viewer window.
void RegisterDocumentViewer();
