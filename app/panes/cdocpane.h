// CDocPane: the document pane of the control. One child window that shows, by its mode word, the
// rich-text editor (with its ruler and formatting toolbar), an HTML view, the record list, the
// document viewer or a further mode window. It is the last stop of command execution: the ids the
// control does not handle itself come here, and so do their states. It can float in the
// control's rollup window.
#pragma once

#include "app/panes/cdocviewer.h"
#include "app/panes/cdoctoolbar.h"
#include "app/panes/chtmlpane.h"
#include "app/panes/crecordview2.h"
#include "platform/notify.h"
#include "platform/types.h"
#include "platform/winmsg.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class CQuorvaneCtrl;
class QTextEdit;

// Mode words of the pane. Exactly one of the values IsValidPaneMode accepts is held at a time.
enum : DWORD {
    DocModeEditor = 0x1,              // the editor; 0x2 is the editor as well
    DocModeEditorMask = 0x3,
    DocModeWindowMask = 0x70,         // 0x10, 0x20, 0x40: the mode window
    DocModeHtml = 0xF03000,           // the HTML view (any bit of it)
    DocModeHtmlAltMask = 0x6000000,   // 0x2000000, 0x4000000: the HTML view as well
    DocModeRecordList = 0x1000000,
    DocModeViewer = 0x80000000,
};

// 1 when mode is one of the values the pane's mode word may hold, else 0.
BOOL IsValidPaneMode(DWORD mode);

// Notification codes of the editor to the pane, numbered as the system numbers them.
enum : UINT { EN_MSGFILTER = 0x0700, EN_SELCHANGE = 0x0702, EN_DROPFILES = 0x0703 };
// Mouse messages the editor passes through EN_MSGFILTER.
enum : UINT { WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_LBUTTONDBLCLK = 0x0203 };

// An editor message offered to the pane before the editor handles it; the pane's result 1
// swallows it.
struct MSGFILTER {
    platform::NMHDR nmhdr;
    UINT msg = 0;
    platform::WPARAM wParam = 0;
    platform::LPARAM lParam = 0;
};

class CDocPane : public QWidget {
    Q_OBJECT

public:
    CDocPane();
    ~CDocPane() override;

    // ---- The window ----

    // Gives the pane its window as a child of parent with the control id and runs OnCreate;
    // FALSE when the window exists already or OnCreate refused (-1).
    BOOL Create(QWidget* parent, UINT id);
    // Tears the window down (OnDestroy runs); the object stays. FALSE without a window.
    BOOL DestroyWindow();
    bool HasWindow() const { return m_bHasWindow; }
    // The pane's window, NULL while it has none.
    QWidget* GetSafeHwnd() { return m_bHasWindow ? this : nullptr; }

    // Makes the rich-text editor (and its formatting toolbar) inside the pane's window; TRUE when
    // the pane has an editor afterwards, FALSE without a window.
    BOOL CreateEditor();
    // Makes the record list (id 251) inside the pane's window; TRUE when it exists afterwards.
    BOOL CreateRecordList();

    // ---- Commands ----

    // 1 when the command was handled, 0 when not. Without an editor every id is handled with no
    // effect.
    BOOL ExecutePaneCommand(UINT id);
    // State flags of a command: bit 0 disabled, bit 3 checked.
    UINT GetPaneCommandState(UINT id);
    // The control's state of the id as a toolbar button state (0x40000 enabled; 0x60000 added
    // for 503 while the pane is editable); 0 without an owner.
    UINT GetToolbarButtonState(UINT id);
    // The editor's modified flag in editor mode, else 0; saved edits of opened objects are taken
    // into the document first.
    BOOL IsDocumentModified() const;
    // Commands 495 and 496 (the table's 495/496 row); their results.
    BOOL ExecuteToggleCommand(UINT id);
    // 8 for 495 while its flag is set, else 0.
    UINT GetToggleState(UINT id) const;

    // ---- Modes and children ----

    // Switches to mode unless the pane holds an HTML view; always remembers the request. TRUE
    // when the mode word changed.
    BOOL RequestMode(DWORD mode);
    // Replaces the mode word (re-laying the children out where the kind of view changes); the
    // mode word afterwards. Invalid and equal modes change nothing.
    DWORD SetMode(DWORD mode);
    DWORD GetMode() const { return m_dwMode; }
    // The window shown in the current mode; NULL when none.
    QWidget* GetActiveChildWnd() const;
    // Gives the focus to the window; 1, or 0 for NULL.
    BOOL SetFocusToChild(QWidget* window);
    BOOL HasHtmlView() const { return m_hHtmlView != nullptr; }
    // Commands 500 and 490: switch between the HTML record page and the viewer or record list;
    // nothing without an HTML view.
    void ToggleHtmlAndViewer();
    void ToggleHtmlAndRecordView();
    QWidget* GetViewerWnd() const { return m_viewer.GetSafeHwnd(); }
    // Destroys the viewer's window; 1 when there was one, else 0.
    BOOL CloseViewer();
    // True while the mode is a viewer mode and the viewer's window exists.
    bool IsViewerActive() const;
    bool IsEditorMode() const { return (m_dwMode & DocModeEditorMask) != 0; }
    bool IsHtmlMode() const { return (m_dwMode & (DocModeHtml | DocModeHtmlAltMask)) != 0; }
    bool IsWindowMode() const { return (m_dwMode & DocModeWindowMask) != 0; }
    bool IsRecordListMode() const { return (m_dwMode & DocModeRecordList) != 0; }
    // Places the children in the client area for the current mode; nothing without an owner.
    void LayoutChildren(BOOL newMode);

    // ---- Colours, printing, texts ----

    // Gives the control's pane colour to the editor's and the record list's backgrounds.
    void ApplyBackgroundColor();
    // Runs the print preview of the editor's text; its result (443 asks to print), 0 when no
    // printer has been chosen yet.
    int RunPrintPreview();
    // Keeps a copy of text (NULL or empty forgets it).
    void SetCachedText(const char16_t* text);
    const char16_t* CachedText() const { return m_pszCachedText; }
    // Refresh the formatting toolbar's effect buttons and the alignment buttons from the
    // selection; nothing without an editor.
    void UpdateFormatBar();
    void UpdateAlignmentButtons();
    // Alignment button states worked out by the last UpdateAlignmentButtons (left, centre, right).
    const UINT* AlignmentButtonStates() const { return m_anAlignStates; }
    // Tears the editor down: the editor window, its data block and the toolbar window.
    void DestroyEditor();
    // The pane's data exchange: it holds no dialog data, so there is nothing to exchange.
    void NoOpHandler() {}

    // ---- Message handlers ----

    int OnCreate();
    void OnDestroy();
    void OnSize();
    void OnPaint();
    void OnSetFocus();
    // WM_COMMAND from the pane's children (the sender in lParam, 0 for menus); always 1.
    BOOL OnCommand(platform::WPARAM wParam, platform::LPARAM lParam);
    // WM_NOTIFY from the pane's children and toolbars; *result is set to 0 first. 1.
    BOOL OnNotify(platform::WPARAM id, platform::NMHDR* header, platform::LRESULT* result);

    // ---- Members (read and written by the control, the table pane and the editor) ----

    CHtmlPane m_htmlPane;                  // host of the HTML view's browser
    QPointer<QWidget> m_hHtmlView;         // the HTML view; NULL in the reader
    BOOL m_bHtmlShown = 0;                 // command 490/500: the HTML record page is shown
    BOOL m_bViewerChosen = 0;              // command 500: the viewer is the chosen alternative
    QPointer<QTextEdit> m_hRichEdit;       // the editor; NULL = no editor
    QPointer<QWidget> m_hFormatBar;        // the formatting toolbar's window
    CDocToolBar m_wndFormatBar;            // the formatting toolbar object
    QPointer<QWidget> m_hRecordList;       // window of the record list (m_recordView) or NULL
    CRecordView2 m_recordView;             // the record list object
    QPointer<QWidget> m_hRuler;            // the editor's ruler window or NULL
    BOOL m_bLiveSizeTips = 0;              // command 471: re-show the size tooltip after a step
    BOOL m_bOption472 = 0;                 // command 472: a checkable flag without effect
    RECT m_rcBorderStrip{};                // left 8 pixels painted in the control's colour
    RECT m_rcSpare{};
    RECT m_rcSavedSplitter{};              // the control's row splitter saved while maximised,
                                           // hidden or floating
    QString m_strText1, m_strText2, m_strText3, m_strText4, m_strText5;
    int m_nBusy = 0;                       // raised around operations that must not refresh
    int m_nPendingRow = -1;                // rows of the table pane's record sync; -1 = none
    int m_nLastRow = -1;
    int m_nShownRow = -1;
    BOOL m_bEditable = 0;                  // the editor's content may be changed
    DWORD m_nRequestedMode = 0;            // last mode asked for through RequestMode
    DWORD m_dwReserved = 0;
    int m_hFile = -1;                      // file descriptor of the pane, -1 = none
    void* m_pEditorData = nullptr;         // the editor's per-document block (locked global
                                           // memory); freed with the pane
    DWORD m_dwMode = DocModeEditor;        // mode word
    QPointer<QWidget> m_hModeWnd;          // window of the modes 0x10, 0x20, 0x40
    CDocViewer m_viewer;                   // the document viewer host
    DWORD m_dwViewerModes = DocModeViewer; // mask of the viewer modes
    BOOL m_bToggle495 = 0;                 // flag of command 495
    QString m_strOpening;
    char16_t* m_pszCachedText = nullptr;   // common-heap copy, see SetCachedText
    CQuorvaneCtrl* m_pOwner = nullptr;     // the control; set by its pane layout

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Commands of the editor; the command's result.
    BOOL ExecuteEditorCommand(UINT id);
    void OpenDocument();
    void SaveDocument();
    // Re-shows the formatting toolbar's tooltip at the cursor after a size step.
    void RefreshSizeTooltip();
    // The tooltip or status prompt text of id into the control's text buffer.
    void LoadPromptText(UINT id, bool prompt);
    // The table pane writes its record page for the HTML view.
    void RenderRecordPage();
    // Offers the editor's mouse and drop events to OnNotify, as the editor's message filter.
    bool OnEditorEvent(QEvent* e);
    // Places the formatting toolbar, the ruler and the editor in the client area; shown in
    // editor mode only.
    void PlaceEditor();
    void PrintEditor();
    void PrinterSetup();
    void PageSetup();

    bool m_bHasWindow = false;
    UINT m_anAlignStates[3] = {};
};
