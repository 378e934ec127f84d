// The main view: hosts the pane control over its whole area, restores the saved colour theme and
// tree-pane state, routes the menu, toolbar and accelerator commands and answers their states.
#pragma once

#include "app/control/cquorvanectrl.h"
#include "platform/types.h"

#include <QWidget>

class CQvsBrowserDoc;
class CMainFrame;
class QPainter;

// A command's state as menus and buttons show it.
struct CommandUiState {
    bool handled = false;  // false: no handler, the item is shown disabled
    bool enabled = false;
    bool checked = false;
};

class CQvsBrowserCView : public QWidget {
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
