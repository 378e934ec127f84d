// The control's context menus (tree, search hits, table columns), the tree-level popup that shows
// the path of the selected tree node as a small tree, the popups' owner-draw and menu handlers,
// and the brackets around printing the tree pane.
#include "app/control/cquorvanectrl.h"

#include "app/control/cbrowserworkspace.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
#include "db/qvs_db.h"
#include "platform/qtstring.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// Tree-level item ids are kTreeLevelBase plus the depth, so depth 1 is id 301; OnDrawItem and
// ChooseTreeLevel subtract it back.
constexpr UINT kTreeLevelBase = 300;
// Label buffer size in characters; the array holds one more for the terminator.
constexpr int kTreeLevelLabelMax = 500;
constexpr int kLevelsPerImageCycle = 12;
// Name of the dynamic property on each tree-level action that holds the selected node's pointer.
constexpr char kItemDataProperty[] = "qvItemData";

// The item data of an owner-drawn item of the tree-level popup: the selected tree item.
void* itemDataOf(const QAction* action)
{
    // A null action, or an action without the property, gives nullptr.
    return action ? action->property(kItemDataProperty).value<void*>() : nullptr;
}

// Hands the measuring and painting of the tree-level popup's items to the control, as the
// owner of an owner-drawn menu is asked to measure and draw its items.
class TreeLevelMenuStyle : public QProxyStyle {
public:
    // QPointer members become null if the owner or menu is destroyed, and the style then falls
    // back to the base style.
    TreeLevelMenuStyle(CQuorvaneCtrl* owner, QMenu* menu) : m_owner(owner), m_menu(menu) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        // Only item sizes of this menu come from the owner; the size is whatever OnMeasureItem
        // leaves in itemWidth and itemHeight.
        if (type != CT_MenuItem || widget != m_menu || !m_owner)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const QAction* action = actionFor(option);
        CQuorvaneCtrl::MeasureItemInfo info;
        info.itemId = CThemedMenu::ItemCommandId(action);
        info.itemData = itemDataOf(action);
        m_owner->OnMeasureItem(0, &info);
        return QSize(int(info.itemWidth), int(info.itemHeight));
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element != CE_MenuItem || widget != m_menu || !m_owner) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The action is found from the centre of the item's rect, then drawn as a whole item with
        // only the selected state passed on.
        const QAction* action = m_menu->actionAt(option->rect.center());
        CQuorvaneCtrl::DrawItemInfo info;
        info.itemId = CThemedMenu::ItemCommandId(action);
        info.itemAction = CQuorvaneCtrl::ODA_DRAWENTIRE;
        info.itemState = (option->state & State_Selected) ? ODS_SELECTED : 0;
        info.dc = painter;
        const QRect r = option->rect;
        // QRect right() and bottom() are inclusive, so adding 1 gives the exclusive edges of a
        // RECT.
        info.rcItem = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        info.itemData = itemDataOf(action);
        m_owner->OnDrawItem(0, &info);
    }

private:
    // The action an option was made for: items are told apart by their texts (the ids), and all
    // items of one popup measure alike.
    const QAction* actionFor(const QStyleOption* option) const
    {
        // When the option is not a menu item or no text matches, the first action is used. Every
        // action carries the same node, so they measure the same.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const QList<QAction*> actions = m_menu->actions();
        for (const QAction* a : actions) {
            if (item && a->text() == item->text)
                return a;
        }
        return actions.isEmpty() ? nullptr : actions.first();
    }

    QPointer<CQuorvaneCtrl> m_owner;
    QPointer<QMenu> m_menu;
};

CTablePane* tablePaneOf(QWidget* window)
{
    return qobject_cast<CTablePane*>(window);
}

bool isBinaryType(int sqlType)
{
    return sqlType == -2 || sqlType == -3 || sqlType == -4;  // SQL_BINARY, VARBINARY, LONGVARBINARY
}

}  // namespace

// ---- Themed popups ----------------------------------------------------------------------------

BOOL CQuorvaneCtrl::FillTreePopup(CThemedMenu* menu)
{
    if (!menu)
        return FALSE;
    const BOOL viewOpen = m_pWorkspace && m_pWorkspace->HasOpenView();
    HTREEITEM node = m_wndTree ? m_wndTree->GetCurrentNode() : nullptr;
    // Item 416 and a separator are added only when no view is open, command 416 lacks state bit 1,
    // and the current node has no parent. Item 476 is always added.
    if (!viewOpen && !(GetCommandState(416) & 1) && node && !m_wndTree->GetParentNode(node)) {
        menu->AppendMenu(MF_STRING, 416, GetMenuItemText(416), -1);
        menu->AppendMenu(MF_SEPARATOR, 0, QString(), -1);
    }
    menu->AppendMenu(MF_STRING, 476, QStringLiteral("View &Large Icons"), -1);
    return TRUE;
}

BOOL CQuorvaneCtrl::FillSearchPopup(CThemedMenu* menu)
{
    if (!menu)
        return FALSE;
    // Three fixed commands, each labelled by GetMenuItemText.
    for (UINT id : {515u, 516u, 517u})
        menu->AppendMenu(MF_STRING, id, GetMenuItemText(id), -1);
    return TRUE;
}

BOOL CQuorvaneCtrl::BuildPopupMenu(int kind)
{
    // The previous menu is destroyed first. m_bPopupActive is set before filling, so the menu
    // handlers treat this as the themed popup. Any kind other than tree or search leaves the menu
    // empty and returns FALSE.
    m_popupMenu.DestroyMenu();
    if (!m_popupMenu.CreatePopupMenu())
        return FALSE;
    m_bPopupActive = TRUE;
    if (kind == PopupTree)
        FillTreePopup(&m_popupMenu);
    else if (kind == PopupSearchHits)
        FillSearchPopup(&m_popupMenu);
    return m_popupMenu.actions().isEmpty() ? FALSE : TRUE;
}

void CQuorvaneCtrl::EndThemedPopup()
{
    // Clears m_bPopupActive together with the menu, so the owner-draw handlers work again for the
    // tree-level popup.
    m_popupMenu.DestroyMenu();
    m_bPopupActive = FALSE;
}

void CQuorvaneCtrl::ShowPopupMenu(int kind, UINT)
{
    // Both style flags are set on every call. The tree-level and column kinds return early through
    // their own menus.
    m_bPopupActive = FALSE;
    CThemedMenu::s_bXpStyleThemed = 1;
    CThemedMenu::s_bXpStyleClassic = 1;
    if (kind == PopupTreeLevels) {
        ShowTreeLevelMenu(-1, -1, 0);
        return;
    }
    if (kind == PopupTableColumns) {
        ShowColumnMenu();
        return;
    }
    UINT chosen = 0;
    if (BuildPopupMenu(kind)) {
        // The connections last only for this popup and are disconnected afterwards, so repeated
        // calls do not stack handlers.
        const QMetaObject::Connection init = connect(&m_popupMenu, &QMenu::aboutToShow, this,
            [this] { OnInitMenuPopup(&m_popupMenu, 0, FALSE); });
        const QMetaObject::Connection hover = connect(&m_popupMenu, &QMenu::hovered, this,
            [this](QAction* a) { OnMenuSelect(CThemedMenu::ItemCommandId(a), MF_OWNERDRAW, &m_popupMenu); });
        const QPoint at = QCursor::pos();
        chosen = m_popupMenu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x(), at.y(), this);
        disconnect(init);
        disconnect(hover);
        // Flags 0xFFFF make OnMenuSelect show empty status text.
        OnMenuSelect(0, 0xFFFF, nullptr);
    }
    // The menu is torn down even when building failed, and before the chosen command runs.
    EndThemedPopup();
    // The chosen item reaches the control as its menu command once the popup is gone.
    if (chosen)
        OnCommand(platform::makeWParam(chosen, 0), 0);
}

// ---- The table-columns popup ------------------------------------------------------------------

int CQuorvaneCtrl::BuildColumnMenu()
{
    CTablePane* pane = tablePaneOf(m_wndTablePane);
    const int count = pane ? pane->GetListColumnCount() : 0;
    if (count < 1)
        return 0;
    m_popupMenu.DestroyMenu();
    if (!m_popupMenu.CreatePopupMenu())
        return 0;
    m_bPopupActive = TRUE;
    // m_bMenuFont stays set while the column menu is open and is cleared in ShowColumnMenu.
    theApp.m_bMenuFont = 1;
    const int chosen = pane->GetSelectedColumn();
    // Columns are 1-based and each item's id is its column number, so the returned id is the
    // column. The selected column is checked.
    for (int column = 1; column <= count; ++column) {
        QString name;
        pane->GetColumnName(column, name);
        m_popupMenu.AppendMenu(column == chosen ? MF_CHECKED : MF_STRING, UINT(column), name, -1);
        // Index column - 1 matches because the menu was just recreated empty.
        if (QAction* item = m_popupMenu.actions().value(column - 1)) {
            item->setCheckable(true);
            item->setChecked(column == chosen);
        }
    }
    return count;
}

BOOL CQuorvaneCtrl::ChooseColumn(int column)
{
    CTablePane* pane = tablePaneOf(m_wndTablePane);
    // Rejects a missing pane, a column below 1 and binary-typed columns.
    if (!pane || column < 1 || isBinaryType(pane->GetColumnType(column)))
        return FALSE;
    pane->SetSelectedColumn(column);
    return TRUE;
}

void CQuorvaneCtrl::ShowColumnMenu()
{
    CTablePane* pane = tablePaneOf(m_wndTablePane);
    // Needs a table pane with at least one column and a richEditWindow in the document pane's
    // facts.
    if (!pane || pane->GetListColumnCount() < 1 || !GetDocPaneFacts().richEditWindow)
        return;
    const QPoint at = QCursor::pos();
    UINT chosen = 0;
    if (BuildColumnMenu() > 0) {
        const QMetaObject::Connection init = connect(&m_popupMenu, &QMenu::aboutToShow, this,
            [this] { OnInitMenuPopup(&m_popupMenu, 0, FALSE); });
        chosen = m_popupMenu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x(), at.y(), this);
        disconnect(init);
    }
    theApp.m_bMenuFont = 0;
    EndThemedPopup();
    if (chosen)
        ChooseColumn(int(chosen));
}

// ---- The tree-level popup ---------------------------------------------------------------------

BOOL CQuorvaneCtrl::BuildTreeLevelMenu(QMenu* menu, HTREEITEM node)
{
    if (!menu || !node || !m_wndTree)
        return FALSE;
    // One item per depth from 1 to the node's level, each carrying the same node, so every row
    // draws part of that node's path.
    const int level = m_wndTree->GetItemLevel(node);
    if (level < 1)
        return FALSE;
    menu->clear();
    for (int depth = 1; depth <= level; ++depth) {
        const UINT id = kTreeLevelBase + UINT(depth);
        // The text only tells the items apart; the control draws them.
        QAction* action = menu->addAction(QString::number(id));
        action->setData(id);
        action->setProperty(kItemDataProperty, QVariant::fromValue<void*>(node));
    }
    return TRUE;
}

POINT CQuorvaneCtrl::PlaceTreeLevelMenu(int x, int y, int itemHeight, int level, int imageHeight,
                                        int screenHeight)
{
    // The menu's height is (imageHeight + 4) * level. If it would pass the screen's bottom, it is
    // raised by that height plus itemHeight, which becomes 22 when less than 1. For y 900, level
    // 5, image 16 and screen 960: 1000 > 960, so y = 900 - 122 = 778.
    if (itemHeight < 1)
        itemHeight = 22;
    const int height = (imageHeight + 4) * level;
    if (y + height > screenHeight)
        y -= height + itemHeight;
    return POINT{x, y};
}

BOOL CQuorvaneCtrl::ChooseTreeLevel(HTREEITEM node, UINT id)
{
    if (!node || !m_wndTree)
        return FALSE;
    const int level = m_wndTree->GetItemLevel(node);
    const int chosen = int(id) - int(kTreeLevelBase);
    // Ids outside 301 to 300 + level, including a dismissed menu, are rejected here.
    if (chosen < 1 || chosen > level)
        return FALSE;
    HTREEITEM target = m_wndTree->GetLevelParent(chosen, level, node);
    if (!target)
        return FALSE;
    m_wndTree->EnsureNodeVisible(target);
    // The node is selected only when it differs; the record sync and focus happen in both cases.
    if (target != node)
        m_wndTree->SelectNode(target, TVGN_CARET);
    SyncRecordWithTree();
    m_wndTree->setFocus();
    return TRUE;
}

BOOL CQuorvaneCtrl::ShowTreeLevelMenu(int x, int y, int itemHeight)
{
    HTREEITEM node = m_wndTree ? m_wndTree->GetCurrentNode() : nullptr;
    if (!node)
        return FALSE;
    const int level = m_wndTree->GetItemLevel(node);
    if (level < 1)
        return FALSE;
    QMenu menu(this);
    if (!BuildTreeLevelMenu(&menu, node))
        return FALSE;
    // Goes before the menu; the menu lets go of a style that is destroyed.
    TreeLevelMenuStyle style(this, &menu);
    menu.setStyle(&style);

    QPoint at = QCursor::pos();
    // The -1, -1 passed by ShowPopupMenu keeps the cursor position; other coordinates go through
    // PlaceTreeLevelMenu.
    if (x >= 0 || y >= 0) {
        const QScreen* screen = this->screen();
        const int screenHeight = screen ? screen->geometry().height() : 0;
        const POINT p = PlaceTreeLevelMenu(x, y, itemHeight, level, m_imlTreeLarge.Height(), screenHeight);
        at = QPoint(p.x, p.y);
    }
    const QMetaObject::Connection hover = connect(&menu, &QMenu::hovered, this,
        [this, &menu](QAction* a) { OnMenuSelect(CThemedMenu::ItemCommandId(a), MF_OWNERDRAW, &menu); });
    const UINT chosen = CThemedMenu::ItemCommandId(menu.exec(at));
    disconnect(hover);
    OnMenuSelect(0, 0xFFFF, nullptr);
    // Actions are cleared before the local style and menu are destroyed.
    menu.clear();
    ChooseTreeLevel(node, chosen);
    return TRUE;
}

void CQuorvaneCtrl::DrawTreeLevelItem(DrawItemInfo* info, int level, const QSize& imageSize,
                                      const QColor& background, const QColor& text,
                                      const QFont& font, BOOL largeImages, BOOL connectors)
{
    // Draws the row for one level of the path to the node stored in itemData, using the ancestor
    // at that level: indent, highlight and label, then, on full draws, its image with dotted
    // connectors.
    if (!info || !info->dc || !m_wndTree)
        return;
    auto* node = static_cast<HTREEITEM>(info->itemData);
    const int depth = node ? m_wndTree->GetItemLevel(node) : 0;
    if (level < 1 || depth < 1)
        return;
    HTREEITEM ancestor = m_wndTree->GetLevelParent(level, depth, node);
    if (!ancestor)
        return;
    QPainter* dc = info->dc;
    const RECT& item = info->rcItem;
    const bool entire = info->itemAction & ODA_DRAWENTIRE;
    const bool selected = info->itemState & ODS_SELECTED;
    const QPalette palette = QApplication::palette();
    // Each level indents by the image width plus 4: image 16 at level 3 gives indentRight = left +
    // 60.
    const int step = imageSize.width() + 4;
    const int indentRight = item.left + step * level;
    const int height = item.bottom - item.top;

    if (entire)
        dc->fillRect(QRect(item.left, item.top, indentRight - item.left, height), background);
    // A 2-pixel gap after the indent always keeps the background; the highlight starts after it.
    dc->fillRect(QRect(indentRight, item.top, 2, height), background);
    QRect area(indentRight + 2, item.top, std::max(0, int(item.right) - indentRight - 2), height);
    dc->fillRect(area, selected ? palette.color(QPalette::Highlight) : background);

    const BOOL viewOpen = m_pWorkspace && m_pWorkspace->HasOpenView();
    char16_t label[kTreeLevelLabelMax + 1] = {};
    m_wndTree->GetItemLabel(ancestor, label, kTreeLevelLabelMax, viewOpen);
    const QString caption = platform::toQString(label);
    if (!caption.isEmpty()) {
        dc->save();
        dc->setFont(font);
        const QFontMetrics metrics(font, dc->device());
        int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        // When the label is wider than the area, word wrap is used and the top is lowered so that
        // two lines sit centred.
        if (metrics.horizontalAdvance(caption) > area.width()) {
            // Too long for one line: two lines centred in the item.
            flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
            area.setTop(area.top() + std::max(0, (area.height() - 2 * metrics.height()) / 2));
        }
        dc->setBackgroundMode(Qt::TransparentMode);
        dc->setPen(selected ? palette.color(QPalette::HighlightedText) : text);
        dc->drawText(area, flags, caption);
        dc->restore();
    }

    // Images and connectors are drawn only for whole-item draws.
    if (!entire)
        return;
    int image = -1;
    const int base = m_pWorkspace ? m_pWorkspace->GetImageBase() : 0;
    // With a view open, the entry's Reserved1 is used when non-negative, otherwise an index
    // derived from the workspace level. Otherwise the node's param is used when the table pane has
    // m_hBrowser. If neither holds, no image is drawn.
    if (viewOpen) {
        auto* treeNode = m_wndTree->GetNodeParam(ancestor);
        if (treeNode && treeNode->entry && treeNode->entry->Reserved1 >= 0)
            image = treeNode->entry->Reserved1;
        else
            image = TreeViewLevelToImageIndex(qvw_GetLevel(&m_pWorkspace->m_Workspace[0], treeNode),
                                              FALSE, kLevelsPerImageCycle, base);
    } else if (CTablePane* pane = tablePaneOf(m_wndTablePane); pane && pane->m_hBrowser) {
        image = TreeViewLevelToImageIndex(int32_t(TreeViewGetNodeParam(m_wndTree, ancestor)), FALSE,
                                          kLevelsPerImageCycle, base);
    } else {
        return;
    }

    // cell is this level's column, from left + step * (level - 1) to left + step * level.
    RECT cell{item.left + step * (level - 1), item.top, item.left + step * level, item.bottom};
    // The connector runs half a step left of the cell, from its top down to the middle and then
    // right to the cell. Level 1 has none.
    if (connectors && level > 1) {
        const int x = cell.left - step / 2;
        const int y = cell.top + (cell.bottom - cell.top) / 2;
        const COLORREF colour = RGB(uint32_t(text.red()), uint32_t(text.green()), uint32_t(text.blue()));
        DrawDottedLine(dc, colour, x, cell.top, x, y, FALSE, FALSE);
        DrawDottedLine(dc, colour, x, y, cell.left, y, TRUE, FALSE);
    }
    // The image is inset 2 pixels inside its cell.
    cell = RECT{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
    const CImageListEx& images = largeImages ? m_imlTreeLarge : m_imlTreeSmall;
    images.Draw(dc, &cell, image, 0);
}

// ---- Owner-draw and menu handlers -------------------------------------------------------------

void CQuorvaneCtrl::OnMeasureItem(int, MeasureItemInfo* info)
{
    if (!info || info->ctlType != ODT_MENU)
        return;
    // A themed popup measures its own items through its style.
    if (m_bPopupActive || !info->itemData || !m_wndTree)
        return;
    const int depth = m_wndTree->GetItemLevel(static_cast<HTREEITEM>(info->itemData));
    info->itemWidth = UINT((m_imlTreeLarge.Width() + 4) * depth + 136);
    info->itemHeight = UINT(m_imlTreeLarge.Height() + 4);
}

void CQuorvaneCtrl::OnDrawItem(int, DrawItemInfo* info)
{
    // Skips non-menu items, items without data, and anything drawn during a themed popup.
    if (!info || info->ctlType != ODT_MENU || m_bPopupActive || !info->itemData)
        return;
    const QPalette palette = QApplication::palette();
    // The item id minus kTreeLevelBase gives the row's level.
    DrawTreeLevelItem(info, int(info->itemId) - int(kTreeLevelBase),
                      QSize(m_imlTreeLarge.Width(), m_imlTreeLarge.Height()), palette.color(QPalette::Base),
                      palette.color(QPalette::WindowText), m_captionFonts.GetFont(0), TRUE, TRUE);
}

void CQuorvaneCtrl::OnMenuSelect(UINT itemId, UINT flags, QMenu*)
{
    QString prompt;
    // A prompt appears only for owner-draw ids 400 to 599 while a themed popup is active, cut
    // before its last newline when that newline is past position 0. Every other call shows empty
    // text.
    if (m_bPopupActive && flags != 0xFFFF && (flags & MF_OWNERDRAW) && itemId >= 400 && itemId <= 599) {
        prompt = GetPromptString(itemId);
        const qsizetype cut = prompt.lastIndexOf(QLatin1Char('\n'));
        if (cut > 0)
            prompt = prompt.left(cut);
    }
    ShowStatusText(0, prompt);
}

void CQuorvaneCtrl::OnInitMenuPopup(QMenu* popup, UINT, BOOL sysMenu)
{
    if (!popup)
        return;
    // The main frame updates the states itself. Otherwise each item with an id and no submenu is
    // checked by state bit 8 and disabled by bit 1.
    if (auto* frame = qobject_cast<CMainFrame*>(window())) {
        frame->UpdateMenuStates(popup);
    } else {
        const QList<QAction*> actions = popup->actions();
        for (QAction* action : actions) {
            const UINT id = CThemedMenu::ItemCommandId(action);
            if (!id || action->menu())
                continue;
            const UINT state = GetCommandState(id);
            if ((state & 8) || action->isCheckable()) {
                action->setCheckable(true);
                action->setChecked(state & 8);
            }
            action->setEnabled(!(state & 1));
        }
    }
    if (!sysMenu && m_bPopupActive)
        CThemedMenu::UpdateMenu(&m_popupMenu);
}

platform::LRESULT CQuorvaneCtrl::OnMenuChar(UINT ch, UINT flags, QMenu* menu)
{
    // Menu-character handling applies only to the themed popup; otherwise 0 is returned.
    if (m_bPopupActive)
        return CThemedMenu::OnMenuChar(ch, flags, &m_popupMenu);
    Q_UNUSED(menu);
    return 0;
}

// ---- Printing the tree pane -------------------------------------------------------------------

HTREEITEM CQuorvaneCtrl::BeginTreePrint()
{
    // Records the column splitter and the current node for printing; EndTreePrint only clears the
    // flag.
    m_bPrinting = 1;
    m_rcPrintColumnSplitter = m_rcColumnSplitter;
    m_hPrintItem = m_wndTree ? m_wndTree->GetCurrentNode() : nullptr;
    return m_hPrintItem;
}

void CQuorvaneCtrl::EndTreePrint()
{
    m_bPrinting = 0;
}

void CQuorvaneCtrl::PrintTreePane(UINT id)
{
    auto* view = qobject_cast<CQvsBrowserCView*>(parentWidget());
    if (!view)
        return;
    // Id 444 opens the print preview; any other id prints.
    if (id == 444)
        view->OnFilePrintPreview();
    else
        view->OnFilePrint();
}
