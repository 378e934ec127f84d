/*
 * Holds the program's strings in one constant array sorted by id and finds them by binary search;
 * a compile-time check keeps the order the search depends on. LoadResString and ResText copy a
 * found text into a QString cut to 509 characters, and FormatResString puts one text argument into
 * a loaded format.
 */
#include "app/res/stringtable.h"

#include <algorithm>
#include <iterator>

namespace {

struct StringEntry {
    UINT id;
    const char16_t* text;
};

// Sorted by id. A command's string holds its status prompt and its tooltip separated by "\n";
// the string of the command id + 500 is the command's popup item text.
constexpr StringEntry kStrings[] = {
    {4, u"Versehall"},
    {400, u"Display program information, version number and copyright\nAbout Versehall"},
    {425, u"Zemora\nZemora"},
    {426, u"Yolathan\nYolathan"},
    {427, u"Wuxandi\nWuxandi"},
    {428, u"Turn on or turn off read aloud mode\nRead Aloud"},
    {430, u"Search Bible Verses\nSearch Bible Verses"},
    {449, u"Compare Bible Verses in 3 Translations\nCompare Bible Verses in 3 Translations"},
    {450, u"Specify font\nSet Font"},
    {470, u"Hide or show the tree pane\nToggle Tree Pane"},
    {476, u"View large icons\nLarge Icons"},
    {515, u"Copy This Verse\nCopy This Verse"},
    {520, u"Use system color for background color\nSystem Color"},
    {521, u"Set background color to blue\nBlue"},
    {522, u"Set background color to green\nGreen"},
    {523, u"Set background color to silver\nSilver"},
    {524, u"Set background color to yellow\nYellow"},
    {560, u"Green Font\nGreen Font"},
    {563, u"Blue Font\nBlue Font"},
    {569, u"Small Font\nSmall Font"},
    {570, u"Big Font\nBig Font"},
    {597, u"Maximize the work area by hiding the caption and menu bars\nMaximize Work Area"},
    {598, u"View Help File\nHelp"},
    {900, u"About Versehall..."},
    {950, u"Set Unicode &Font"},
    {970, u"Tree Pane"},
    {976, u"View &Large Icons"},
    {1015, u"Copy This Verse"},
    {1016, u"Copy All Verses"},
    {1017, u"Export search results to a HTML file"},
    {1020, u"System Color"},
    {1021, u"Blue"},
    {1022, u"Green"},
    {1023, u"Silver"},
    {1024, u"Yellow"},
    {1026, u"Orange"},
    {10004, u"MS Sans Serif"},
    {10005, u"Tables"},
    {10006, u"Views"},
    {10007, u"Data Sources"},
    {10008, u"Table Name"},
    {10011, u"Data Source: "},
    {10012, u"Connect"},
    {10013, u"Data Source Name"},
    {10014, u"Description"},
    {10015, u"Table: %s"},
    {10016, u"Level %d: %s"},
    {10017, u"(none)"},
    {10018, u"Pick a column for level %d first."},
    {10019, u"The column %s is picked for level %d already."},
    {10021, u"Check at least one column."},
    {10024, u"Table"},
    {10028, u"Field"},
    {10029, u"Value"},
    {10030, u"Record Columns"},
    {10039, u"Untitled"},
    {10040, u"Black"},
    {10041, u"Navy"},
    {10042, u"Green"},
    {10043, u"Maroon"},
    {10044, u"Teal"},
    {10045, u"Olive"},
    {10046, u"Purple"},
    {10047, u"Gray"},
    {10048, u"Blue"},
    {10049, u"Lime"},
    {10050, u"Red"},
    {10051, u"Aqua"},
    {10052, u"Yellow"},
    {10053, u"Fuchsia"},
    {10054, u"White"},
    {10055, u"Silver"},
    {10056, u"Auto"},
    {10057, u"XXXXXXX"},
    {20020, u"View Name"},
    {20021, u"Description"},
    {20023, u"Select User Data Source"},
    {20024, u"Select A View"},
    {57344, u"Versehall"},
    {57665, u"Quit Versehall\nExit"},
    {59392, u"Show or hide the toolbar\nToggle Toolbar"},
    {59393, u"Show or hide the status bar\nToggle StatusBar"},
};

// The test is strict, so a repeated id fails as well as one out of place, and each id has at most
// one text.
constexpr bool sortedById()
{
    for (size_t i = 1; i < std::size(kStrings); ++i) {
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    }
    return true;
}
static_assert(sortedById(), "the string table must stay sorted by id");

// The system reads strings through a buffer of 510 characters including the terminator.
constexpr qsizetype kMaxStringLength = 509;

}  // namespace

const char16_t* FindResString(UINT id)
{
    // lower_bound stops at the first entry whose id is not below the key: id 429 stops at 430, the
    // ids differ, and the result is nullptr.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const StringEntry& e, UINT key) { return e.id < key; });
    if (it == std::end(kStrings) || it->id != id)
        return nullptr;
    return it->text;
}

int LoadResString(UINT id, QString& out)
{
    const char16_t* text = FindResString(id);
    // An absent id leaves out empty and returns 0; a longer text is cut, so the returned length is
    // never above 509.
    out = text ? QString::fromUtf16(text).left(kMaxStringLength) : QString();
    return int(out.size());
}

QString ResText(UINT id)
{
    QString text;
    LoadResString(id, text);
    return text;
}

// "Table: %s" with "Bible" gives "Table: Bible"; "Level %d: %s" keeps "%d" as written, since only
// "%s" and "%%" are read.
QString FormatResString(const QString& format, const QString& argument)
{
    QString out;
    bool used = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A '%' as the last character has nothing after it and is copied as it stands.
        if (format[i] == u'%' && i + 1 < format.size()) {
            if (format[i + 1] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // Only the first "%s" takes the argument: "%s and %s" with "x" gives "x and %s".
            if (format[i + 1] == u's' && !used) {
                out += argument;
                used = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}
