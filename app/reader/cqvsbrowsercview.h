// The main view: hosts the pane control over its whole area, restores the saved colour theme and
// tree-pane state, routes the menu, toolbar and accelerator commands and answers their states.
#pragma once

#include "app/control/cquorvanectrl.h"
#include "app/control/ctreeprinter.h"
#include "platform/types.h"

#include <QWidget>

#include <memory>

class CQvsBrowserDoc;
class CMainFrame;
class QPainter;
class QPrinter;

// A command's state as menus and buttons show it.
struct CommandUiState {
    bool handled = false;  // false: no handler, the item is shown disabled
    bool enabled = false;
    bool checked = false;
};

class CQvsBrowserCView : public QWidget, public CTreePrinter {
    Q_OBJECT

public:
    CQvsBrowserCView(CMainFrame* frame, CQvsBrowserDoc* document);
    ~CQvsBrowserCView() override;

    CQuorvaneCtrl& Control() { return m_ctrl; }
    CQvsBrowserDoc* GetDocument() const { return m_pDocument; }

    // CQuorvaneCtrl::ExecuteCommand of the id.
    BOOL ForwardCommand(UINT id);
    // First start of the control; TRUE when it already existed, else the creation's result.
    BOOL InitControl();
    void ResizeControl();
    // The framework's first update: the title, then InitControl.
    void OnInitialUpdate();

    // Runs a command of the view's map; false when the view has no handler for the id.
    bool OnCommand(UINT id);
    // The state of a command of the view's map (handled false when the view has none).
    CommandUiState OnUpdateCommand(UINT id);
    // Only while the control has no window: the view in the window colour.
    void OnDraw(QPainter* dc);
    // Command 700: closes the editable document, else leaves full-screen mode.
    void OnEscape();

    // The command of a key reaching the view: 0 for default processing, kDropKey when the key is
    // dropped (a mouse button is down and the key is no edit key).
    static constexpr UINT kDropKey = 0xFFFFFFFF;
    static UINT KeyCommand(int key, Qt::KeyboardModifiers modifiers, bool mouseDown);

    // The theme command of a saved "Color Name": 561 unless the name is one of the 22 exactly.
    static UINT ThemeCommandOfName(const QString& name);

    // The tree pane that printing reads; set on the first update.
    QWidget* m_pPrintTree = nullptr;

    // ---- popups: printing the tree pane ----
    // One print job: its printer, its pages and the drawing area of the page being printed.
    struct CPrintInfo {
        QPrinter* m_pPrinter = nullptr;  // the job's printer, not owned; NULL: none set up
        BOOL m_bPreview = 0;             // the job draws a print preview
        BOOL m_bDirect = 0;              // no print dialog before the job
        UINT m_nCurPage = 1;             // page being printed, from 1
        UINT m_nMinPage = 1;
        UINT m_nMaxPage = 0;             // highest page: the page count
        RECT m_rectDraw{};               // drawing area of the page, in printer units
    };
    // Counts the pages of the tree on the job's printer (m_nMaxPage), then shows the print
    // dialog unless the job is direct or a preview; FALSE without a printer or when cancelled.
    BOOL OnPreparePrinting(CPrintInfo* info);
    void OnBeginPrinting(QPainter* dc, CPrintInfo* info);
    void OnPrepareDC(QPainter* dc, CPrintInfo* info);
    // Prints page m_nCurPage: its tree lines and the footer.
    void OnPrint(QPainter* dc, CPrintInfo* info);
    void OnEndPrinting(QPainter* dc, CPrintInfo* info);
    // Runs a whole job on info's printer: page count, then each page of the chosen range. TRUE
    // when the job ran (also with no page to print), FALSE when it could not start.
    BOOL RunPrintJob(CPrintInfo* info);
    // The application's default printer; NULL when none is set up.
    static std::unique_ptr<QPrinter> CreatePrinterDC();
    // Print (443, ID_FILE_PRINT) on the default printer through the print dialog, and print
    // preview (444).
    void OnFilePrint();
    void OnFilePrintPreview();
    // Lines of tree items a page holds with the line height (at least 1).
    static int LinesPerPage(const RECT& area, int lineHeight);
    // ---- end popups ----

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CMainFrame* m_pFrame;
    CQvsBrowserDoc* m_pDocument;
    CQuorvaneCtrl m_ctrl;
};
