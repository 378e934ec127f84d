/*
 * Routes the menu-item elements of CThemedMenu widgets to the menu's own MeasureItem and DrawItem.
 * It fills MEASUREITEMSTRUCT and DRAWITEMSTRUCT records from the ThemedMenuItem record attached to
 * an action, and hands every other element and every other widget to QProxyStyle. Sizing reads the
 * record of the menu's m_pOptionAction. Painting reads the action under the item rectangle's
 * centre, then draws a submenu arrow over the owner's drawing when that action has a menu. One
 * instance is shared through Shared() and held in a guarded pointer.
 */
#include "app/reader/themedmenu_style.h"

#include "app/reader/cthemedmenu.h"
#include "app/reader/themedmenu_colors.h"
#include "app/reader/themedmenu_live.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>

namespace {

// A QPointer drops to null when the style is destroyed, for example with its parent the
// application object, so Shared() then builds a fresh one instead of returning a dangling pointer.
QPointer<CThemedMenuStyle> g_sharedStyle;

// The checked-state bitmap of a radio item: the framework gives radio items one.
const QImage* RadioCheckBitmap()
{
    // One static image serves every call, so the pointer placed in DRAWITEMSTRUCT stays valid
    // after drawControl returns.
    static const QImage bullet(8, 8, QImage::Format_Mono);
    return &bullet;
}

// A null action, an action outside any group, or one in a non-exclusive group all count as not
// radio.
bool IsRadio(const QAction* action)
{
    return action && action->actionGroup() && action->actionGroup()->isExclusive();
}

}  // namespace

// The menu system draws the arrow of a popup item after the owner has drawn the item: white on
// the theme colours, in the classic text colours when the classic look was drawn last.
void CThemedMenuStyle::DrawSubmenuArrow(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                                        const DRAWITEMSTRUCT& draw) const
{
    const QPaintDevice* device = painter->device();
    // Depths of 8 bits or less count as the classic look too, so palette-limited devices get the
    // system text colours instead of white.
    const bool classicLast = CThemedMenu::IsXpVisualStyle() || (device && device->depth() <= 8);
    COLORREF ink = RGB(255, 255, 255);
    if (classicLast)
        ink = menucolors::SysColor((draw.itemState & ODS_SELECTED) ? menucolors::COLOR_HIGHLIGHTTEXT
                                                                   : menucolors::COLOR_WINDOWTEXT);
    QStyleOption arrow(*option);
    const QRect& r = option->rect;
    // The arrow box is 9 pixels wide and ends 5 pixels inside the right edge: for an item rect at
    // x 0 and width 200, right() is 199 and the box spans 186 to 194.
    arrow.rect = QRect(r.right() - 13, r.top(), 9, r.height());
    // The state is reset to enabled alone, so the arrow is neither greyed nor highlighted by the
    // underlying style; its colour comes only from the ink set below.
    arrow.state = State_Enabled;
    // The ink goes into all three text roles, so the arrow takes that colour whichever of them the
    // underlying style reads.
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        arrow.palette.setColor(role, menucolors::ToQ(ink));
    // Going through proxy() lets any style layered over this one draw the arrow primitive.
    proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
}

CThemedMenuStyle* CThemedMenuStyle::Shared()
{
    if (!g_sharedStyle) {
        g_sharedStyle = new CThemedMenuStyle();
        // Parenting to the application object ties the style's lifetime to the application.
        g_sharedStyle->setParent(QCoreApplication::instance());
    }
    return g_sharedStyle;
}

QSize CThemedMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget) const
{
    auto* menu = qobject_cast<const CThemedMenu*>(widget);
    if (type == CT_MenuItem && menu) {
        // Without a record for that action the item falls through to the base style's size.
        if (ThemedMenuItem* record = menulive::ItemData(menu->m_pOptionAction)) {
            MEASUREITEMSTRUCT measure;
            measure.itemID = UINT(record->m_nID);
            measure.itemData = record;
            const_cast<CThemedMenu*>(menu)->MeasureItem(&measure);
            // Qt leaves out items of no width; the menu stretches every item to its widest anyway.
            return QSize(std::max<int>(int(measure.itemWidth), 1), int(measure.itemHeight));
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CThemedMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    auto* menu = qobject_cast<const CThemedMenu*>(widget);
    if (element == CE_MenuItem && menu) {
        // The action is looked up by position because the option carries no action.
        const QAction* action = menu->actionAt(option->rect.center());
        // When nothing lies under the rectangle's centre, the action in m_pOptionAction stands in.
        if (!action)
            action = menu->m_pOptionAction;
        if (ThemedMenuItem* record = menulive::ItemData(action)) {
            DRAWITEMSTRUCT draw;
            draw.itemID = UINT(record->m_nID);
            if (option->state & State_Selected)
                draw.itemState |= ODS_SELECTED;
            if (!(option->state & State_Enabled))
                draw.itemState |= ODS_GRAYED;
            if (action->isChecked())
                draw.itemState |= ODS_CHECKED;
            draw.hwndItem = const_cast<CThemedMenu*>(menu);
            draw.hDC = painter;
            const QRect& r = option->rect;
            // RECT right and bottom are exclusive: x 10 and width 200 give right 210, while
            // QRect::right() would give 209.
            draw.rcItem = RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
            draw.itemData = record;
            // A radio item gets a non-null checked bitmap; any other item gets nullptr.
            draw.hbmpChecked = IsRadio(action) ? RadioCheckBitmap() : nullptr;
            // DrawItem may change the pen, brush, font or clip; save and restore keep those
            // changes out of the arrow drawing and out of Qt's later painting.
            painter->save();
            const_cast<CThemedMenu*>(menu)->DrawItem(&draw);
            painter->restore();
            // The arrow is drawn after restore(), on the painter's state as it was before
            // DrawItem.
            if (action->menu())
                DrawSubmenuArrow(option, painter, widget, draw);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int CThemedMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (qobject_cast<const CThemedMenu*>(widget)) {
        switch (metric) {
        // Zero margins make item rectangles reach the menu's inner edge, so the owner drawing
        // covers the whole width.
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return 0;
        // A 2-pixel frame around the panel, whatever the base style would use.
        case PM_MenuPanelWidth:
            return 2;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int CThemedMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    // Disabled items take the highlight like any other; the drawing decides how they look.
    if (hint == SH_Menu_AllowActiveAndDisabled && qobject_cast<const CThemedMenu*>(widget))
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
