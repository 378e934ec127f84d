/*
 * Builds and maintains owner-drawn menus. Each item gets a ThemedMenuItem record, kept in
 * m_arrItems of the object owning the item's handle, and menulive gives the live item that record
 * as its data. LoadMenu parses a binary menu template into nested popups under a QMenuBar, while
 * AppendItem adds a record and a live item together. UpdateMenu re-pairs the records with the live
 * items after others change them, and DestroyMenu frees the records and the popups that were made.
 * FromHandle finds a handle's object: the object itself, or the address stored in a dynamic
 * property. A typed character in a popup goes through OnMenuChar, which chooses the item with that
 * mnemonic.
 */
#include "app/reader/cthemedmenu.h"

#include "app/reader/themedmenu_colors.h"
#include "app/reader/themedmenu_live.h"
#include "app/reader/themedmenu_style.h"
#include "app/res/menutemplate.h"
#include "app/res/menus.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyleOptionMenuItem>
#include <QVariant>

#include <vector>

namespace {

// Dynamic property holding the owning object's address on a handle that is not the object itself,
// such as a loaded menu bar.
constexpr char kThemedMenuObject[] = "qvsThemedMenuObject";
// The only toolbar resource whose button order is known; ToolbarButtonIndex answers -1 for any
// other bitmap id.
constexpr UINT kMenuBarToolbar = 128;

// One item of a parsed menu template.
struct TemplateItem {
    WORD option;
    // Read only for non-popup entries; a popup entry has no id word and stays 0.
    WORD id;
    QString text;
};

// The items of a menu template; false when the template is cut short.
bool ParseMenuTemplate(const QByteArray& data, std::vector<TemplateItem>* items)
{
    // Little-endian 16-bit word at a byte offset; callers check that both bytes exist.
    auto word = [&data](qsizetype at) {
        return WORD(uint8_t(data[at]) | (uint8_t(data[at + 1]) << 8));
    };
    if (data.size() < 4)
        return false;
    // The word at offset 2 counts the bytes between the 4-byte header and the first item: a value
    // of 2 starts the items at offset 6.
    qsizetype at = 4 + qsizetype(word(2));
    while (at < data.size()) {
        TemplateItem item{};
        if (at + 2 > data.size())
            return false;
        item.option = word(at);
        at += 2;
        // A popup entry has no id word; its own items follow its text in the stream.
        if (!(item.option & MF_POPUP)) {
            if (at + 2 > data.size())
                return false;
            item.id = word(at);
            at += 2;
        }
        bool terminated = false;
        // The text is UTF-16 words up to a zero word; running out of data before that word means
        // the template is cut short.
        while (at + 2 <= data.size()) {
            const WORD c = word(at);
            at += 2;
            if (c == 0) {
                terminated = true;
                break;
            }
            item.text.append(QChar(c));
        }
        if (!terminated)
            return false;
        items->push_back(item);
    }
    // A template without a single item also counts as failed.
    return !items->empty();
}

// The position of a command's button in a toolbar resource of the same id as a bitmap, -1 when
// there is no such toolbar or it lacks the command.
int ToolbarButtonIndex(UINT toolbarId, UINT command)
{
    if (toolbarId != kMenuBarToolbar)
        return -1;
    const std::span<const UINT> buttons = ToolbarButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == command)
            return int(i);
    }
    return -1;
}

}  // namespace

CThemedMenu::CThemedMenu(QWidget* parent) : QMenu(parent)
{
    // Every themed menu uses one shared proxy style, which hands the measuring and painting of
    // items back to the menu.
    setStyle(CThemedMenuStyle::Shared());
}

CThemedMenu::~CThemedMenu()
{
    DestroyMenu();
}

// ---- The menu handle ----

BOOL CThemedMenu::CreatePopupMenu()
{
    // A popup is its own handle: its live items are cleared, then it attaches itself.
    if (m_hMenu)
        return FALSE;
    menulive::Clear(this);
    return Attach(this);
}

BOOL CThemedMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    // The new QMenuBar belongs to this object through m_hMenu until Detach hands it out.
    return Attach(new QMenuBar());
}

BOOL CThemedMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !hMenu)
        return FALSE;
    m_hMenu = hMenu;
    // The object as its own handle needs no property, because FromHandle recognises it with
    // qobject_cast.
    if (hMenu != this)
        hMenu->setProperty(kThemedMenuObject, QVariant::fromValue(quintptr(this)));
    return TRUE;
}

HMENU CThemedMenu::Detach()
{
    HMENU hMenu = m_hMenu;
    // Clears the back link, so FromHandle no longer finds this object from the detached bar.
    if (hMenu && hMenu != this)
        hMenu->setProperty(kThemedMenuObject, QVariant());
    m_hMenu = nullptr;
    return hMenu;
}

CThemedMenu* CThemedMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    // A CThemedMenu counts as the handle's object only while it is attached to itself; otherwise
    // the stored address is read, which yields null when the property is absent.
    if (auto* menu = qobject_cast<CThemedMenu*>(hMenu); menu && menu->m_hMenu == hMenu)
        return menu;
    return reinterpret_cast<CThemedMenu*>(hMenu->property(kThemedMenuObject).value<quintptr>());
}

UINT CThemedMenu::ItemCommandId(const QAction* action)
{
    // Separators and popup entries carry no command; a command item keeps its id in the action's
    // data.
    if (!action || action->isSeparator() || action->menu())
        return 0;
    return action->data().toUInt();
}

UINT CThemedMenu::TrackPopupMenu(UINT, int x, int y, QWidget*)
{
    // Only an attached popup that has items can be tracked; a menu bar answers 0. exec blocks, and
    // a dismissed popup gives a null action and so 0.
    if (m_hMenu != this || actions().isEmpty())
        return 0;
    return ItemCommandId(exec(QPoint(x, y)));
}

// ---- Loading ----

BOOL CThemedMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(QStringLiteral("#%1").arg(nIDResource));
}

BOOL CThemedMenu::LoadMenu(const QString& lpszResourceName)
{
    std::vector<TemplateItem> items;
    // Parsing comes before DestroyMenu, so a missing or malformed template leaves the current menu
    // untouched.
    if (!ParseMenuTemplate(FindMenuResource(lpszResourceName), &items))
        return FALSE;
    DestroyMenu();
    if (!CreateMenu())
        return FALSE;

    // menus is the stack of menus being filled, and levelEnds records for each level whether its
    // MF_END entry has been seen.
    std::vector<CThemedMenu*> menus{this};
    std::vector<bool> levelEnds{false};
    for (const TemplateItem& item : items) {
        if (menus.empty())
            break;
        // MF_END only marks the template's structure and is not passed on to the live item.
        const UINT flags = item.option & ~MF_END;
        if (item.option & MF_POPUP) {
            // A popup marked MF_END closes its parent level, but only once the popup's own last
            // item closes the popup.
            if (item.option & MF_END)
                levelEnds.back() = true;
            auto* popup = new CThemedMenu();
            popup->CreatePopupMenu();
            // The popup's address stands as the item's id.
            menus.back()->AppendItem(item.text, flags, reinterpret_cast<UINT_PTR>(popup), -1);
            menus.push_back(popup);
            levelEnds.push_back(false);
            continue;
        }
        menus.back()->AppendItem(item.text, flags, item.id, -1);
        if (item.option & MF_END)
            levelEnds.back() = true;
        // Closes every finished level, inner first. With a bar whose last popup "File" ends in an
        // MF_END "Exit", both File and the bar pop here, and the loop then stops.
        while (!menus.empty() && levelEnds.back()) {
            // Alignment runs when a level closes, so it sees all of that level's items.
            menus.back()->AlignAcceleratorTexts();
            menus.pop_back();
            levelEnds.pop_back();
        }
    }

    // The menu bar shows its popups' names as plain text items.
    const int count = menulive::ItemCount(m_hMenu);
    // Rewrites each top-level item without MF_OWNERDRAW, so the bar shows its record texts as
    // plain entries; popups keep their popup handle.
    for (int pos = 0; pos < count && pos < m_arrItems.size(); ++pos) {
        ThemedMenuItem* record = m_arrItems[pos];
        if (HMENU popup = menulive::SubMenu(m_hMenu, pos)) {
            record->m_nFlags = MF_BYPOSITION | MF_POPUP;
            menulive::Modify(m_hMenu, UINT(pos), record->m_nFlags, reinterpret_cast<UINT_PTR>(popup),
                             record->m_pszText, nullptr);
        } else {
            record->m_nFlags = MF_BYPOSITION | MF_STRING;
            menulive::Modify(m_hMenu, UINT(pos), record->m_nFlags, record->m_nID, record->m_pszText, nullptr);
        }
    }
    // From now on each AppendItem restores the bar's plain popup entries.
    m_bMenuBar = TRUE;
    return TRUE;
}

BOOL CThemedMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const QString& lpszNewItem, int nIconResource)
{
    // A popup object used without CreatePopupMenu holds its items itself.
    if (!m_hMenu)
        Attach(this);
    return AppendItem(lpszNewItem, nFlags, nIDNewItem, nIconResource);
}

BOOL CThemedMenu::AppendItem(const QString& text, UINT flags, UINT_PTR id, int iconResource)
{
    // Id 0 makes a separator and keeps only MF_BYPOSITION of the given flags; any other item is
    // made owner-drawn.
    if (id == 0)
        flags = (flags & MF_BYPOSITION) ? (MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW)
                                        : (MF_SEPARATOR | MF_OWNERDRAW);
    else
        flags |= MF_OWNERDRAW;
    // The popup's handle goes into the shared list that IsThemedPopup reads and into this menu's
    // list, which DestroyMenu tears down.
    if (flags & MF_POPUP) {
        const HMENU popup = reinterpret_cast<HMENU>(id);
        s_arrThemedPopups.append(popup);
        m_arrSubMenus.append(popup);
    }
    auto* record = new ThemedMenuItem;
    record->m_pszText = text;
    m_arrItems.append(record);
    // Passing -1 as current leaves the item without an icon when the bitmap cannot be loaded.
    record->m_nIconIndex = LoadItemIcon(UINT(id), iconResource, -1);
    record->m_nFlags = flags;
    record->m_nID = id;
    const BOOL appended = menulive::Append(m_hMenu, flags, id, text, record);
    // An item appended to a loaded bar would otherwise turn its popup entries owner-drawn again.
    if (m_bMenuBar)
        RestoreMenuBarItems();
    return appended;
}

int CThemedMenu::LoadItemIcon(UINT nID, int nBitmapResource, int current)
{
    // A negative resource reuses the command's icon already in the shared list, or -1 when there
    // is none.
    if (nBitmapResource < 0)
        return FindIconIndex(nID);
    int image = ToolbarButtonIndex(UINT(nBitmapResource), nID);
    // A command missing from the toolbar takes the bitmap's first image.
    if (image <= 0)
        image = 0;
    CImageListEx list(16, 16);
    list.Create(1);
    // An unloadable bitmap keeps the icon index the item already had.
    if (!AddBitmapToList(&list, UINT(nBitmapResource)))
        return current;
    return AddCommandIcon(&list, image, nID);
}

void CThemedMenu::AlignAcceleratorTexts()
{
    // Pads each text's part before the tab with spaces until it is as wide as the widest part plus
    // one space in the system menu font. With "Open\tCtrl+O" and "Save As\tCtrl+S", "Open" grows
    // to the width of "Save As ". Items without a tab still count towards the widest part.
    const QFontMetrics metrics(menucolors::SystemMenuFont());
    auto leftPart = [](const QString& text) {
        const qsizetype tab = text.indexOf(u'\t');
        return tab >= 0 ? text.left(tab) : text;
    };
    int widest = 0;
    for (const ThemedMenuItem* record : std::as_const(m_arrItems))
        widest = std::max(widest, metrics.horizontalAdvance(leftPart(record->m_pszText) + u' '));
    for (ThemedMenuItem* record : std::as_const(m_arrItems)) {
        const qsizetype tab = record->m_pszText.indexOf(u'\t');
        if (tab < 0)
            continue;
        QString padded = record->m_pszText.left(tab);
        while (metrics.horizontalAdvance(padded) < widest)
            padded.append(u' ');
        record->m_pszText = padded + record->m_pszText.mid(tab);
    }
}

void CThemedMenu::RestoreMenuBarItems()
{
    // Finds the offset between live positions and record indices through the first live item whose
    // text matches a record. A live item at position 2 equal to record 0 gives offset 2; no match
    // leaves offset 0.
    const int count = menulive::ItemCount(m_hMenu);
    int offset = 0;
    if (m_bMenuBar) {
        bool found = false;
        for (int pos = 0; pos < count && !found; ++pos) {
            const QString text = menulive::ItemString(m_hMenu, pos);
            for (int index = 0; index < m_arrItems.size(); ++index) {
                if (m_arrItems[index]->m_pszText == text) {
                    offset = pos - index;
                    found = true;
                    break;
                }
            }
        }
    }
    // A negative offset starts the walk at position 0; only live popup entries are rewritten as
    // plain popups with their record's text.
    for (int pos = std::max(offset, 0); pos < count; ++pos) {
        const int index = pos - offset;
        if (index >= m_arrItems.size())
            break;
        HMENU popup = menulive::SubMenu(m_hMenu, pos);
        if (!popup)
            continue;
        ThemedMenuItem* record = m_arrItems[index];
        record->m_nFlags = MF_BYPOSITION | MF_POPUP;
        menulive::Modify(m_hMenu, UINT(pos), record->m_nFlags, reinterpret_cast<UINT_PTR>(popup),
                         record->m_pszText, nullptr);
    }
}

// ---- Icons and texts of items ----

BOOL CThemedMenu::SetItemIcon(const QString& lpszText, UINT nID, int nBitmapResource)
{
    // Every item of the command, depth first, as (menu, position).
    struct Hit {
        HMENU menu;
        int pos;
    };
    std::vector<Hit> hits;
    // Walks depth first and collects every command item with the id; popup entries are entered,
    // never matched.
    auto search = [&hits, nID](auto&& self, HMENU menu) -> void {
        const int count = menulive::ItemCount(menu);
        for (int pos = 0; pos < count; ++pos) {
            if (HMENU popup = menulive::SubMenu(menu, pos)) {
                self(self, popup);
                continue;
            }
            if (menulive::ItemId(menu, pos) == nID)
                hits.push_back({menu, pos});
        }
    };
    if (m_hMenu)
        search(search, m_hMenu);

    std::vector<ThemedMenuItem*> records;
    for (const Hit& hit : hits) {
        // A hit becomes a record only when its menu has an object holding a record at that
        // position.
        CThemedMenu* owner = FromHandle(hit.menu);
        if (owner && hit.pos < owner->m_arrItems.size())
            records.push_back(owner->m_arrItems[hit.pos]);
    }
    // When no item carries the command, a new record is appended to this menu to take the text and
    // icon.
    if (hits.empty()) {
        auto* record = new ThemedMenuItem;
        m_arrItems.append(record);
        records.push_back(record);
    }
    ThemedMenuItem* last = nullptr;
    for (ThemedMenuItem* record : records) {
        if (!lpszText.isNull())
            record->m_pszText = lpszText;
        record->m_nIconIndex = LoadItemIcon(nID, nBitmapResource, record->m_nIconIndex);
        // MF_BYPOSITION is dropped because the live menu is then addressed by command.
        record->m_nFlags = (record->m_nFlags & ~MF_BYPOSITION) | MF_OWNERDRAW;
        record->m_nID = nID;
        last = record;
    }
    if (!last)
        return FALSE;
    // Only the last record found is written back to the live menu.
    return menulive::Modify(m_hMenu, nID, last->m_nFlags, nID, last->m_pszText, last);
}

BOOL CThemedMenu::GetItemText(UINT nIDOrPosition, QString& strText, UINT nFlags)
{
    // By position, only this menu's own records are read, without touching the live menu.
    if (nFlags & MF_BYPOSITION) {
        if (nIDOrPosition >= UINT(m_arrItems.size()))
            return FALSE;
        strText = m_arrItems[int(nIDOrPosition)]->m_pszText;
        return TRUE;
    }
    // The first item of the command in the menu tree, popups searched where they stand.
    auto search = [nIDOrPosition, &strText](auto&& self, HMENU menu) -> bool {
        CThemedMenu* owner = FromHandle(menu);
        const int count = menulive::ItemCount(menu);
        for (int pos = 0; pos < count; ++pos) {
            if (HMENU popup = menulive::SubMenu(menu, pos)) {
                if (self(self, popup))
                    return true;
                continue;
            }
            if (menulive::ItemId(menu, pos) != nIDOrPosition)
                continue;
            // An item whose menu has no object or no record at that position is skipped, and the
            // search goes on.
            if (owner && pos < owner->m_arrItems.size()) {
                strText = owner->m_arrItems[pos]->m_pszText;
                return true;
            }
        }
        return false;
    };
    return m_hMenu && search(search, m_hMenu) ? TRUE : FALSE;
}

// ---- Upkeep ----

void CThemedMenu::UpdateMenu(HMENU pPopup)
{
    CThemedMenu* menu = FromHandle(pPopup);
    if (!pPopup || !menu)
        return;
    // Claims are reset so that each record pairs with at most one live item; items with the same
    // id pair with records in order.
    for (ThemedMenuItem* record : std::as_const(menu->m_arrItems))
        record->m_bClaimed = FALSE;
    auto claim = [menu](UINT_PTR id) -> ThemedMenuItem* {
        for (ThemedMenuItem* record : std::as_const(menu->m_arrItems)) {
            if (!record->m_bClaimed && record->m_nID == id) {
                record->m_bClaimed = TRUE;
                return record;
            }
        }
        return nullptr;
    };

    QList<ThemedMenuItem*> ordered;
    const int count = menulive::ItemCount(pPopup);
    for (int pos = 0; pos < count; ++pos) {
        const UINT state = menulive::ItemState(pPopup, pos);
        ThemedMenuItem* record = nullptr;
        // Popup entries are matched by their handle used as id; non-empty live text replaces the
        // record's text.
        if (state & MF_POPUP) {
            HMENU popup = menulive::SubMenu(pPopup, pos);
            const UINT_PTR handle = reinterpret_cast<UINT_PTR>(popup);
            record = claim(handle);
            const QString text = menulive::ItemString(pPopup, pos);
            if (record) {
                if (!text.isEmpty())
                    record->m_pszText = text;
            } else {
                record = new ThemedMenuItem;
                record->m_pszText = text;
                // A new popup record keeps the low byte of the live state, which carries the
                // grayed, disabled and checked bits.
                record->m_nFlags = (state & 0xFF) | MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW;
                record->m_nID = handle;
                menulive::Modify(pPopup, UINT(pos), record->m_nFlags, handle, text, record);
            }
        } else if (state & MF_SEPARATOR) {
            // Separators pair in order with unclaimed records of id 0.
            record = claim(0);
            if (!record) {
                record = new ThemedMenuItem;
                record->m_pszText = QStringLiteral("");
                record->m_nFlags = state | MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW;
            }
            menulive::Modify(pPopup, UINT(pos), record->m_nFlags | MF_BYPOSITION, 0, QString(), record);
        } else {
            const UINT id = menulive::ItemId(pPopup, pos);
            const QString text = menulive::ItemString(pPopup, pos);
            const UINT flags = state | MF_BYPOSITION | MF_OWNERDRAW;
            record = claim(id);
            if (!record) {
                record = new ThemedMenuItem;
                record->m_pszText = text;
                record->m_nID = id;
            } else if (!text.isEmpty()) {
                record->m_pszText = text;
            }
            // The record's flags always follow the live state.
            record->m_nFlags = flags;
            menulive::Modify(pPopup, UINT(pos), flags, id, record->m_pszText, record);
        }
        record->m_bClaimed = TRUE;
        ordered.append(record);
    }
    // Records that no live item claimed are deleted, and the list then follows the live order.
    for (ThemedMenuItem* record : std::as_const(menu->m_arrItems)) {
        if (!ordered.contains(record))
            delete record;
    }
    menu->m_arrItems = ordered;
}

platform::LRESULT CThemedMenu::OnMenuChar(UINT nChar, UINT nFlags, HMENU pMenu)
{
    CThemedMenu* menu = FromHandle(pMenu);
    // Only answers for popups, and only when the handle has a themed object.
    if (!pMenu || !menu || !(nFlags & MF_POPUP))
        return 0;
    // Looks for the mnemonic in lower case: typing 'S' looks for "&s", which "&Save" matches.
    const QString key = (QStringLiteral("&") + QChar(char16_t(nChar))).toLower();
    // Resynchronises the records first when their count differs from the live items.
    if (menulive::ItemCount(pMenu) != menu->m_arrItems.size())
        UpdateMenu(pMenu);
    for (int pos = 0; pos < menu->m_arrItems.size(); ++pos) {
        // The first match wins: position 3 gives 3 | 2 << 16, which is 0x20003.
        if (menu->m_arrItems[pos]->m_pszText.toLower().contains(key))
            return platform::LRESULT(UINT(pos) | (MNC_EXECUTE << 16));
    }
    return 0;
}

BOOL CThemedMenu::IsThemedPopup(HMENU pMenu)
{
    return pMenu && s_arrThemedPopups.contains(pMenu) ? TRUE : FALSE;
}

// ---- Tearing down ----

BOOL CThemedMenu::DestroyMenu()
{
    // The popups are dropped from the shared list in reverse order; a popup that is a CThemedMenu
    // other than this one is deleted.
    if (m_hMenu)
        s_arrThemedPopups.removeAll(m_hMenu);
    for (qsizetype i = m_arrSubMenus.size() - 1; i >= 0; --i) {
        HMENU popup = m_arrSubMenus[i];
        s_arrThemedPopups.removeAll(popup);
        CThemedMenu* object = qobject_cast<CThemedMenu*>(popup);
        if (object && object != this)
            delete object;
    }
    m_arrSubMenus.clear();
    // The records are owned and freed here, before the handle is detached.
    qDeleteAll(m_arrItems);
    m_arrItems.clear();
    HMENU hMenu = Detach();
    if (!hMenu)
        return FALSE;
    // A popup that is its own handle is only emptied, while a menu bar handle is deleted.
    if (hMenu == this)
        menulive::Clear(this);
    else
        delete hMenu;
    return TRUE;
}

// ---- Windows version and visual style ----

int CThemedMenu::DetectShellType()
{
    // The platform stands in for a current desktop: a later NT version.
    s_nShellType = 8;
    return s_nShellType;
}

BOOL CThemedMenu::IsClassicThemeActive()
{
    // No classic theme exists here: the answer is that of a missing registry value.
    if (!s_bClassicThemeChecked) {
        s_bClassicTheme = FALSE;
        s_bClassicThemeChecked = TRUE;
    }
    return s_bClassicTheme;
}

BOOL CThemedMenu::IsXpVisualStyle()
{
    // Since s_nShellType is 8 unless set otherwise, this is TRUE only after someone sets it to 7.
    return s_nShellType == 7 && !IsClassicThemeActive() ? TRUE : FALSE;
}

BOOL CThemedMenu::UseXpLayout()
{
    // Sets the switch of the current look before reading it, so the answer is always 1.
    if (IsXpVisualStyle())
        s_bXpStyleThemed = 1;
    else
        s_bXpStyleClassic = 1;
    return IsXpVisualStyle() ? s_bXpStyleThemed : s_bXpStyleClassic;
}

// ---- Qt's side of the items ----

void CThemedMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // Remembers the action so that the proxy style's measuring and painting can find its record;
    // the record's text, with padded accelerator, replaces the action's text.
    m_pOptionAction = action;
    if (const ThemedMenuItem* record = menulive::ItemData(action))
        option->text = record->m_pszText;
}

void CThemedMenu::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Only plain, printable, non-space characters are matched against mnemonics; all other keys
    // get QMenu's default handling.
    if (plain && text.size() == 1 && text[0].isPrint() && !text[0].isSpace()) {
        const platform::LRESULT answer = OnMenuChar(text[0].unicode(), MF_POPUP, this);
        if ((answer >> 16) == MNC_EXECUTE) {
            if (QAction* action = menulive::ItemAt(this, int(answer & 0xFFFF))) {
                setActiveAction(action);
                // A synthetic Return key press on the active action lets QMenu trigger it just as
                // Enter would.
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QMenu::keyPressEvent(&enter);
                event->accept();
                return;
            }
        }
    }
    QMenu::keyPressEvent(event);
}
