// CViewerControl: the program's own document viewer control. It registers the window class
// "SCCVIEWER" that the document viewer host (CDocViewer) looks for, and answers the host's three
// messages inside the host's window: show a file, close it, give the status text.
//
// What it shows, told by the file's content (record pages save binary fields as ".tmp" files):
// PDF through QtPdf, rich text through the editor's own reader, HTML through the web engine,
// images and plain text in simple read-only views. Any other file goes to the desktop's program
// for its type and is not shown here.
#pragma once

#include "app/panes/cdocviewer.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QPdfDocument;
class QStackedWidget;

class CViewerControl : public QWidget {
    Q_OBJECT

public:
    // What the viewer makes of a file.
    enum class FileKind { Unreadable, Pdf, RichText, Html, Image, PlainText, Other };

    explicit CViewerControl(QWidget* host);
    ~CViewerControl() override;

    // The file's kind, from its first bytes (the name's extension only tells HTML from text).
    static FileKind KindOf(const QString& path);

    // Shows the file; true when it is shown here. A file of another kind is handed to the
    // desktop's program and false returned; so is a file that cannot be read or parsed.
    bool ShowFile(const QString& path);
    // Forgets the shown file and shows an empty view.
    void CloseFile();
    // "name — type, n pages" for the shown file; empty when none is shown.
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
    void Show(QWidget* view, FileKind kind, int pages);

    QStackedWidget* m_pStack = nullptr;  // child views; the empty page is index 0
    QPdfDocument* m_pPdf = nullptr;      // owned; loaded while a PDF is shown
    QString m_strPath;                   // the shown file; empty when none
    FileKind m_kind = FileKind::Unreadable;
    int m_nPages = 0;
};

// Registers the viewer control's window class, as the viewer library does when it loads.
// Document panes created afterwards get a viewer window.
void RegisterDocumentViewer();
