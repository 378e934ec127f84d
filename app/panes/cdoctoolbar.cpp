/*
 * Builds the formatting toolbar's buttons and gets their tooltips and prompts from the parent
 * CDocPane. Each button stores its command id as action data. A click calls the pane's OnCommand
 * with the id in the low word. Hovering a button, or a tooltip event, sends the pane a
 * QVSN_SHOWPROMPT or TTN_NEEDTEXTW notification through OnNotify, and the text the pane answers is
 * read at once.
 */
#include "app/panes/cdoctoolbar.h"

#include "app/panes/cdocpane.h"
#include "platform/qtstring.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>

QAction* CDocToolBar::AddCommandButton(UINT id, const QString& label)
{
    QAction* action = addAction(label);
    const QIcon icon = ButtonIcon(id);
    if (!icon.isNull())
        action->setIcon(icon);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] {
        if (auto* pane = qobject_cast<CDocPane*>(parentWidget()))
            pane->OnCommand(platform::makeWParam(id, 0), 0);
    });
    connect(action, &QAction::hovered, this,
            [this, id] { AskOwner(QVSN_SHOWPROMPT, id); });
    return action;
}

UINT CDocToolBar::CommandAt(const QPoint& point) const
{
    QAction* action = actionAt(point);
    // Actions added without AddCommandButton carry no data, and an empty QVariant converts to 0,
    // so they count as no button.
    return action ? action->data().toUInt() : 0;
}

QString CDocToolBar::AskOwner(UINT code, UINT id)
{
    auto* pane = qobject_cast<CDocPane*>(parentWidget());
    // Id 0, meaning no button, never reaches the pane.
    if (!pane || id == 0)
        return QString();
    TOOLTIPTEXTW tip{};
    tip.hdr = platform::NMHDR{this, id, code};
    platform::LRESULT result = 0;
    pane->OnNotify(id, &tip.hdr, &result);
    return platform::toQString(tip.lpszText);
}

bool CDocToolBar::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = AskOwner(platform::TTN_NEEDTEXTW, CommandAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Every tooltip event is consumed here, so the base toolbar never shows a tooltip of its
        // own.
        return true;
    }
    return CGUI_ToolBar::event(e);
}
