// The theme files of the page folders and the books folder. The reader applies a colour theme by
// copying a theme's sheet, image and contents page over css.css, Image1.jpg and index.htm, so
// each of those files exists here under every name a theme uses, in that theme's colours. The
// tree ships in the initial theme (deep blue, small text).
#include "tools/data/setup.h"

#include <algorithm>
#include <cmath>

namespace setup {

// Each channel becomes two upper-case hex digits, zero-padded. For example, {11, 79, 138} gives
// "#0B4F8A".
QString cssColour(Rgb c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c.r, 2, 16, QLatin1Char('0'))
        .arg(c.g, 2, 16, QLatin1Char('0'))
        .arg(c.b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Moves each channel toward 255 by amount, then rounds. For example, 200 at 0.3 gives 200 + 55 ×
// 0.3 = 216.5, which rounds to 217. An amount of 0 leaves the colour unchanged and 1 gives white;
// the amount is not clamped.
Rgb lighten(Rgb c, double amount)
{
    auto mix = [amount](int v) { return int(std::lround(v + (255 - v) * amount)); };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

// Scales each channel toward 0. For example, 138 at 0.1 gives 124.2, which rounds to 124; an
// amount of 1 gives black.
Rgb darken(Rgb c, double amount)
{
    auto mix = [amount](int v) { return int(std::lround(v * (1.0 - amount))); };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

namespace {

double luminance(Rgb c)
{
    auto channel = [](int v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The lighter luminance plus 0.05 over the darker plus 0.05. Equal colours give 1 and black on
// white gives 21; the order of the arguments does not matter.
double contrast(Rgb a, Rgb b)
{
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Tries the text colour unchanged first, then darker in 5% steps, and returns the first colour
// that reaches 4.5:1 against the background. If no step does, it returns black. It only darkens,
// so on a dark background each step lowers the contrast and the loop ends at black.
Rgb readableOn(Rgb text, Rgb background)
{
    for (double amount = 0.0; amount < 1.0; amount += 0.05) {
        Rgb c = darken(text, amount);
        if (contrast(c, background) >= 4.5)
            return c;
    }
    return {0, 0, 0};
}

namespace {

// The ink of all body and table text in the chapter, contents and compare sheets.
const Rgb kInk{28, 35, 43};    // body text
const Rgb kWhite{255, 255, 255};

// ---- The chapter page sheets (css-*.css) -------------------------------------------------------

struct SheetFamily {
    const char* file;   // the name without "-small.css" / "-big.css"
    Rgb background;     // behind the background image
    Rgb accent;         // links, the book title
};

// Each family yields a small and a big sheet, named from its stem, such as
// css-blue-win7-small.css.
const SheetFamily kFamilies[] = {
    {"css-blue-win7", {226, 241, 255}, {11, 79, 138}},
    {"css-blue-white-win7", {252, 253, 255}, {31, 95, 166}},
    {"css-green-white-win7", {252, 255, 248}, {47, 107, 31}},
};

struct TextSize {
    const char* suffix;
    int text;     // verse text, px
    int title;    // book title, px
    int small;    // verse numbers and chapter links, px
};

// The suffixes form the sheet names, and milkySheet tests for "big" by this text.
const TextSize kSizes[] = {{"small", 17, 28, 12}, {"big", 21, 34, 14}};

// Builds one CRLF-ended block with each declaration tab-indented and given its semicolon. For
// example, rule("td", {"a: b"}) gives "td {\r\n\ta: b;\r\n}\r\n". An empty list gives an empty
// block.
QString rule(const char* selector, const QStringList& declarations)
{
    QString css = QLatin1String(selector) + QStringLiteral(" {\r\n");
    for (const QString& d : declarations)
        css += QStringLiteral("\t") + d + QStringLiteral(";\r\n");
    return css + QStringLiteral("}\r\n");
}

const char* const kSerif = "\"DejaVu Serif\", Georgia, \"Times New Roman\", serif";
const char* const kSans = "\"DejaVu Sans\", \"Segoe UI\", Verdana, Arial, sans-serif";

// A sheet for the chapter pages: a centred text column of about 70 characters, verse numbers
// small and set apart in their own column, the chapter index as a quiet row of numbers.
QString chapterSheet(const SheetFamily& family, const TextSize& size)
{
    // The verse numbers and chapter label use the accent lightened by 35%, then darkened until it
    // reaches 4.5:1 on the family background. The divider is only a line, so its contrast is not
    // checked.
    const Rgb muted = readableOn(lighten(family.accent, 0.35), family.background);
    const Rgb divider = lighten(family.accent, 0.75);
    const QString accent = cssColour(family.accent);
    const QString serif = QLatin1String(kSerif), sans = QLatin1String(kSans);
    QString css = QStringLiteral("/* Chapter pages: %1, %2 text. */\r\n")
                      .arg(QLatin1String(family.file), QLatin1String(size.suffix));
    // The background colour shows where Image1.jpg does not cover. The image name is fixed, so a
    // theme changes the backdrop by copying its own image over Image1.jpg.
    css += rule("body", {QStringLiteral("background-color: %1").arg(cssColour(family.background)),
                         QStringLiteral("background-image: url('Image1.jpg')"),
                         QStringLiteral("color: %1").arg(cssColour(kInk)),
                         QStringLiteral("font-family: %1").arg(serif),
                         QStringLiteral("font-size: %1px").arg(size.text),
                         QStringLiteral("line-height: 1.6"),
                         QStringLiteral("max-width: 42em"),
                         QStringLiteral("margin: 0 auto"),
                         QStringLiteral("padding: 20px 28px 48px")});
    css += rule("table", {QStringLiteral("border-collapse: collapse")});
    // Table cells set the font, size and colour themselves instead of relying on inheritance from
    // body.
    css += rule("td", {QStringLiteral("font-family: %1").arg(serif),
                       QStringLiteral("font-size: %1px").arg(size.text),
                       QStringLiteral("line-height: 1.65"),
                       QStringLiteral("color: %1").arg(cssColour(kInk)),
                       QStringLiteral("vertical-align: top"),
                       QStringLiteral("padding: 3px 6px")});
    css += rule(".title", {QStringLiteral("font-family: %1").arg(sans),
                           QStringLiteral("font-size: %1px").arg(size.title),
                           QStringLiteral("font-weight: bold"),
                           QStringLiteral("line-height: 2.2"),
                           QStringLiteral("letter-spacing: 0.01em"),
                           QStringLiteral("color: %1").arg(accent)});
    // The current chapter number is 6 px above the small size (18 or 20 px) and red in every
    // family.
    css += rule(".CurrentChapter", {QStringLiteral("font-size: %1px").arg(size.small + 6),
                                    QStringLiteral("color: #CC0000")});
    // The chapter label is 1 px under the small size (11 or 13 px).
    css += rule(".chapter", {QStringLiteral("font-family: %1").arg(sans),
                             QStringLiteral("font-size: %1px").arg(size.small - 1),
                             QStringLiteral("font-weight: bold"),
                             QStringLiteral("text-transform: uppercase"),
                             QStringLiteral("letter-spacing: 0.08em"),
                             QStringLiteral("color: %1").arg(cssColour(muted)),
                             QStringLiteral("white-space: nowrap"),
                             QStringLiteral("width: 6em"),
                             QStringLiteral("padding-top: 10px")});
    css += rule(".chapter_link", {QStringLiteral("font-family: %1").arg(sans),
                                  QStringLiteral("font-size: %1px").arg(size.small + 2),
                                  QStringLiteral("line-height: 2"),
                                  QStringLiteral("padding-bottom: 12px"),
                                  QStringLiteral("border-bottom: 1px solid %1").arg(cssColour(divider))});
    css += rule(".chapter_link a", {QStringLiteral("text-decoration: none"),
                                    QStringLiteral("padding: 1px 4px"),
                                    QStringLiteral("border-radius: 3px")});
    // The top padding of a verse number is text / 3 + 1 in integer arithmetic: 17 gives 6 px and
    // 21 gives 8 px. This drops the smaller number toward the first line of the verse beside it.
    css += rule(".v", {QStringLiteral("font-family: %1").arg(sans),
                       QStringLiteral("font-size: %1px").arg(size.small),
                       QStringLiteral("color: %1").arg(cssColour(muted)),
                       QStringLiteral("text-align: right"),
                       QStringLiteral("white-space: nowrap"),
                       QStringLiteral("width: 3.4em"),
                       QStringLiteral("padding-top: %1px").arg(size.text / 3 + 1),
                       QStringLiteral("padding-right: 12px")});
    css += rule("img", {QStringLiteral("vertical-align: middle")});
    css += rule("a:link, a:visited", {QStringLiteral("color: %1").arg(accent)});
    // Hovered or active links invert: white text on the accent.
    css += rule("a:hover, a:active", {QStringLiteral("color: #FFFFFF"),
                                      QStringLiteral("background-color: %1").arg(accent)});
    return css;
}

// The milky yellow sheets: the rules of the reader's built-in sheet of the same name, whose
// placeholder colour "#000044;" the themes replace, and a text column of reading width.
QString milkySheet(const TextSize& size)
{
    // Only the "big" suffix selects 18 px Times New Roman; any other suffix gets 16 px Segoe UI.
    const bool big = QLatin1String(size.suffix) == QLatin1String("big");
    const QString text = big ? QStringLiteral("18px") : QStringLiteral("16px");
    const QString face = big ? QStringLiteral("\"Times New Roman\"") : QStringLiteral("\"Segoe UI\"");
    const QString link = QStringLiteral("font-family: Verdana, Arial, Helvetica, sans-serif");
    auto withFace = [big](QStringList list) {
        if (big)
            list.append(QStringLiteral("font-family: \"Times New Roman\""));
        return list;
    };
    QString css;
    // The index cells stay at 16 px for both sizes; only P and TD follow the size.
    css += rule(".indexTD", {"color: #000000", "line-height: 150%", "border: 1px solid #000044",
                             "padding: 5px", "font-size: 16px"});
    css += rule("P", {"font-size: " + text, "font-family: " + face, "color: #000000",
                      "text-indent: .15in"});
    css += rule(".v", {link, "font-size: 14px", "color: #000044", "text-align: left",
                       "vertical-align: top", "width: 40px", "line-height: 130%"});
    for (const char* selector : {".b20", ".b10"})
        css += rule(selector, {"text-align: left", "vertical-align: top", "width: 10px"});
    css += rule("TD", {"border: 1px solid #000044", "padding: 5px", "color: #000000",
                       "font-size: " + text, "font-family: " + face, "vertical-align: top",
                       "line-height: 130%"});
    css += rule(".title", {"line-height: 200%", "color: #000000", "font-size: 26px",
                           "font-family: \"Segoe UI\"", "font-weight: bold", "vertical-align: top"});
    // .chapter switches to Segoe UI in the big sheet, while the rules passed through withFace
    // switch to Times New Roman.
    QStringList chapter = {"font-size: 18px", "font-weight: bold", "color: #000033",
                           "vertical-align: text-top", "text-align: left", "margin: 0px",
                           "width: 35px"};
    if (big)
        chapter.append(QStringLiteral("font-family: \"Segoe UI\""));
    css += rule(".chapter", chapter);
    css += rule(".CurrentChapter", withFace({"line-height: 200%", "color: #CC0000",
                                             "font-size: 18px", "font-weight: bold",
                                             "vertical-align: top"}));
    css += rule(".titl", withFace({"font-size: 18px", "font-weight: bold", "color: #000000",
                                   "text-align: center", "vertical-align: top"}));
    // body appears twice in this sheet. Both rules apply: this one sets the image and colour, and
    // the last one adds the reading width.
    css += rule("body", {"background-image: url('Image1.jpg')", "color: #000000"});
    for (const char* selector : {"a:link", "a:visited"})
        css += rule(selector, {link, "font-size: 14px", "color: #000044",
                               "text-decoration: underline"});
    for (const char* selector : {"a:hover", "a:active"})
        css += rule(selector, {link, "font-size: 14px", "color: #FFFFFF",
                               "background-color: #000044", "text-decoration: underline"});
    css += rule(".top", withFace({"font-size: 18px", "font-weight: bold", "color: #000000",
                                  "text-align: left"}));
    css += rule(".chapter_link", {link, "font-size: 14px", "line-height: 150%", "padding: 5px"});
    css += rule("body", {"max-width: 46em", "margin-left: auto", "margin-right: auto"});
    return css;
}

// main.css: the layout of the tables of contents and of the contents frame; the colours of a
// contents page stand in the page itself, so each theme variant carries its own.
QString contentsSheet()
{
    const QString sans = QLatin1String(kSans), serif = QLatin1String(kSerif);
    QString css = QStringLiteral("/* Tables of contents. */\r\n");
    css += rule("body", {QStringLiteral("margin: 0"),
                         QStringLiteral("background-image: url('Image1.jpg')"),
                         QStringLiteral("color: %1").arg(cssColour(kInk)),
                         QStringLiteral("font-family: %1").arg(sans)});
    // .sheet caps the width of the contents page at 64em and centres it.
    css += rule(".sheet", {QStringLiteral("max-width: 64em"), QStringLiteral("margin: 0 auto"),
                           QStringLiteral("padding: 28px 32px 48px")});
    css += rule("h1", {QStringLiteral("font-family: %1").arg(serif),
                       QStringLiteral("font-size: 36px"), QStringLiteral("margin: 0"),
                       QStringLiteral("letter-spacing: 0.02em")});
    css += rule(".edition", {QStringLiteral("margin: 2px 0 24px"), QStringLiteral("color: #55606B"),
                             QStringLiteral("font-size: 13px"),
                             QStringLiteral("letter-spacing: 0.06em"),
                             QStringLiteral("text-transform: uppercase")});
    // The two testaments sit side by side. With a 380 px basis and wrapping, they stack in a
    // narrow window.
    css += rule(".testaments", {QStringLiteral("display: flex"), QStringLiteral("flex-wrap: wrap"),
                                QStringLiteral("gap: 16px 48px")});
    css += rule(".testament", {QStringLiteral("flex: 1 1 380px")});
    css += rule(".testament h2", {QStringLiteral("font-size: 14px"),
                                  QStringLiteral("text-transform: uppercase"),
                                  QStringLiteral("letter-spacing: 0.1em"),
                                  QStringLiteral("border-bottom: 2px solid"),
                                  QStringLiteral("padding-bottom: 4px"),
                                  QStringLiteral("margin: 0 0 8px")});
    // Two columns per testament, read downwards; a book's chapter count sits at the right.
    css += rule("ol.books", {QStringLiteral("list-style: none"), QStringLiteral("padding: 0"),
                             QStringLiteral("margin: 0"), QStringLiteral("display: grid"),
                             QStringLiteral("grid-auto-flow: column"),
                             QStringLiteral("grid-template-columns: repeat(2, minmax(max-content, 1fr))"),
                             QStringLiteral("column-gap: 28px")});
    // With two columns and column-wise flow, the books fill the first column top to bottom and
    // then the second. 20 rows give 40 places for the old testament and 14 rows give 28 for the
    // new; extra items would open further columns.
    css += rule("ol.old", {QStringLiteral("grid-template-rows: repeat(20, auto)")});
    css += rule("ol.new", {QStringLiteral("grid-template-rows: repeat(14, auto)")});
    css += rule(".books li", {QStringLiteral("display: flex"),
                              QStringLiteral("align-items: baseline"),
                              QStringLiteral("padding: 3px 0"), QStringLiteral("font-size: 15px"),
                              QStringLiteral("border-bottom: 1px dotted rgba(0, 0, 0, 0.12)")});
    css += rule(".books a", {QStringLiteral("font-weight: bold"),
                             QStringLiteral("text-decoration: none"),
                             QStringLiteral("white-space: nowrap"),
                             QStringLiteral("padding: 1px 4px"),
                             QStringLiteral("border-radius: 3px")});
    // margin-left: auto in the flex row pushes the chapter count to the right end of its line.
    css += rule(".count", {QStringLiteral("margin-left: auto"), QStringLiteral("padding-left: 8px"),
                           QStringLiteral("color: #6B7580"), QStringLiteral("font-size: 12px"),
                           QStringLiteral("white-space: nowrap")});
    css += rule(".more", {QStringLiteral("margin-top: 32px"), QStringLiteral("font-size: 14px")});
    // The frame rules style the contents frame's body.frame, which has its own plain background
    // colour.
    css += rule("body.frame", {QStringLiteral("padding: 10px 12px"),
                               QStringLiteral("font-size: 13px"),
                               QStringLiteral("background-color: #F3F6F9")});
    css += rule(".frame-title", {QStringLiteral("font-family: %1").arg(serif),
                                 QStringLiteral("font-size: 20px"),
                                 QStringLiteral("font-weight: bold"), QStringLiteral("margin: 0")});
    css += rule(".frame-title a", {QStringLiteral("text-decoration: none"),
                                   QStringLiteral("color: #1C3D5A")});
    css += rule(".frame .edition", {QStringLiteral("margin: 0 0 8px"),
                                    QStringLiteral("font-size: 10px")});
    css += rule(".frame h2", {QStringLiteral("font-size: 11px"),
                              QStringLiteral("text-transform: uppercase"),
                              QStringLiteral("letter-spacing: 0.1em"),
                              QStringLiteral("color: #55606B"),
                              QStringLiteral("margin: 14px 0 4px")});
    css += rule("ul.frame-books", {QStringLiteral("list-style: none"), QStringLiteral("padding: 0"),
                                   QStringLiteral("margin: 0")});
    css += rule("ul.frame-books a", {QStringLiteral("display: block"),
                                     QStringLiteral("padding: 2px 6px"),
                                     QStringLiteral("text-decoration: none"),
                                     QStringLiteral("color: #1F4E79"),
                                     QStringLiteral("border-radius: 3px")});
    css += rule("ul.frame-books a:hover", {QStringLiteral("background-color: #1F4E79"),
                                           QStringLiteral("color: #FFFFFF")});
    return css;
}

// ---- The compare pages' sheets (books/style/bible*.css) ----------------------------------------

struct BibleTheme {
    const char* file;
    Rgb pane;    // the theme's pane colour
    Rgb accent;  // the theme's accent text
    Rgb border;  // the theme's border colour
};

// The menu themes' accent and border colours; the deep themes and Silver, which name none,
// get colours of their own family.
const BibleTheme kBibleThemes[] = {
    {"bibleDefault.css", {240, 240, 240}, {0x00, 0x66, 0xDD}, {0x00, 0x33, 0xDD}},
    {"bibleBlue.css", {200, 232, 255}, {0x00, 0x66, 0xDD}, {0x00, 0x33, 0xDD}},
    {"bibleGreen.css", {227, 250, 185}, {0x00, 0x77, 0x00}, {0x7E, 0xA0, 0x46}},
    {"biblePurple.css", {221, 221, 255}, {0x00, 0x00, 0x6A}, {0x81, 0x81, 0xFF}},
    {"bibleYellow.css", {245, 246, 215}, {0x72, 0x72, 0x00}, {0xB2, 0xB2, 0x00}},
    {"biblePink.css", {255, 201, 248}, {0x6D, 0x1D, 0x55}, {0xE8, 0x6F, 0xA2}},
    {"bibleOrange.css", {255, 222, 173}, {0xBF, 0x63, 0x00}, {0xFF, 0x99, 0x00}},
    {"bibleSilver.css", {241, 241, 241}, {0x44, 0x48, 0x4C}, {0x99, 0x99, 0x99}},
    {"bibleDeepBlue.css", {189, 228, 255}, {11, 79, 138}, {11, 79, 138}},
    {"bibleDeepPurple.css", {201, 201, 255}, {61, 44, 141}, {106, 90, 205}},
    {"bibleMilkyYellow.css", {255, 255, 103}, {0xC2, 0x92, 0x00}, {0xC2, 0x92, 0x00}},
    {"bibleMilkyPink.css", {255, 201, 248}, {0x6D, 0x1D, 0x55}, {0xC8, 0x00, 0x00}},
    {"bibleWatermelonYellow.css", {255, 255, 103}, {0x45, 0x7A, 0x00}, {0x45, 0x7A, 0x00}},
    {"bibleRiceWhite.css", {250, 250, 250}, {0x85, 0x87, 0x87}, {0x85, 0x87, 0x87}},
};

// The books folder's sheet for bible.css (the initial theme's).
const char* const kInitialBibleSheet = "bibleDeepBlue.css";

// The compare page background is the pane lightened by 60%. For example, (200, 232, 255) becomes
// (233, 246, 255). The accent is darkened until it reaches 4.5:1 on that background. The muted
// colour is that accent lightened by 40% and made readable again. line is the border lightened by
// 60%, for faint row separators.
QString bibleSheet(const BibleTheme& theme)
{
    const Rgb background = lighten(theme.pane, 0.6);
    const Rgb accent = readableOn(theme.accent, background);
    const Rgb muted = readableOn(lighten(accent, 0.4), background);
    const Rgb line = lighten(theme.border, 0.6);
    const QString sans = QLatin1String(kSans), serif = QLatin1String(kSerif);
    QString css = QStringLiteral("/* Compare pages: %1. */\r\n").arg(QLatin1String(theme.file));
    css += rule("body", {QStringLiteral("margin: 0"),
                         QStringLiteral("background-color: %1").arg(cssColour(background)),
                         QStringLiteral("color: %1").arg(cssColour(kInk)),
                         QStringLiteral("font-family: %1").arg(serif)});
    css += rule(".page", {QStringLiteral("max-width: 96em"), QStringLiteral("margin: 0 auto"),
                          QStringLiteral("padding: 18px 28px 40px")});
    css += rule("h1", {QStringLiteral("font-family: %1").arg(sans),
                       QStringLiteral("font-size: 28px"), QStringLiteral("margin: 0 0 6px"),
                       QStringLiteral("color: %1").arg(cssColour(accent))});
    // The raw border colour draws the strong rules under the chapter row and the table heading;
    // the lighter line separates the verse rows.
    css += rule(".chapters", {QStringLiteral("font-family: %1").arg(sans),
                              QStringLiteral("font-size: 13px"), QStringLiteral("line-height: 2"),
                              QStringLiteral("margin: 0"), QStringLiteral("padding-bottom: 8px"),
                              QStringLiteral("border-bottom: 2px solid %1")
                                  .arg(cssColour(theme.border))});
    css += rule(".chapters .label", {QStringLiteral("font-weight: bold"),
                                     QStringLiteral("text-transform: uppercase"),
                                     QStringLiteral("letter-spacing: 0.08em"),
                                     QStringLiteral("color: %1").arg(cssColour(muted)),
                                     QStringLiteral("margin-right: 8px")});
    css += rule(".chapters a", {QStringLiteral("text-decoration: none"),
                                QStringLiteral("padding: 1px 5px"),
                                QStringLiteral("border-radius: 3px")});
    // The current chapter shows as an accent-coloured chip with white text.
    css += rule(".chapters a.current", {QStringLiteral("background-color: %1").arg(cssColour(accent)),
                                        QStringLiteral("color: #FFFFFF")});
    // With a fixed layout at full width, the column widths come from the first row: the verse
    // column takes 2.6em and the translation columns share the rest equally.
    css += rule("table.compare", {QStringLiteral("border-collapse: collapse"),
                                  QStringLiteral("width: 100%"),
                                  QStringLiteral("table-layout: fixed"),
                                  QStringLiteral("margin-top: 10px")});
    css += rule(".compare th", {QStringLiteral("font-family: %1").arg(sans),
                                QStringLiteral("font-size: 15px"), QStringLiteral("text-align: left"),
                                QStringLiteral("color: %1").arg(cssColour(accent)),
                                QStringLiteral("padding: 6px 12px"),
                                QStringLiteral("border-bottom: 1px solid %1")
                                    .arg(cssColour(theme.border))});
    css += rule(".compare th.v", {QStringLiteral("width: 2.6em")});
    css += rule(".compare th .edition", {QStringLiteral("display: block"),
                                         QStringLiteral("font-weight: normal"),
                                         QStringLiteral("font-size: 11px"),
                                         QStringLiteral("text-transform: uppercase"),
                                         QStringLiteral("letter-spacing: 0.06em"),
                                         QStringLiteral("color: %1").arg(cssColour(muted))});
    css += rule(".compare td", {QStringLiteral("vertical-align: top"),
                                QStringLiteral("padding: 6px 12px"),
                                QStringLiteral("font-size: 16px"),
                                QStringLiteral("line-height: 1.55"),
                                QStringLiteral("border-bottom: 1px solid %1").arg(cssColour(line))});
    css += rule(".compare td.v", {QStringLiteral("font-family: %1").arg(sans),
                                  QStringLiteral("font-size: 12px"),
                                  QStringLiteral("color: %1").arg(cssColour(muted)),
                                  QStringLiteral("text-align: right"),
                                  QStringLiteral("padding: 9px 4px 6px 0")});
    css += rule(".nav", {QStringLiteral("display: flex"),
                         QStringLiteral("justify-content: space-between"),
                         QStringLiteral("font-family: %1").arg(sans),
                         QStringLiteral("font-size: 14px"), QStringLiteral("margin-top: 18px")});
    css += rule("a:link, a:visited", {QStringLiteral("color: %1").arg(cssColour(accent))});
    css += rule("a:hover, a:active", {QStringLiteral("color: #FFFFFF"),
                                      QStringLiteral("background-color: %1").arg(cssColour(accent))});
    css += rule("body.frame", {QStringLiteral("padding: 10px 12px"),
                               QStringLiteral("font-family: %1").arg(sans),
                               QStringLiteral("font-size: 13px")});
    css += rule(".frame-title", {QStringLiteral("font-weight: bold"), QStringLiteral("margin: 0"),
                                 QStringLiteral("color: %1").arg(cssColour(accent))});
    css += rule(".frame h2", {QStringLiteral("font-size: 11px"),
                              QStringLiteral("text-transform: uppercase"),
                              QStringLiteral("letter-spacing: 0.1em"),
                              QStringLiteral("color: %1").arg(cssColour(muted)),
                              QStringLiteral("margin: 14px 0 4px")});
    css += rule(".frame ul", {QStringLiteral("list-style: none"), QStringLiteral("padding: 0"),
                              QStringLiteral("margin: 0")});
    css += rule(".frame ul a", {QStringLiteral("display: block"),
                                QStringLiteral("padding: 2px 6px"),
                                QStringLiteral("text-decoration: none"),
                                QStringLiteral("border-radius: 3px")});
    return css;
}

// ---- The contents variants ---------------------------------------------------------------------

// The contents page of the initial theme, shipped as index.htm.
const char* const kInitialContents = "index-blue.htm";

// The raw pane and accent of each contents file; contentsVariants returns these with readable
// accents.
const std::vector<ContentsColours> kContentsVariants = {
    {"index-light-purple.htm", {221, 221, 255}, {0x00, 0x00, 0x6A}},
    {"index-light-blue.htm", {200, 232, 255}, {0x00, 0x66, 0xDD}},
    {"index-green.htm", {227, 250, 185}, {0x00, 0x77, 0x00}},
    {"index-yellow.htm", {245, 246, 215}, {0x72, 0x72, 0x00}},
    {"index-pink.htm", {255, 201, 248}, {0x6D, 0x1D, 0x55}},
    {"index-orange.htm", {255, 222, 173}, {0xBF, 0x63, 0x00}},
    {"index-blue.htm", {189, 228, 255}, {11, 79, 138}},
    {"index-purple.htm", {201, 201, 255}, {61, 44, 141}},
};

}  // namespace

// Built on the first call and kept for the rest of the process, so the returned reference stays
// valid. Each accent is darkened until it reaches 4.5:1 against its pane lightened by 35%.
const std::vector<ContentsColours>& contentsVariants()
{
    static const std::vector<ContentsColours> readable = [] {
        std::vector<ContentsColours> list = kContentsVariants;
        for (ContentsColours& c : list)
            c.accent = readableOn(c.accent, lighten(c.pane, 0.35));
        return list;
    }();
    return readable;
}

// Finds the variant whose file matches kInitialContents, and falls back to the first entry if no
// name matches.
const ContentsColours& initialContentsVariant()
{
    for (const ContentsColours& variant : contentsVariants()) {
        if (QLatin1String(variant.file) == QLatin1String(kInitialContents))
            return variant;
    }
    return contentsVariants().front();
}

std::vector<NamedFile> pageFolderThemeFiles()
{
    std::vector<NamedFile> files;
    for (const TextSize& size : kSizes) {
        for (const SheetFamily& family : kFamilies) {
            const QString name = QStringLiteral("%1-%2.css")
                                     .arg(QLatin1String(family.file), QLatin1String(size.suffix));
            files.push_back({name, chapterSheet(family, size).toUtf8()});
        }
        files.push_back({QStringLiteral("css-milky-yellow-%1.css").arg(QLatin1String(size.suffix)),
                         milkySheet(size).toUtf8()});
    }
    files.push_back({QStringLiteral("css.css"),
                     chapterSheet(kFamilies[0], kSizes[0]).toUtf8()});
    files.push_back({QStringLiteral("main.css"), contentsSheet().toUtf8()});
    for (NamedFile& image : drawThemeImages()) {
        // The name is compared and the bytes are copied before the move below, which would leave
        // image empty.
        if (image.name == initialThemeImage())
            files.push_back({QStringLiteral("Image1.jpg"), image.bytes});
        files.push_back(std::move(image));
    }
    for (const char* gif : {"prev.gif", "up.gif", "next.gif"})
        files.push_back({QLatin1String(gif), drawNavigationGif(QLatin1String(gif))});
    return files;
}

// Returns the 14 theme sheets plus bible.css, a copy of bibleDeepBlue.css. The names are relative
// to books/, and fillTree adds that prefix.
std::vector<NamedFile> bibleSheets()
{
    std::vector<NamedFile> files;
    for (const BibleTheme& theme : kBibleThemes) {
        const QByteArray css = bibleSheet(theme).toUtf8();
        files.push_back({QStringLiteral("style/") + QLatin1String(theme.file), css});
        if (QLatin1String(theme.file) == QLatin1String(kInitialBibleSheet))
            files.push_back({QStringLiteral("style/bible.css"), css});
    }
    return files;
}

}  // namespace setup
