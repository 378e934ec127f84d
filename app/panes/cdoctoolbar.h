// CDocToolBar: the document pane's formatting toolbar. Its buttons raise their command ids
// through the pane; tooltips and status prompts are asked of the pane as TTN_NEEDTEXTW and
// QVSN_SHOWPROMPT notifications. Button states reach it only through SetButtonState, which keeps
// nothing: the buttons show no pressed state.
#pragma once

#include "app/reader/cgui_toolbar.h"
#include "platform/notify.h"
#include "platform/types.h"

class QAction;

// The record of a tooltip or prompt request: the header, and the text the answer points to.
struct TOOLTIPTEXTW {
    platform::NMHDR hdr;               // hdr.idFrom is the command id of the button
    const char16_t* lpszText = nullptr;  // set by the answer; valid until the next request
};

class CDocToolBar : public CGUI_ToolBar {
    Q_OBJECT

public:
    explicit CDocToolBar(QWidget* parent = nullptr) : CGUI_ToolBar(parent) {}
    ~CDocToolBar() override = default;

    // Adds the button of a command; its clicks go to the owner window as WM_COMMAND with the id.
    QAction* AddCommandButton(UINT id, const QString& label);
    // The command id of the button at a point of the toolbar; 0 when none is there.
    UINT CommandAt(const QPoint& point) const;
    // Accepts a button's state for a command id and does nothing with it.
    void SetButtonState(UINT, UINT) {}

protected:
    bool event(QEvent* e) override;

private:
    // Sends the owner window a notification of code about button id; the text it answers, or an
    // empty text when it answers none.
    QString AskOwner(UINT code, UINT id);
};
