/*
 * Holds the reader's menus, accelerators, toolbar layout and menu icons as constant tables and
 * hands them out as spans over static arrays, so callers neither own nor free them. Menu bars 127
 * and 128 come from one macro and differ only in the About item's text. Menu rows are flat, each
 * with a depth; MenuTemplate rebuilds the nesting from the depths alone, so the order of the rows
 * is the menu structure.
 */
#include "app/res/menus.h"

#include "app/res/commandids.h"

namespace {

// Row order carries the nesting: "Background Color" at depth 1 with id 0 is followed by depth-2
// rows, so it becomes a popup holding them, and the next depth-1 row, a separator, ends that
// popup.
#define MENU_BAR(aboutText)                                          \
    {0, 0, u"&File"},                                                \
    {1, ID_APP_EXIT, u"E&xit"},                                      \
    {0, 0, u"&View"},                                                \
    {1, ID_VIEW_TOOLBAR, u"Toolbar"},                                \
    {1, ID_VIEW_TREE_PANE, u"Tree Pane"},                            \
    {1, 0, nullptr},                                                 \
    {1, ID_VIEW_SEARCH_BIBLE, u"Search Bible"},                      \
    {1, 0, nullptr},                                                 \
    {1, ID_VIEW_READ_ALOUD, u"Read Aloud"},                          \
    {1, 0, nullptr},                                                 \
    {1, 0, u"Background Color"},                                     \
    {2, ID_VIEW_COLOR_DEEP_BLUE2, u"Deep Blue"},                     \
    {2, ID_VIEW_COLOR_DEEP_PURPLE2, u"Deep Purple"},                 \
    {2, ID_VIEW_COLOR_MILKY_YELLOW, u"Milky Yellow"},                \
    {2, ID_VIEW_COLOR_MILKY_PINK, u"Milky Pink"},                    \
    {2, ID_VIEW_COLOR_WATERMELON_YELLOW, u"Yellow Watermelon"},      \
    {2, ID_VIEW_COLOR_RICE_WHITE, u"White Rice"},                    \
    {2, 0, nullptr},                                                 \
    {2, ID_VIEW_COLOR_SYSTEM, u"System Color"},                      \
    {2, ID_VIEW_COLOR_BLUE, u"Blue"},                                \
    {2, ID_VIEW_COLOR_GREEN, u"Green"},                              \
    {2, ID_VIEW_COLOR_SILVER, u"Silver"},                            \
    {2, ID_VIEW_COLOR_YELLOW, u"Yellow"},                            \
    {2, ID_VIEW_COLOR_PINK, u"Pink"},                                \
    {2, ID_VIEW_COLOR_ORANGE, u"Orange"},                            \
    {2, ID_VIEW_COLOR_PURPLE, u"Purple"},                            \
    {1, 0, nullptr},                                                 \
    {1, ID_VIEW_SET_FONT, u"Set Font..."},                           \
    {1, 0, nullptr},                                                 \
    {1, ID_VIEW_MAXIMIZE_WORK_AREA, u"Maximize Work Area\tF10"},     \
    {0, 0, u"&Help"},                                                \
    {1, ID_HELP_ABOUT, aboutText}

// 127 writes "&About" with a mnemonic on A and 128 writes it plainly; every other row is the same.
constexpr MenuEntry kMenu127[] = {MENU_BAR(u"&About Versehall...")};
constexpr MenuEntry kMenu128[] = {MENU_BAR(u"About Versehall...")};

#undef MENU_BAR

// All three keys raise ID_VIEW_MAXIMIZE_WORK_AREA.
const AcceleratorEntry kAccelerators[] = {
    {QKeyCombination(Qt::Key_Escape), ID_VIEW_MAXIMIZE_WORK_AREA},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_W), ID_VIEW_MAXIMIZE_WORK_AREA},
    {QKeyCombination(Qt::Key_F10), ID_VIEW_MAXIMIZE_WORK_AREA},
};

// The two zeros split the buttons into three groups: Search and Read Aloud, then Tree Pane, then
// Maximize Work Area and About.
constexpr UINT kToolbar[] = {ID_VIEW_SEARCH_BIBLE, ID_VIEW_READ_ALOUD, 0, ID_VIEW_TREE_PANE, 0,
                             ID_VIEW_MAXIMIZE_WORK_AREA, ID_HELP_ABOUT};

// Raw numbers: the first of each pair is a command id from commandids.h (400 is ID_HELP_ABOUT,
// 57665 ID_APP_EXIT), the second a bitmap resource id; bitmaps repeat, as 207 does for 600 to 603.
constexpr MenuIconEntry kMenuIcons[] = {
    {400, 156}, {57665, 157}, {597, 210}, {430, 205}, {428, 204}, {600, 207}, {601, 207},
    {602, 207}, {603, 207}, {604, 220}, {520, 430}, {521, 431}, {522, 432}, {523, 433},
    {524, 434}, {525, 435}, {526, 436}, {527, 437}, {561, 438}, {562, 439}, {563, 440},
    {558, 450}, {559, 451}, {560, 452}, {564, 441}, {565, 442}, {574, 443}, {566, 444},
    {568, 445}, {567, 446}, {576, 449}, {575, 446},
};

}  // namespace

// Any other id gives an empty span, which MenuTemplate turns into an empty template.
std::span<const MenuEntry> MenuTable(UINT menuId)
{
    if (menuId == 127)
        return kMenu127;
    if (menuId == 128)
        return kMenu128;
    return {};
}

std::span<const AcceleratorEntry> AcceleratorTable()
{
    return kAccelerators;
}

std::span<const UINT> ToolbarButtons()
{
    return kToolbar;
}

std::span<const MenuIconEntry> MenuIconTable()
{
    return kMenuIcons;
}
