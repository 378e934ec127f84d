// SQL text generation: the keyword table, clauses and names, and values formatted by SQL type
// (with the values that must be refused rather than pasted into a statement).
#include "tests/db/db_fixture.h"

#include "db/odbc.h"

namespace {

using dbtest::u8;

class SqlGenTest : public dbtest::DbTest {};

TEST_F(SqlGenTest, KeywordTable)
{
    struct Case {
        int32_t id;
        const char16_t* text;
    } cases[] = {
        {1, u"QuorvaneSQL"},
        {100, u"bigint"},
        {118, u"varchar"},
        {501, u"Out of memory."},
        {502, u"SELECT "},
        {537, u" BETWEEN"},
        {540, u" <="},
        {549, u"\"\""},
        {597, u" \r\n WHERE %s = ? "},
        {601, u"%s AS \"%s\""},
        {714, u"\\()|:;,=+-*/%^&!~'<>?@"},
        {932, u"SELECT * FROM %s WHERE %s %s"},
        {968, u"]"},
        {2101, u"Discussion"},
        {20029, u"COLUMN_NAME"},
        {20505, u"SYSTEM"},
        {0x10000 + 502, u"SELECT "},  // only the low 16 bits name the string
        {999, u""},
        {639, u""},
        {0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(std::u16string(qv_SQLGetKeyword(c.id)), c.text);
    }
    // The text lives in the thread's buffer until the next call.
    const char16_t* first = qv_SQLGetKeyword(503);
    qv_SQLGetKeyword(504);
    EXPECT_EQ(std::u16string(first), u" WHERE ");
}

// One formatting case: a value, its SQL type and operator, and the exact text expected, where a
// null expected text means the value must be refused.
struct ValueCase {
    const char* name;
    const char16_t* value;  // may be NULL
    int32_t type;
    int32_t op;
    const char16_t* expected;  // NULL: refused (-1, empty output)
};

class SqlGenValueTest : public dbtest::DbTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SqlGenValueTest, FormatsOrRefuses)
{
    const ValueCase& c = GetParam();
    // Starting from text that is not empty shows that the call replaces the output rather than
    // appending to it, and that a refusal leaves it empty.
    std::u16string out = u"left over";
    int32_t result = qv_SQLGenValue(out, c.value, c.type, c.op);
    if (!c.expected) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(out, u"");
        return;
    }
    EXPECT_EQ(u8(out), u8(c.expected));
    // On success the return value is the length of the text written, so the unknown-operator case
    // returns 0 with empty output.
    EXPECT_EQ(result, int32_t(out.size()));
}

// Passed in the type argument, this value selects day-number output. Two worked cases: 1900-01-01
// 12:00:00 gives 2.5, which is two days after 1899-12-30 plus half a day, and 1899-12-29 18:00:00
// gives -1 + 0.75 = -0.25.
constexpr int32_t kDayNumber = 249;

// Operators carry their own blanks and text literals add " 'x' ", so " =  'x' " has two blanks,
// while numbers follow the operator directly. A time alone is dated on the base day 1899-12-30,
// and a date alone gets 00:00:00. A long binary is always " 0x00", whatever its value. For day
// numbers, 08:00:00 adds one third, written to seven decimals. A time without seconds or with hour
// 25 adds nothing, a bad date gives 0, and 2014-02-30 runs on to 41700, two days after
// 2014-02-28's 41698.
const ValueCase kValueCases[] = {
    // Text literals: quotes doubled, so a value cannot end the literal.
    {"QuoteDoubled", u"O'Brien", SQL_VARCHAR, SQLOP_EQUAL, u" =  'O''Brien' "},
    {"InjectionStaysInLiteral", u"x' OR '1'='1", SQL_CHAR, SQLOP_EQUAL, u" =  'x'' OR ''1''=''1' "},
    {"NullIsEmptyText", nullptr, SQL_CHAR, SQLOP_NOTEQUAL, u" <>  '' "},
    {"WideWithoutFlag", u"abc", SQL_WVARCHAR, SQLOP_VALUE, u"  'abc' "},
    {"Greater", u"5", SQL_INTEGER, SQLOP_GREATER, u" > 5"},
    {"GreaterEqual", u"5", SQL_INTEGER, SQLOP_GREATEREQUAL, u" >= 5"},
    {"Less", u"5", SQL_INTEGER, SQLOP_LESS, u" < 5"},
    {"LessEqualHasNoTrailingBlank", u"5", SQL_INTEGER, SQLOP_LESSEQUAL, u" <=5"},
    // Lists: lines split at CR or CR LF; a lone LF stays in its line; no item after a final break.
    {"InTwoLines", u"a\r\nb", SQL_CHAR, SQLOP_IN, u" IN  (  'a'  ,  'b'  ) "},
    {"NotInCrOnly", u"1\r2", SQL_INTEGER, SQLOP_NOTIN, u" NOT IN  ( 1 , 2 ) "},
    {"InLoneLfStays", u"a\nb", SQL_CHAR, SQLOP_IN, u" IN  (  'a\nb'  ) "},
    {"InFinalBreakAddsNothing", u"a\r\n", SQL_CHAR, SQLOP_IN, u" IN  (  'a'  ) "},
    {"InEmptyIsOneEmptyItem", u"", SQL_CHAR, SQLOP_IN, u" IN  (  ''  ) "},
    {"InRefusesBadItem", u"1\r\n2 OR 1=1", SQL_INTEGER, SQLOP_IN, nullptr},
    {"BetweenTexts", u"a\r\nb", SQL_CHAR, SQLOP_BETWEEN, u" BETWEEN 'a'  AND  'b' "},
    {"BetweenNumbersKeepABlank", u"5\r\n7", SQL_INTEGER, SQLOP_BETWEEN, u" BETWEEN 5 AND 7"},
    {"NotBetween", u"5\r\n7", SQL_INTEGER, SQLOP_NOTBETWEEN, u" NOT BETWEEN 5 AND 7"},
    // Patterns.
    {"StartsWith", u"ab", SQL_VARCHAR, SQLOP_STARTSWITH, u" LIKE  'ab%' "},
    {"NotStartsWith", u"ab", SQL_VARCHAR, SQLOP_NOTSTARTSWITH, u" NOT LIKE  'ab%' "},
    {"EndsWith", u"ab", SQL_VARCHAR, SQLOP_ENDSWITH, u" LIKE  '%ab' "},
    {"NotContains", u"it's", SQL_VARCHAR, SQLOP_NOTCONTAINS, u" NOT LIKE  '%it''s%' "},
    {"UserPatternBothEnds", u"*abc*", SQL_VARCHAR, SQLOP_LIKE, u" LIKE  '%abc%' "},
    {"UserPatternEscapedStar", u"abc\\*", SQL_VARCHAR, SQLOP_LIKE, u" LIKE  'abc*' "},
    {"UserPatternInnerStarStays", u"a*b", SQL_VARCHAR, SQLOP_NOTLIKE, u" NOT LIKE  'a*b' "},
    {"IsNull", u"ignored", SQL_VARCHAR, SQLOP_ISNULL, u" IS NULL "},
    {"IsNotNull", u"ignored", SQL_VARCHAR, SQLOP_ISNOTNULL, u" IS NOT NULL "},
    {"ListItem", u"x", SQL_CHAR, SQLOP_LISTITEM, u" ,  'x' "},
    {"UnknownOperator", u"x", SQL_CHAR, 99, u""},
    // Dates and times: only in their forms.
    {"Date", u"2014-01-02", SQL_DATE, SQLOP_VALUE, u"  {d '2014-01-02'} "},
    {"DateInjection", u"2014-01-01'} OR 1=1 --", SQL_DATE, SQLOP_EQUAL, nullptr},
    {"Time", u"08:30:15", SQL_TIME, SQLOP_VALUE, u"  {t '08:30:15'} "},
    {"TimeNotATime", u"8 o'clock", SQL_TIME, SQLOP_VALUE, nullptr},
    {"TimestampOfATime", u"08:30:00", SQL_TIMESTAMP, SQLOP_VALUE,
     u"  {ts '1899-12-30 08:30:00'} "},
    {"TimestampOfADate", u"2014-05-01", SQL_TIMESTAMP, SQLOP_VALUE,
     u"  {ts '2014-05-01 00:00:00'} "},
    {"TimestampWithFraction", u"2014-05-01 10:11:12.345", SQL_TIMESTAMP, SQLOP_VALUE,
     u"  {ts '2014-05-01 10:11:12.345'} "},
    {"TimestampInjection", u"2014-05-01'}--", SQL_TIMESTAMP, SQLOP_VALUE, nullptr},
    {"Guid", u"6F9619FF-8B86-D011-B42D-00C04FC964FF", SQL_GUID, SQLOP_VALUE,
     u"  {guid '6F9619FF-8B86-D011-B42D-00C04FC964FF'} "},
    {"GuidMalformed", u"6F9619FF-8B86-D011-B42D-00C04FC964F'", SQL_GUID, SQLOP_VALUE, nullptr},
    // Binaries: hexadecimal digits only; long binaries always a placeholder.
    {"Binary", u"0AFF", SQL_VARBINARY, SQLOP_VALUE, u" 0x0AFF"},
    {"BinaryNotHex", u"0A; DROP TABLE t", SQL_BINARY, SQLOP_VALUE, nullptr},
    {"BinaryEmpty", u"", SQL_BINARY, SQLOP_VALUE, nullptr},
    {"LongBinary", u"anything'", SQL_LONGVARBINARY, SQLOP_VALUE, u" 0x00"},
    // Numbers: only numbers.
    {"Integer", u"-42", SQL_INTEGER, SQLOP_EQUAL, u" = -42"},
    {"Double", u"1.5e-3", SQL_DOUBLE, SQLOP_EQUAL, u" = 1.5e-3"},
    {"DecimalPointFirst", u".5", SQL_NUMERIC, SQLOP_EQUAL, u" = .5"},
    {"NumberInjection", u"1 OR 1=1", SQL_INTEGER, SQLOP_EQUAL, nullptr},
    {"NumberEmpty", u"", SQL_INTEGER, SQLOP_NOTEQUAL, nullptr},
    {"NumberComma", u"0,5", SQL_DOUBLE, SQLOP_EQUAL, nullptr},
    {"UnknownTypeNeedsANumber", u"abc", 0, SQLOP_VALUE, nullptr},
    // Day numbers since 1899-12-30.
    {"DayNumberNextDay", u"1899-12-31", kDayNumber, SQLOP_VALUE, u" 1"},
    {"DayNumberNoon", u"1900-01-01 12:00:00", kDayNumber, SQLOP_VALUE, u" 2.5"},
    {"DayNumberBadMonth", u"2014-13-01", kDayNumber, SQLOP_VALUE, u" 0"},
    {"DayNumberBeforeBase", u"1899-12-29 18:00:00", kDayNumber, SQLOP_VALUE, u" -0.25"},
    {"DayNumberSevenDigits", u"2000-01-01 08:00:00", kDayNumber, SQLOP_VALUE, u" 36526.3333333"},
    {"DayNumberTimeWithoutSeconds", u"2000-01-01 08:00", kDayNumber, SQLOP_VALUE, u" 36526"},
    {"DayNumberBadHour", u"2000-01-01 25:00:00", kDayNumber, SQLOP_VALUE, u" 36526"},
    {"DayNumberNotADate", u"x'; DROP TABLE t", kDayNumber, SQLOP_VALUE, u" 0"},
    {"DayNumberFeb30CountsOn", u"2014-02-30", kDayNumber, SQLOP_VALUE, u" 41700"},
};

// Each instance is named after its case, so a failure names the case rather than an index.
INSTANTIATE_TEST_SUITE_P(Values, SqlGenValueTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlGenTest, Sql92UnicodeFlagWritesNationalLiterals)
{
    // The flag is global to these calls, which is why it is reset at the end. Left set, it would
    // give the parameterised case WideWithoutFlag an N prefix.
    qv_SQLSetSQL92UnicodeStringFlag(1);
    std::u16string out;
    qv_SQLGenValue(out, u"abc", SQL_WVARCHAR, SQLOP_VALUE);
    EXPECT_EQ(u8(out), "  N'abc' ");
    qv_SQLGenValue(out, u"it's", SQL_WCHAR, SQLOP_EQUAL);
    EXPECT_EQ(u8(out), " =  N'it''s' ");
    // Only the wide types, SQL_WVARCHAR and SQL_WCHAR, get the N prefix; SQL_VARCHAR stays a plain
    // literal.
    qv_SQLGenValue(out, u"abc", SQL_VARCHAR, SQLOP_VALUE);  // 8-bit texts stay plain
    EXPECT_EQ(u8(out), "  'abc' ");
    qv_SQLSetSQL92UnicodeStringFlag(0);
}

TEST_F(SqlGenTest, ClausesAndNames)
{
    std::u16string out;
    struct Case {
        const char* name;
        std::function<int32_t(std::u16string&)> generate;
        // -2 stands for the length of the output, which most generators return. The clauses with a
        // ? marker return 1 and the join clauses 0.
        int32_t result;  // -2: the length of the output
        const char16_t* expected;
    } cases[] = {
        {"Where", [](auto& o) { return qv_SQLGenWhereClause(o, u"ID"); }, 1,
         u" \r\n WHERE ID = ? "},
        {"And", [](auto& o) { return qv_SQLGenAndClause(o, u"ID"); }, 1, u" \r\n AND ID = ? "},
        {"WhereJoin", [](auto& o) { return qv_SQLGenWhereJoinClause(o, u"a.x", u"b.y"); }, 0,
         u" \r\n WHERE a.x = b.y "},
        {"AndJoin", [](auto& o) { return qv_SQLGenAndJoinClause(o, u"a.x", u"b.y"); }, 0,
         u" \r\n AND a.x = b.y "},
        {"TableAll", [](auto& o) { return qv_SQLGenTableName(o, u"db", u"dbo", u"T", u"."); },
         0, u"db.dbo.T"},
        {"TableQualifier", [](auto& o) { return qv_SQLGenTableName(o, u"db", u"", u"T", u":"); },
         0, u"db:T"},
        {"TableOwner", [](auto& o) { return qv_SQLGenTableName(o, nullptr, u"dbo", u"T", u"."); },
         0, u"dbo.T"},
        {"TableAlone", [](auto& o) { return qv_SQLGenTableName(o, nullptr, nullptr, u"T", u"."); },
         0, u"T"},
        {"ColumnQuotedBrackets", [](auto& o) { return qv_SQLGenColumnName(o, u"t", u"my col", u'['); },
         -2, u"t.[my col]"},
        {"ColumnQuotedDouble", [](auto& o) { return qv_SQLGenColumnName(o, u"t", u"my col", u'"'); },
         -2, u"t.\"my col\""},
        {"ColumnPlain", [](auto& o) { return qv_SQLGenColumnName(o, u"t", u"Book_1", u'['); }, -2,
         u"t.Book_1"},
        {"ColumnWithoutTable", [](auto& o) { return qv_SQLGenColumnName(o, nullptr, u"my col", u'['); },
         -2, u"my col"},
        {"Title", [](auto& o) { return qv_SQLGenColumnTitle(o, u"t.c", u"Verse"); }, 0,
         u"t.c AS \"Verse\""},
        {"TitleQuoteDoubled", [](auto& o) { return qv_SQLGenColumnTitle(o, u"c", u"a\"b"); }, 0,
         u"c AS \"a\"\"b\""},
        {"NoTitle", [](auto& o) { return qv_SQLGenColumnTitle(o, u"c", u""); }, 0, u"c"},
        {"TableSelect", [](auto& o) { return qv_SQLTableSelect(o, u"Bible", u"Book", u'['); }, -2,
         u"SELECT Bible.Book FROM Bible"},
        {"SelectFrom", [](auto& o) { return qv_SQLGenSelectFrom(o, u"Bible", u"ID, Verse", 0); },
         -2, u"SELECT ID, Verse FROM Bible"},
        {"OrderBy", [](auto& o) { return qv_SQLTableOrderBy(o, u"B", u"ID", u'['); }, -2,
         u" ORDER BY B.ID"},
        {"GroupBy", [](auto& o) { return qv_SQLTableGroupBy(o, u"B", u"a b", u'['); }, -2,
         u" GROUP BY B.[a b]"},
        {"AddColumn", [](auto& o) { return qv_SQLTableAddColumnName(o, u"B", u"ID", u'['); }, -2,
         u" , B.ID"},
        {"WhereFirst",
         [](auto& o) { return qv_SQLTableWhere(o, u"B", u"Book", SQL_CHAR, u"01", SQLOP_EQUAL, 1, u'['); },
         -2, u" WHERE B.Book =  '01' "},
        {"WhereFurther",
         [](auto& o) { return qv_SQLTableWhere(o, u"B", u"ID", SQL_INTEGER, u"3", SQLOP_LESS, 0, u'['); },
         -2, u" AND B.ID < 3"},
        {"WhereEmptyEqualIsNull",
         [](auto& o) { return qv_SQLTableWhere(o, u"B", u"Book", SQL_CHAR, u"", SQLOP_EQUAL, 1, u'['); },
         -2, u" WHERE B.Book IS NULL "},
        {"WhereRefusedValue",
         [](auto& o) { return qv_SQLTableWhere(o, u"B", u"ID", SQL_INTEGER, u"1;", SQLOP_EQUAL, 1, u'['); },
         -1, u""},
        {"QuoteStyle2Blank", [](auto& o) { return qv_SQLQuoteString(o, u"my col", 2); }, -2,
         u"\"my col\""},
        {"QuoteStyle2Quote", [](auto& o) { return qv_SQLQuoteString(o, u"a\"b", 2); }, -2,
         u"\"a\"\"b\""},
        {"QuoteStyle2Plain", [](auto& o) { return qv_SQLQuoteString(o, u"plain", 2); }, -2,
         u"plain"},
        {"QuoteStyle3", [](auto& o) { return qv_SQLQuoteString(o, u"tab.my col", 3); }, -2,
         u"`tab`.`my col`"},
        {"QuoteStyle3Empty", [](auto& o) { return qv_SQLQuoteString(o, nullptr, 3); }, -2, u""},
        {"QuoteStyle4", [](auto& o) { return qv_SQLQuoteString(o, u"x", 4); }, -2, u"{?x}"},
        {"QuoteStyle5", [](auto& o) { return qv_SQLQuoteString(o, u"x", 5); }, -2, u"[x]"},
        {"QuoteLiteral", [](auto& o) { return qv_SQLQuoteString(o, u"O'B", 0); }, -2,
         u" 'O''B' "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from text that is not empty so that every generator is shown to replace
        // its output.
        out = u"left over";
        int32_t result = c.generate(out);
        EXPECT_EQ(u8(out), u8(c.expected));
        // This resolves the -2 sentinel against the actual output length before comparing.
        EXPECT_EQ(result, c.result == -2 ? int32_t(out.size()) : c.result);
    }
}

TEST_F(SqlGenTest, BuildAliasRemovesOperatorsInPlace)
{
    struct Case {
        const char16_t* text;
        const char16_t* expected;
        int32_t removed;
    } cases[] = {
        {u"Order Details (2)", u"Order Details 2", 2},
        {u"a\\b|c:d;e,f=g+h-i*j/k%l^m&n!o~p'q<r>s?t@u", u"abcdefghijklmnopqrstu", 20},
        {u"plain", u"plain", 0},
        {u"", u"", 0},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        // The alias is built in the caller's buffer, and the return value counts the characters
        // removed, so text.data() must be writable and end in a null character.
        EXPECT_EQ(qv_SQLBuildAlias(text.data()), c.removed);
        EXPECT_EQ(u8(text.c_str()), u8(c.expected));
    }
    // A null text is accepted and removes nothing.
    EXPECT_EQ(qv_SQLBuildAlias(nullptr), 0);
}

}  // namespace
