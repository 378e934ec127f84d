// The search statement built from the pane's controls: range, words, phrases, AND/OR, twelve
// terms, apostrophes, LIKE's own characters, and the cases that search nothing.
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/searchstatement.h"
#include "tests/reader/qstring_print.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// kSelect is the fixed start of every statement. kAll is the range condition for books 01 to 66,
// with its trailing space.
const QString kSelect = QStringLiteral(
    "SELECT Bible.ID, Bible.Book, Bible.BookTitle, Bible.Verse, Bible.TextData FROM Bible WHERE ");
const QString kAll = QStringLiteral("((Bible.Book >= '01') AND (Bible.Book <= '66')) ");

// Builds one term's condition as the builder should write it. The term is given already escaped,
// for example like("Lord''s") or like("100!%"), and is put between % wildcards with ! as the
// escape character.
QString like(const char* term)
{
    return QStringLiteral("(Bible.TextData LIKE '%") + QString::fromUtf8(term) +
           QStringLiteral("%' ESCAPE '!' )");
}

QString statement(const QString& range, const QString& terms)
{
    // ") " followed by " ORDER BY" leaves two spaces before ORDER BY, as the builder writes them.
    return kSelect + "(" + range + " AND " + terms + ") " + " ORDER BY Bible.ID";
}

// from and to are 0-based combo indexes: 0 is book '01', 39 is '40' and 65 is '66'. -1 leaves a
// combo with no selection.
struct StatementCase {
    const char* name;
    const char* query;
    bool andMode;
    int from;
    int to;
    QString expected;
};

TEST(SearchStatement, ControlsGiveTheStatement)
{
    // One term is written as a bare condition. Two or more are joined with AND or OR inside
    // parentheses followed by a space. An empty expected QString marks a case that searches
    // nothing.
    const StatementCase cases[] = {
        {"initial controls", "\"Abraham\"  \"Jesus Christ\"", true, 0, 65,
         statement(kAll, "(" + like("Abraham") + " AND " + like("Jesus Christ") + ") ")},
        {"one word, bare condition", "faith", true, 0, 65, statement(kAll, like("faith"))},
        {"or mode", "faith love", false, 0, 65,
         statement(kAll, "(" + like("faith") + " OR " + like("love") + ") ")},
        {"every word and phrase in the order typed", "love \"Jesus Christ\" faith", true, 0, 65,
         statement(kAll, "(" + like("love") + " AND " + like("Jesus Christ") + " AND " +
                             like("faith") + ") ")},
        {"words between and after phrases", "\"a b\" c \"d e\" f g", true, 0, 65,
         statement(kAll, "(" + like("a b") + " AND " + like("c") + " AND " + like("d e") +
                             " AND " + like("f") + " AND " + like("g") + ") ")},
        {"a quote ends a word", "love\"Jesus Christ\"faith", true, 0, 65,
         statement(kAll, "(" + like("love") + " AND " + like("Jesus Christ") + " AND " +
                             like("faith") + ") ")},
        {"empty quotes are no term", "\"the LORD\" \"\" \"Moses\"", true, 0, 65,
         statement(kAll, "(" + like("the LORD") + " AND " + like("Moses") + ") ")},
        {"empty quotes first", "\"\" faith", true, 0, 65, statement(kAll, like("faith"))},
        {"unmatched quote takes the rest", "\"grace and peace", true, 0, 65,
         statement(kAll, like("grace and peace"))},
        {"apostrophe doubled", "Lord's", true, 0, 65, statement(kAll, like("Lord''s"))},
        {"typographic apostrophes typed", "Lord\u2019s \u2018Amen\u2019", true, 0, 65,
         statement(kAll, "(" + like("Lord''s") + " AND " + like("''Amen''") + ") ")},
        {"like's own characters escaped", "100% a_b x!", true, 0, 65,
         statement(kAll, "(" + like("100!%") + " AND " + like("a!_b") + " AND " + like("x!!") +
                             ") ")},
        {"injection stays inside the literal", "x') OR 1=1 --", true, 0, 65,
         statement(kAll, "(" + like("x'')") + " AND " + like("OR") + " AND " + like("1=1") +
                             " AND " + like("--") + ") ")},
        {"single book", "faith", true, 1, 1, statement("(Bible.Book = '02')", like("faith"))},
        {"swapped range", "faith", true, 65, 0, statement(kAll, like("faith"))},
        {"new testament", "faith", true, 39, 65,
         statement("((Bible.Book >= '40') AND (Bible.Book <= '66')) ", like("faith"))},
        {"empty text", "   ", true, 0, 65, QString()},
        {"empty first phrase", "\"\"", true, 0, 65, QString()},
        {"no from book", "faith", true, -1, 65, QString()},
        {"no to book", "faith", true, 0, -1, QString()},
    };
    for (const StatementCase& c : cases) {
        // A fresh pane for every case keeps the terms of one case from carrying over to the next.
        CBibleSearchDialog pane;
        pane.QueryEdit()->setText(QString::fromUtf8(c.query));
        if (c.andMode)
            pane.OnAndClicked();
        else
            pane.OnOrClicked();
        pane.FromBookCombo()->setCurrentIndex(c.from);
        pane.ToBookCombo()->setCurrentIndex(c.to);
        // BuildSearchQuery reads only the query text, the AND/OR choice and the two book combos.
        EXPECT_EQ(pane.BuildSearchQuery(), c.expected) << c.name;
    }
}

TEST(SearchStatement, TwelveTermsAtMost)
{
    CBibleSearchDialog pane;
    // There are thirteen one-letter words. Only the first twelve become LIKE conditions, so m is
    // dropped and the twelfth term, index 11, is l.
    pane.QueryEdit()->setText(QStringLiteral("a b c d e f g h i j k l m"));
    const QString sql = pane.BuildSearchQuery();
    EXPECT_EQ(sql.count(QStringLiteral("LIKE")), 12);
    EXPECT_FALSE(sql.contains(QStringLiteral("'%m%'")));
    EXPECT_EQ(pane.Term(11), QStringLiteral("l"));
}

TEST(SearchStatement, TwelveTermsOfWordsAndPhrases)
{
    CBibleSearchDialog pane;
    // The empty quotes make no term, so the thirteen pieces give exactly twelve terms, up to the
    // phrase "n".
    pane.QueryEdit()->setText(
        QStringLiteral("a \"b c\" d \"\" e f g \"h i\" j k l m \"n\""));
    pane.BuildSearchQuery();
    const char* const expected[] = {"a", "b c", "d", "e", "f", "g", "h i", "j", "k", "l", "m", "n"};
    // Each term slot is read against one entry of expected, so the array needs at least
    // kSearchTermCount entries.
    for (int i = 0; i < kSearchTermCount; ++i)
        EXPECT_EQ(pane.Term(i), QString::fromUtf8(expected[i])) << i;
}

TEST(SearchStatement, TermsKeptUntilTheNextBuild)
{
    CBibleSearchDialog pane;
    pane.QueryEdit()->setText(QStringLiteral("faith love"));
    pane.BuildSearchQuery();
    // An empty box searches nothing and leaves the terms of the hits shown.
    pane.QueryEdit()->setText(QString());
    // An empty box gives an empty statement and keeps the terms of the last build. This lets the
    // hits already shown keep their terms.
    EXPECT_TRUE(pane.BuildSearchQuery().isEmpty());
    EXPECT_EQ(pane.Term(0), QStringLiteral("faith"));
    EXPECT_EQ(pane.Term(1), QStringLiteral("love"));
    // An empty first phrase clears them.
    pane.QueryEdit()->setText(QStringLiteral("\"\""));
    // A first phrase that is empty also gives an empty statement, but this one clears every term.
    EXPECT_TRUE(pane.BuildSearchQuery().isEmpty());
    EXPECT_TRUE(pane.Term(0).isEmpty());
    EXPECT_TRUE(pane.Term(1).isEmpty());
}

TEST(SearchStatement, BookStatementOfThePageGenerator)
{
    // The book number is written with two digits in a double parenthesis, and there are two spaces
    // before ORDER BY. 1 becomes '01' and 66 becomes '66'.
    EXPECT_EQ(searchstatement::BookStatement(1),
              kSelect + "((Bible.Book = '01'))  ORDER BY Bible.ID");
    EXPECT_EQ(searchstatement::BookStatement(66),
              kSelect + "((Bible.Book = '66'))  ORDER BY Bible.ID");
}

}  // namespace
