// Term marks, the two-line verse layout and the chapter page of a hit.
#include "app/reader/hitlistmask.h"
#include "tests/reader/qstring_print.h"

#include <gtest/gtest.h>

namespace {

using hitlist::TermMask;

// "*" where the mask is set, "." elsewhere.
std::string marks(const std::vector<bool>& mask)
{
    // One character for each mask entry, so the result has the text's length in UTF-16 units.
    std::string out;
    for (bool b : mask)
        out += b ? '*' : '.';
    return out;
}

searchstatement::Terms terms(std::initializer_list<const char*> list)
{
    // Fills the Terms slots in order from index 0 and leaves the remaining slots as they are.
    searchstatement::Terms out;
    size_t i = 0;
    for (const char* t : list)
        out[i++] = QString::fromUtf8(t);
    return out;
}

TEST(HitListMask, MarksEveryOccurrenceOfEveryTerm)
{
    // For example, in "Jesus Christ" with case ignored, "Jesus" marks units 0–4, the blank stays
    // unmarked, and "christ" marks units 6–11. The Kelvin sign folds to k, so "king" at 4–7 is
    // marked. The dotless i matches no i in the text.
    const struct {
        const char* name;
        const char* text;
        searchstatement::Terms terms;
        bool ignoreCase;
        std::string expected;
    } cases[] = {
        {"two terms, other case", "Jesus Christ", terms({"Jesus", "christ"}), true,
         "*****.******"},
        {"case kept when asked", "Jesus Christ", terms({"Jesus", "christ"}), false,
         "*****......."},
        {"twice in a verse", "love and love", terms({"love"}), true, "****.....****"},
        {"at the end", "a faith", terms({"faith"}), true, "..*****"},
        {"asterisk in the verse stays unmarked", "a*b@c", terms({"b"}), true, "..*.."},
        {"asterisks as a term mark only themselves", "a**b", terms({"**"}), true, ".**."},
        {"overlapping terms both marked", "Jesus Christ", terms({"Jesus", "Jesus Christ"}), true,
         "************"},
        {"Kelvin sign folds as the search folds it", "the king", terms({"\u212Aing"}), true,
         "....****"},
        {"dotless i marks no i", "Isaac is in it", terms({"\u0131", "Isaac"}), true,
         "*****........."},
        {"no terms", "faith", terms({}), true, "....."},
        {"empty text", "", terms({"x"}), true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marks(TermMask(QString::fromUtf8(c.text), c.terms, c.ignoreCase)), c.expected)
            << c.name;
}

TEST(HitListMask, KeepsWholeCharacters)
{
    // "e" followed by a combining acute: the term "e" marks the accent too.
    const QString accented = QStringLiteral("ne\u0301e");
    // Units: n, e, U+0301, e. The first e and its combining accent make one character, so all
    // three of the last units are marked.
    EXPECT_EQ(marks(TermMask(accented, terms({"e"}), true)), ".***");
    // Upper-casing must not shift positions: the sharp s stays one unit.
    const QString sharp = QStringLiteral("\u00DF love");
    // Folding ß to two letters would push "love" one unit right; it must stay at units 2–5.
    EXPECT_EQ(marks(TermMask(sharp, terms({"love"}), true)), "..****");
    // A character outside the basic plane counts as one character.
    const QString wide = QStringLiteral("a\U0001D400b");
    // Each character's start offset plus the end: a at 0, the surrogate pair at 1–2, b at 3, and
    // the end at 4.
    EXPECT_EQ(hitlist::CharacterBounds(wide), (std::vector<int>{0, 1, 3, 4}));
}

// Every character two pixels wide, a blank one.
int fixedWidth(const QString& piece)
{
    // The low surrogate adds nothing, so a pair counts 2 like any other character and a blank
    // counts 1.
    int w = 0;
    for (QChar c : piece)
        w += c == QLatin1Char(' ') ? 1 : (c.isLowSurrogate() ? 0 : 2);
    return w;
}

// The text of each line as laid out.
std::vector<QString> lines(const QString& text, int width, bool wholeWords)
{
    // Only two lines are kept; line numbers start at 1, and each piece's text is added to its
    // line.
    std::vector<QString> out(2);
    for (const auto& p : hitlist::LayoutVerse(text, {}, width, wholeWords, fixedWidth))
        out[size_t(p.line - 1)] += text.mid(p.start, p.length);
    return out;
}

TEST(HitListLayout, WrapsByWordsOverTwoLines)
{
    const struct {
        const char* name;
        const char* text;
        int width;
        bool wholeWords;
        std::vector<QString> expected;
    } cases[] = {
        {"fits on one line", "ab cd", 20, true, {"ab cd", ""}},
        {"second word moves whole", "abc defg", 10, true, {"abc ", "defg"}},
        {"by characters without word wrap", "abc defg", 10, false, {"abc d", "efg"}},
        {"third line is cut", "aa bb cc dd", 6, true, {"aa ", "bb "}},
        {"first word breaks at the overflow", "abcdefgh", 10, true, {"abcde", "fgh"}},
        {"long word after a blank breaks too", "a bcdefghijk", 10, true, {"a ", "bcdef"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines(QString::fromUtf8(c.text), c.width, c.wholeWords), c.expected) << c.name;
}

TEST(HitListLayout, CarriesMarksAndKeepsPairsWhole)
{
    const QString text = QStringLiteral("x\U0001D400y");
    std::vector<bool> mask(size_t(text.size()), false);
    // The mask covers both units of the pair.
    mask[1] = mask[2] = true;
    const auto placed = hitlist::LayoutVerse(text, mask, 100, true, fixedWidth);
    // Three pieces: x, the marked pair, and y.
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[1].start, 1);
    EXPECT_EQ(placed[1].length, 2);
    EXPECT_TRUE(placed[1].marked);
    EXPECT_FALSE(placed[2].marked);
    // y starts at 4, after x at 2 and the pair at 2.
    EXPECT_EQ(placed[2].x, 4);
}

TEST(HitListGoToChapter, PageNames)
{
    // Page name is B, the book, C, then the chapter padded to three digits; a verse without a
    // colon, an empty book or an empty chapter gives an empty name.
    const struct {
        const char* book;
        const char* verse;
        const char* page;
    } cases[] = {
        {"43", "3:16", "B43C003.htm"}, {"19", "119:105", "B19C119.htm"},
        {"01", "1:1", "B01C001.htm"},  {"19", "23:1", "B19C023.htm"},
        {"43", "316", ""},             {"", "3:16", ""},
        {"43", ":16", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hitlist::ChapterPageOfHit(QString::fromUtf8(c.book), QString::fromUtf8(c.verse)),
                  QString::fromUtf8(c.page))
            << c.book << " " << c.verse;
}

}  // namespace
