// SQL text generation: clauses, qualified names, quoted identifiers and typed values, every word
// taken from the keyword table. Values become literals only in the form of their SQL type; a
// value that is not of that form is refused rather than pasted into the statement.
#include "db/keywords.h"

#include "db/context.h"
#include "db/odbc.h"

#include "platform/u16.h"


#include <charconv>
#include <string_view>
#include <vector>

using qvdb::keyword;

namespace {

// Lets every builder treat a null text as an empty one, so callers may pass null for any optional
// name or value.
const char16_t* nz(const char16_t* text)
{
    return text ? text : u"";
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Consumes min..max digits at pos; false when fewer than min are there.
bool digits(std::u16string_view s, size_t& pos, size_t min, size_t max)
{
    // Stops at the first non-digit or after max digits and leaves pos there even when it returns
    // false. Example: "123x" with min 1 and max 2 consumes "12" and returns true.
    size_t start = pos;
    while (pos < s.size() && pos - start < max && isDigit(s[pos]))
        ++pos;
    return pos - start >= min;
}

bool literal(std::u16string_view s, size_t& pos, char16_t c)
{
    // Consumes c only when it is the next unit, and leaves pos in place otherwise, so optional
    // parts can be tried one after another.
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// yyyy-m-d
bool scanDate(std::u16string_view s, size_t& pos)
{
    // The year takes exactly four digits, and the month and day one or two each, with no range
    // check. So "1970-1-1" passes and "70-01-01" fails.
    return digits(s, pos, 4, 4) && literal(s, pos, u'-') && digits(s, pos, 1, 2) &&
           literal(s, pos, u'-') && digits(s, pos, 1, 2);
}

// h:m, h:m:s or h:m:s.fraction
bool scanTime(std::u16string_view s, size_t& pos)
{
    // Hours and minutes are required. "9:05" stops at the missing second colon and succeeds.
    if (!(digits(s, pos, 1, 2) && literal(s, pos, u':') && digits(s, pos, 1, 2)))
        return false;
    if (!literal(s, pos, u':'))
        return true;
    // After a second colon the seconds are required, so "9:05:" fails.
    if (!digits(s, pos, 1, 2))
        return false;
    // A point must be followed by one to nine digits: "9:05:07.5" passes and "9:05:07." fails.
    return !literal(s, pos, u'.') || digits(s, pos, 1, 9);
}

bool isDate(std::u16string_view s)
{
    size_t pos = 0;
    // The whole string must match. Trailing text after a valid prefix, as in "1970-01-01x",
    // refuses the value.
    return scanDate(s, pos) && pos == s.size();
}

bool isTime(std::u16string_view s)
{
    size_t pos = 0;
    return scanTime(s, pos) && pos == s.size();
}

bool isTimestamp(std::u16string_view s)
{
    size_t pos = 0;
    // Exactly one blank separates the date from the time, and the time takes any of scanTime's
    // forms.
    return scanDate(s, pos) && literal(s, pos, u' ') && scanTime(s, pos) && pos == s.size();
}

bool isGuid(std::u16string_view s)
{
    // Five groups of 8, 4, 4, 4 and 12 hex digits joined by hyphens, 36 units in all, with no
    // braces.
    static constexpr size_t groups[] = {8, 4, 4, 4, 12};
    size_t pos = 0;
    for (size_t g = 0; g < 5; ++g) {
        if (g > 0 && !literal(s, pos, u'-'))
            return false;
        for (size_t i = 0; i < groups[g]; ++i, ++pos) {
            if (pos >= s.size() || !isHexDigit(s[pos]))
                return false;
        }
    }
    return pos == s.size();
}

bool isHex(std::u16string_view s)
{
    // Empty input is refused, so a binary literal never ends up as a bare 0x.
    if (s.empty())
        return false;
    for (char16_t c : s) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

// [+-]digits[.digits][e[+-]digits], or [+-].digits[...]
bool isNumber(std::u16string_view s)
{
    size_t pos = 0;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-'))
        ++pos;
    size_t whole = pos;
    digits(s, pos, 0, s.size());
    size_t wholeDigits = pos - whole;
    size_t fractionDigits = 0;
    if (literal(s, pos, u'.')) {
        size_t fraction = pos;
        digits(s, pos, 0, s.size());
        fractionDigits = pos - fraction;
    }
    // At least one digit is needed on either side of the point. "." and "-" fail, while ".5" and
    // "5." pass.
    if (wholeDigits + fractionDigits == 0)
        return false;
    // An exponent needs at least one digit after its optional sign. "1e" and "1e+" fail, and
    // "-.5e3" passes.
    if (pos < s.size() && (s[pos] == u'e' || s[pos] == u'E')) {
        ++pos;
        if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-'))
            ++pos;
        if (!digits(s, pos, 1, s.size()))
            return false;
    }
    // Anything left over, such as blanks, letters or a second point, refuses the value, so only
    // numeric text goes into the statement unquoted.
    return pos == s.size();
}

// Leading blanks, a sign and decimal digits, as the runtime's wtoi reads them.
long readInt(std::u16string_view s)
{
    size_t pos = 0;
    while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'\t'))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-'))
        negative = s[pos++] == u'-';
    long value = 0;
    // Accumulation stops once the value reaches 100000000, so a long digit run cannot overflow and
    // its remaining digits are ignored. Any non-digit ends the number: "12:" gives 12 and "" gives
    // 0.
    while (pos < s.size() && isDigit(s[pos]) && value < 100000000)
        value = value * 10 + (s[pos++] - u'0');
    return negative ? -value : value;
}

// Days from 1970-01-01 to a proleptic Gregorian date (month 1..12).
long daysFromCivil(long y, long m, long d)
{
    // Counts the year from March so the leap day falls at its end. January and February belong to
    // the previous year.
    y -= m <= 2;
    // Floors into 400-year eras of 146097 days, so negative years round down as well.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // Day of the March-based year: (153 * m' + 2) / 5 is the number of days before month m', with
    // March as 0.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts the era-based count so that daysFromCivil(1970, 1, 1) is 0.
    return era * 146097 + doe - 719468;
}

// The day number of a "y-m-d[ h:m:s]" value: days with fraction since 1899-12-30 00:00:00, "0"
// for a value without its date or out of range. A day past the end of its month counts on into
// the next month.
std::u16string dayNumber(std::u16string_view value)
{
    // Finds the two date hyphens. With fewer than two the value has no date and gives "0".
    size_t first = value.find(u'-');
    size_t second = first == std::u16string_view::npos ? first : value.find(u'-', first + 1);
    if (second == std::u16string_view::npos)
        return u"0";
    // readInt skips leading blanks and stops at any non-digit. The range check below refuses what
    // it cannot use.
    long year = readInt(value.substr(0, first));
    long month = readInt(value.substr(first + 1, second - first - 1));
    std::u16string_view dayAndTime = value.substr(second + 1);
    size_t blank = dayAndTime.find(u' ');
    long day = readInt(dayAndTime.substr(0, blank));
    // The day is only checked against 31, not against the length of its month.
    if (year < 1700 || year > 2090 || month < 1 || month > 12 || day < 1 || day > 31)
        return u"0";
    long seconds = 0;
    if (blank != std::u16string_view::npos) {
        std::u16string_view time = dayAndTime.substr(blank + 1);
        size_t colon1 = time.find(u':');
        size_t colon2 = colon1 == std::u16string_view::npos ? colon1 : time.find(u':', colon1 + 1);
        // The time counts only when it has two colons and its parts are in range. Otherwise, as
        // with "9:05", seconds stay 0 and the value is the start of its day.
        if (colon2 != std::u16string_view::npos) {
            long hour = readInt(time.substr(0, colon1));
            long minute = readInt(time.substr(colon1 + 1, colon2 - colon1 - 1));
            std::u16string_view rest = time.substr(colon2 + 1);
            // The fraction after the point is dropped, so only whole seconds count.
            long second = readInt(rest.substr(0, rest.find(u'.')));
            if (hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60 && second >= 0 &&
                second <= 60)
                seconds = hour * 3600 + minute * 60 + second;
        }
    }
    // Counting from the first of the month plus day - 1 lets day 31 of a 30-day month roll into
    // the next month. Example: "1899-12-31 12:00:00" gives 1 day and 43200 seconds, which is 1.5.
    long days = daysFromCivil(year, month, 1) + (day - 1) - daysFromCivil(1899, 12, 30);
    double number = double(days) + double(seconds) / 86400.0;
    char text[64];
    // Writes seven fixed decimals. If to_chars fails, the text is left empty.
    auto [end, ec] = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, 7);
    std::string digitsText(text, ec == std::errc() ? end : text);
    size_t point = digitsText.find('.');
    // Trailing zeros and a bare point are removed: "1.5000000" becomes "1.5" and "0.0000000"
    // becomes "0".
    if (point != std::string::npos) {
        while (digitsText.back() == '0')
            digitsText.pop_back();
        if (digitsText.back() == '.')
            digitsText.pop_back();
    }
    // The text is ASCII, so each char widens to exactly one UTF-16 unit.
    return std::u16string(digitsText.begin(), digitsText.end());
}

// Appends text with every `quote` written as `doubled`.
void appendDoubled(std::u16string& out, std::u16string_view text, char16_t quote,
                   const char16_t* doubled)
{
    // Only the one quote character is replaced. Everything else, line breaks included, is copied
    // as it is.
    for (char16_t c : text) {
        if (c == quote)
            out += doubled;
        else
            out += c;
    }
}

void appendTextLiteral(std::u16string& out, std::u16string_view value)
{
    // Each single quote in the value is written as the KW_TEXT_QUOTE word, so the value cannot
    // close the literal early.
    out += keyword(qvdb::KW_TEXT_OPEN);
    appendDoubled(out, value, u'\'', keyword(qvdb::KW_TEXT_QUOTE));
    out += keyword(qvdb::KW_TEXT_CLOSE);
}

void appendEscape(std::u16string& out, int32_t id, std::u16string_view value)
{
    // The keyword entry serves as the format, with the value as its only argument. Callers check
    // the value's form before calling.
    out += platform::format16(keyword(id), std::u16string(value).c_str());
}

// Appends the literal of value for the SQL type; false (nothing appended) when the value is not of
// the type's form.
bool appendValue(std::u16string& out, std::u16string_view value, int32_t type)
{
    // Any type not listed in the cases falls to the default branch and is treated as a number.
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        appendTextLiteral(out, value);
        return true;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        // When the flag is set, wide text gets an N prefix. The quote doubling and the closing
        // word are the same as in appendTextLiteral.
        if (qv_SQLGetSQL92UnicodeStringFlag()) {
            out += u" N'";
            appendDoubled(out, value, u'\'', keyword(qvdb::KW_TEXT_QUOTE));
            out += keyword(qvdb::KW_TEXT_CLOSE);
        } else {
            appendTextLiteral(out, value);
        }
        return true;
    case SQL_DATE:
        if (!isDate(value))
            return false;
        appendEscape(out, qvdb::KW_DATE, value);
        return true;
    case SQL_TIME:
        if (!isTime(value))
            return false;
        appendEscape(out, qvdb::KW_TIME, value);
        return true;
    case SQL_TIMESTAMP: {
        // Completes partial stamps by their length. 8, 12 or 15 units (a time, with or without a
        // fraction) get 1899-12-30 in front, and 10 units (a date) get midnight appended. Example:
        // "12:30:00" becomes "1899-12-30 12:30:00".
        std::u16string stamp(value);
        if (stamp.size() == 8 || stamp.size() == 12 || stamp.size() == 15)
            stamp.insert(0, u"1899-12-30 ");
        else if (stamp.size() == 10)
            stamp += u" 00:00:00";
        if (!isTimestamp(stamp))
            return false;
        appendEscape(out, qvdb::KW_TIMESTAMP, stamp);
        return true;
    }
    case SQL_GUID:
        if (!isGuid(value))
            return false;
        appendEscape(out, qvdb::KW_GUID, value);
        return true;
    case SQL_BINARY:
    case SQL_VARBINARY:
        // Only hex digits are accepted, and the 0x prefix is added here.
        if (!isHex(value))
            return false;
        out += u"0x";
        out += value;
        return true;
    case SQL_LONGVARBINARY:
        out += u"0x00";
        return true;
    // Type 249 becomes the bare day number of its value and is never refused. A value without a
    // date gives 0.
    case 249:
        out += dayNumber(value);
        return true;
    default:
        // Any other type must look like a decimal number, which then goes into the statement
        // unquoted.
        if (!isNumber(value))
            return false;
        out += value;
        return true;
    }
}

// The items of a value: its lines split at CR or CR LF (a lone LF stays in its line); no item
// after a final line break; one empty item for an empty value.
std::vector<std::u16string_view> lines(std::u16string_view value)
{
    // Example: "a\r\nb\n c\r" gives "a" and "b\n c".
    std::vector<std::u16string_view> items;
    size_t start = 0;
    while (start < value.size()) {
        size_t cr = value.find(u'\r', start);
        if (cr == std::u16string_view::npos) {
            items.push_back(value.substr(start));
            break;
        }
        items.push_back(value.substr(start, cr - start));
        start = cr + 1;
        if (start < value.size() && value[start] == u'\n')
            ++start;
    }
    // An empty value gives one empty item, so IN and BETWEEN always have an items[0].
    if (items.empty())
        items.emplace_back();
    return items;
}

// A user's pattern: '*' first or last is the wildcard; "\*" stands for a literal '*'.
std::u16string userPattern(std::u16string_view value)
{
    std::u16string pattern(value);
    // Example: "*abc\*" becomes "%abc*". A '*' in the middle stays as it is.
    if (!pattern.empty() && pattern.front() == u'*')
        pattern.front() = u'%';
    size_t n = pattern.size();
    // A trailing star escaped by a backslash stays literal.
    if (n > 0 && pattern[n - 1] == u'*' && !(n >= 2 && pattern[n - 2] == u'\\'))
        pattern[n - 1] = u'%';
    std::u16string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only a backslash directly before '*' is dropped. Other backslashes stay.
        if (pattern[i] == u'\\' && i + 1 < pattern.size() && pattern[i + 1] == u'*')
            continue;
        out += pattern[i];
    }
    return out;
}

// table.column with the column quoted when it is not a plain name.
std::u16string qualifiedColumn(const char16_t* table, const char16_t* column, char16_t quote)
{
    // Without a table the column is returned bare, even when it holds special characters.
    std::u16string name(nz(column));
    if (!table || !*table)
        return name;
    // Quotes only when quote is nonzero and the name holds special characters. '[' closes with
    // ']', and any other quote closes with itself. If Add_Quotations returns null, the name stays
    // bare.
    if (quote && String_HasSpecialChar(name.c_str())) {
        if (char16_t* quoted = Add_Quotations(name.c_str(), quote, quote == u'[' ? u']' : quote)) {
            name = quoted;
            // The quoted copy is freed with qv_Free once it has been copied into name.
            qv_Free(quoted);
        }
    }
    // The KW_QUALIFIED entry joins the table and the column. The table itself is not quoted.
    return platform::format16(keyword(qvdb::KW_QUALIFIED), table, name.c_str());
}

int32_t length(const std::u16string& out)
{
    // The builders return the generated length, which lets callers tell it apart from
    // qv_SQLGenValue's -1.
    return int32_t(out.size());
}

}  // namespace

int32_t qv_SQLGenWhereClause(std::u16string& out, const char16_t* column)
{
    // The keyword entry is the format, and the column is its argument.
    out = platform::format16(keyword(qvdb::KW_WHERE_PARAM), nz(column));
    return 1;
}

int32_t qv_SQLGenAndClause(std::u16string& out, const char16_t* column)
{
    out = platform::format16(keyword(qvdb::KW_AND_PARAM), nz(column));
    return 1;
}

int32_t qv_SQLGenWhereJoinClause(std::u16string& out, const char16_t* left, const char16_t* right)
{
    out = platform::format16(keyword(qvdb::KW_WHERE_JOIN), nz(left), nz(right));
    return 0;
}

int32_t qv_SQLGenAndJoinClause(std::u16string& out, const char16_t* left, const char16_t* right)
{
    out = platform::format16(keyword(qvdb::KW_AND_JOIN), nz(left), nz(right));
    return 0;
}

int32_t qv_SQLGenTableName(std::u16string& out, const char16_t* qualifier, const char16_t* owner,
                           const char16_t* table, const char16_t* separator)
{
    // A null or empty qualifier or owner counts as absent. The separator goes only after a
    // qualifier.
    bool hasQualifier = qualifier && *qualifier;
    bool hasOwner = owner && *owner;
    if (hasQualifier && hasOwner)
        out = platform::format16(keyword(qvdb::KW_QUALIFIER_OWNER_TABLE), qualifier,
                                 nz(separator), owner, nz(table));
    else if (hasQualifier)
        out = platform::format16(keyword(qvdb::KW_QUALIFIER_TABLE), qualifier, nz(separator),
                                 nz(table));
    else if (hasOwner)
        out = platform::format16(keyword(qvdb::KW_QUALIFIED), owner, nz(table));
    else
        out = nz(table);
    return 0;
}

int32_t qv_SQLGenColumnName(std::u16string& out, const char16_t* table, const char16_t* column,
                            char16_t quote)
{
    // Returns the length of the qualified and possibly quoted column.
    out = qualifiedColumn(table, column, quote);
    return length(out);
}

int32_t qv_SQLGenColumnTitle(std::u16string& out, const char16_t* column, const char16_t* title)
{
    // Without a title the column stands alone.
    if (!title || !*title) {
        out = nz(column);
        return 0;
    }
    // The title goes between double quotes: its own double quotes are doubled.
    std::u16string quoted;
    // Each double quote in the title is written as the KW_IDENTIFIER_QUOTE word before the title
    // goes into the format.
    appendDoubled(quoted, title, u'"', keyword(qvdb::KW_IDENTIFIER_QUOTE));
    out = platform::format16(keyword(qvdb::KW_COLUMN_TITLE), nz(column), quoted.c_str());
    return 0;
}

int32_t qv_SQLTableSelect(std::u16string& out, const char16_t* table, const char16_t* column,
                          char16_t quote)
{
    out = keyword(qvdb::KW_SELECT);
    out += qualifiedColumn(table, column, quote);
    out += keyword(qvdb::KW_FROM);
    out += nz(table);
    return length(out);
}

int32_t qv_SQLGenSelectFrom(std::u16string& out, const char16_t* table, const char16_t* columns,
                            int32_t)
{
    // The last argument is unused. columns is pasted as given, so it must already be a valid
    // column list.
    out = keyword(qvdb::KW_SELECT);
    out += nz(columns);
    out += keyword(qvdb::KW_FROM);
    out += nz(table);
    return length(out);
}

int32_t qv_SQLTableOrderBy(std::u16string& out, const char16_t* table, const char16_t* column,
                           char16_t quote)
{
    // The keyword entries supply the leading words, followed by the qualified column.
    out = keyword(qvdb::KW_ORDER_BY) + qualifiedColumn(table, column, quote);
    return length(out);
}

int32_t qv_SQLTableGroupBy(std::u16string& out, const char16_t* table, const char16_t* column,
                           char16_t quote)
{
    out = keyword(qvdb::KW_GROUP_BY) + qualifiedColumn(table, column, quote);
    return length(out);
}

int32_t qv_SQLTableAddColumnName(std::u16string& out, const char16_t* table,
                                 const char16_t* column, char16_t quote)
{
    // Prefixes the list separator so the column can be appended to a list already built.
    out = keyword(qvdb::KW_LIST_SEPARATOR) + qualifiedColumn(table, column, quote);
    return length(out);
}

int32_t qv_SQLTableWhere(std::u16string& out, const char16_t* table, const char16_t* column,
                         int32_t sqlType, const char16_t* value, int32_t op, int32_t first,
                         char16_t quote)
{
    // first chooses WHERE for the first condition and AND for the ones after it.
    out = keyword(first ? qvdb::KW_WHERE : qvdb::KW_AND);
    out += qualifiedColumn(table, column, quote);
    // An equality with no value becomes IS NULL. Every other case goes through qv_SQLGenValue.
    if (op != SQLOP_EQUAL || (value && *value)) {
        std::u16string condition;
        // A refused value clears the whole clause and returns -1, so no half-built condition is
        // left behind.
        if (qv_SQLGenValue(condition, value, sqlType, op) < 0) {
            out.clear();
            return -1;
        }
        out += condition;
    } else {
        out += keyword(qvdb::KW_IS_NULL);
    }
    return length(out);
}

int32_t qv_SQLGenValue(std::u16string& out, const char16_t* value, int32_t sqlType, int32_t op)
{
    out.clear();
    // Outside the plain context nothing is generated and 0 is returned, so callers get an empty
    // condition.
    if (!qvdb::plainContext())
        return 0;
    std::u16string_view text(nz(value));
    bool ok = true;
    // Shared by the pattern operators. The pattern becomes a literal of the column's type, so for
    // a numeric type the added % makes isNumber refuse it.
    auto pattern = [&](int32_t negated, std::u16string_view operand) {
        out += keyword(negated ? qvdb::KW_NOT_LIKE : qvdb::KW_LIKE);
        ok = appendValue(out, operand, sqlType);
    };
    switch (op) {
    case SQLOP_EQUAL:
    case SQLOP_NOTEQUAL:
    case SQLOP_GREATER:
    case SQLOP_GREATEREQUAL:
    case SQLOP_LESS:
    case SQLOP_LESSEQUAL: {
        static constexpr int32_t words[] = {qvdb::KW_EQUAL,         qvdb::KW_NOT_EQUAL,
                                            qvdb::KW_GREATER,       qvdb::KW_GREATER_EQUAL,
                                            qvdb::KW_LESS,          qvdb::KW_LESS_EQUAL};
        // The index depends on the six operators being consecutive and in the same order as words.
        out += keyword(words[op - SQLOP_EQUAL]);
        ok = appendValue(out, text, sqlType);
        break;
    }
    case SQLOP_IN:
    case SQLOP_NOTIN: {
        out += keyword(op == SQLOP_IN ? qvdb::KW_IN : qvdb::KW_NOT_IN);
        out += keyword(qvdb::KW_LIST_OPEN);
        bool firstItem = true;
        // Each line becomes one list item. Example: "1\r\n2\r3" with a numeric type gives the
        // items 1, 2 and 3. Once an item is refused, ok stays false and later items are not
        // appended.
        for (std::u16string_view item : lines(text)) {
            if (!firstItem)
                out += keyword(qvdb::KW_LIST_SEPARATOR);
            firstItem = false;
            ok = ok && appendValue(out, item, sqlType);
        }
        out += keyword(qvdb::KW_LIST_CLOSE);
        break;
    }
    case SQLOP_BETWEEN:
    case SQLOP_NOTBETWEEN: {
        // lines() always returns at least one item, so items[0] exists. A missing second line
        // becomes an empty bound, which a numeric type refuses.
        std::vector<std::u16string_view> items = lines(text);
        out += keyword(op == SQLOP_BETWEEN ? qvdb::KW_BETWEEN : qvdb::KW_NOT_BETWEEN);
        std::u16string low;
        ok = appendValue(low, items[0], sqlType);
        // " BETWEEN" has no blank of its own: a literal that does not start with one (a number)
        // would run into the keyword.
        if (!low.empty() && low.front() != u' ' && out.back() != u' ')
            out += u' ';
        // The low bound is built apart from out so that a blank can be added before it when
        // needed.
        out += low;
        out += keyword(qvdb::KW_AND);
        ok = ok && appendValue(out, items.size() > 1 ? items[1] : std::u16string_view(), sqlType);
        break;
    }
    case SQLOP_STARTSWITH:
    case SQLOP_NOTSTARTSWITH:
        // The wildcard goes after the text. Wildcards inside the text itself are not escaped.
        pattern(op == SQLOP_NOTSTARTSWITH, std::u16string(text) + keyword(qvdb::KW_WILDCARD));
        break;
    case SQLOP_ENDSWITH:
    case SQLOP_NOTENDSWITH:
        pattern(op == SQLOP_NOTENDSWITH, keyword(qvdb::KW_WILDCARD) + std::u16string(text));
        break;
    case SQLOP_CONTAINS:
    case SQLOP_NOTCONTAINS:
        pattern(op == SQLOP_NOTCONTAINS, keyword(qvdb::KW_WILDCARD) + std::u16string(text) +
                                             keyword(qvdb::KW_WILDCARD));
        break;
    case SQLOP_LIKE:
    case SQLOP_NOTLIKE:
        // userPattern turns a leading or trailing '*' into the % wildcard.
        pattern(op == SQLOP_NOTLIKE, userPattern(text));
        break;
    case SQLOP_ISNULL:
        // The null tests take no value, so value is ignored.
        out += keyword(qvdb::KW_IS_NULL);
        break;
    case SQLOP_ISNOTNULL:
        out += keyword(qvdb::KW_IS_NOT_NULL);
        break;
    case SQLOP_VALUE:
        out += keyword(qvdb::KW_VALUE);
        ok = appendValue(out, text, sqlType);
        break;
    case SQLOP_LISTITEM:
        out += keyword(qvdb::KW_LIST_SEPARATOR);
        ok = appendValue(out, text, sqlType);
        break;
    // An unknown operator gives an empty condition of length 0.
    default:
        break;
    }
    // Any refused literal empties out and gives -1.
    if (!ok) {
        out.clear();
        return -1;
    }
    return length(out);
}

int32_t qv_SQLQuoteString(std::u16string& out, const char16_t* text, int32_t style)
{
    std::u16string_view value(nz(text));
    out.clear();
    switch (style) {
    case 2:
        // Style 2 wraps the text in double quotes only when it holds a blank or a double quote.
        // "ab" stays bare, and a b becomes "a b".
        if (value.find_first_of(u" \"") == std::u16string_view::npos) {
            out = value;
        } else {
            out = u'"';
            appendDoubled(out, value, u'"', keyword(qvdb::KW_IDENTIFIER_QUOTE));
            out += u'"';
        }
        break;
    case 3:
        // Style 3 uses backticks. If Add_ColumnName_Quotations returns null, the output stays
        // empty.
        if (char16_t* quoted = Add_ColumnName_Quotations(nz(text), u'`', u'`')) {
            out = quoted;
            qv_Free(quoted);
        }
        break;
    case 4:
        // Styles 4 and 5 place the text into the keyword entry's format without checking it.
        out = platform::format16(keyword(qvdb::KW_PARAMETER), nz(text));
        break;
    case 5:
        out = platform::format16(keyword(qvdb::KW_BRACKETS), nz(text));
        break;
    default:
        // Any other style gives a single-quoted text literal.
        appendTextLiteral(out, value);
        break;
    }
    return length(out);
}

int32_t qv_SQLBuildAlias(char16_t* text)
{
    // A null text has nothing removed, so the count is 0.
    if (!text)
        return 0;
    std::u16string_view removed(keyword(qvdb::KW_ALIAS_REMOVED));
    char16_t* write = text;
    int32_t count = 0;
    // Removes in place by compacting the string, and returns how many units were removed. Example:
    // if the table held a blank, "a b c" becomes "abc" and 2 is returned.
    for (char16_t* read = text; *read; ++read) {
        if (removed.find(*read) != std::u16string_view::npos)
            ++count;
        else
            *write++ = *read;
    }
    *write = 0;
    return count;
}
