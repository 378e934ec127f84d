// Date and time records, their ODBC texts and the user's locale format.
#include "common/qvs_common.h"

#include "platform/qtstring.h"
#include "platform/u16.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Buffer size in UTF-16 units used for the ODBC text; qv_DateTimeToString rejects any result of
// this length or longer.
constexpr int32_t kTextUnits = 64;

// The leading decimal number of text (blanks and a sign allowed), as the runtime's _wtoi reads it.
int32_t readNumber(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (v < INT32_MAX)
            v = v * 10 + (text[i] - u'0');
    if (v > INT32_MAX)
        v = INT32_MAX;
    return int32_t(negative ? -v : v);
}

// Fraction digits as an integer in the 16-bit milliseconds field. A longer fraction than fits
// (drivers send up to nine digits) keeps its leading digits, so it still reads as the same
// fraction when written back.
uint16_t readFraction(std::u16string_view text)
{
    uint32_t v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        uint32_t next = v * 10 + uint32_t(c - u'0');
        // Example: "123456789" keeps 12345, because the next step, 123456, exceeds 0xFFFF.
        if (next > 0xFFFF)
            break;
        v = next;
    }
    return uint16_t(v);
}

// The pieces of text between separators, at most `count` of them.
template <size_t N>
void split(std::u16string_view text, std::u16string_view separators, std::u16string_view (&parts)[N])
{
    // When there are fewer than N pieces, the remaining views stay empty and read as 0. Text after
    // the Nth piece is dropped.
    size_t k = 0;
    while (k < N) {
        size_t end = text.find_first_of(separators);
        parts[k++] = text.substr(0, end);
        if (end == std::u16string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

bool hasDate(const SYSTEMTIME& t)
{
    // A date counts only when year, month and day are all nonzero; a zeroed record has none.
    return t.wYear && t.wMonth && t.wDay;
}

}  // namespace

void qv_GetCurrentDateTime(SYSTEMTIME* time)
{
    if (!time)
        return;
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The millisecond within the current second, taken from the same clock reading as the seconds.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the adjustments below.
    localtime_r(&seconds, &local);
    time->wYear = uint16_t(local.tm_year + 1900);
    time->wMonth = uint16_t(local.tm_mon + 1);
    time->wDayOfWeek = uint16_t(local.tm_wday);
    time->wDay = uint16_t(local.tm_mday);
    time->wHour = uint16_t(local.tm_hour);
    time->wMinute = uint16_t(local.tm_min);
    time->wSecond = uint16_t(local.tm_sec);
    time->wMilliseconds = uint16_t(ms);
}

// Returns 0 for null arguments or a DATE without a date. An unknown kind returns 1 and leaves the
// text empty. The year is not padded: year 7, month 3, day 9 gives "7-03-09".
int32_t qv_DateTimeToODBC(const SYSTEMTIME* time, char16_t* text, int32_t fraction, int32_t kind)
{
    if (!time || !text)
        return 0;
    *text = 0;
    std::u16string out;
    switch (kind) {
    case QV_ODBC_DATE:
        if (!hasDate(*time))
            return 0;
        out = platform::format16(u"%d-%02d-%02d", time->wYear, time->wMonth, time->wDay);
        break;
    case QV_ODBC_TIME:
    case QV_ODBC_TIMESTAMP:
        // A timestamp without a date writes only the time.
        if (kind == QV_ODBC_TIMESTAMP && hasDate(*time))
            out = platform::format16(u"%d-%02d-%02d ", time->wYear, time->wMonth, time->wDay);
        out += platform::format16(u"%02d:%02d:%02d", time->wHour, time->wMinute, time->wSecond);
        if (fraction)
            out += platform::format16(u".%d", time->wMilliseconds);
        break;
    default:
        return 1;
    }
    qv_StrSetText(text, out.c_str(), kTextUnits);
    return 1;
}

int32_t qv_ODBCToDateTime(const char16_t* text, SYSTEMTIME* time, int32_t kind)
{
    // The record is zeroed first, so it is left empty on every failure path.
    if (time)
        std::memset(time, 0, sizeof *time);
    if (!text || !*text || !time)
        return 0;
    std::u16string_view all(text);
    bool dash = all.find(u'-') != all.npos;
    bool colon = all.find(u':') != all.npos;
    if ((kind == QV_ODBC_DATE && !dash) || (kind == QV_ODBC_TIME && !colon) ||
        (kind == QV_ODBC_TIMESTAMP && !dash && !colon) ||
        (kind != QV_ODBC_DATE && kind != QV_ODBC_TIME && kind != QV_ODBC_TIMESTAMP))
        return 0;

    std::u16string_view date;
    std::u16string_view clock;
    // The first blank separates the date from the time. Without a blank, a dash means the text is
    // all date, and otherwise it is all time.
    size_t blank = all.find(u' ');
    if (blank != all.npos) {
        date = all.substr(0, blank);
        clock = all.substr(blank + 1);
    } else if (dash) {
        date = all;
    } else {
        clock = all;
    }
    if (kind != QV_ODBC_TIME) {
        std::u16string_view parts[3];
        split(date, u"-", parts);
        time->wYear = uint16_t(readNumber(parts[0]));
        time->wMonth = uint16_t(readNumber(parts[1]));
        time->wDay = uint16_t(readNumber(parts[2]));
    }
    if (kind != QV_ODBC_DATE) {
        std::u16string_view parts[4];
        // Both ':' and '.' separate, so the fourth piece holds the fraction digits.
        split(clock, u":.", parts);
        time->wHour = uint16_t(readNumber(parts[0]));
        time->wMinute = uint16_t(readNumber(parts[1]));
        time->wSecond = uint16_t(readNumber(parts[2]));
        time->wMilliseconds = readFraction(parts[3]);
    }
    return 1;
}

// Formats the date in the system locale's short format and the time in its long format without the
// zone part. An invalid date or time for the kind, an unknown kind, or a result that does not fit
// returns 0.
int32_t qv_DateTimeToString(const SYSTEMTIME* time, char16_t* text, int32_t kind)
{
    if (!time || !text)
        return 0;
    *text = 0;
    QLocale locale = QLocale::system();
    QDate date(time->wYear, time->wMonth, time->wDay);
    QTime clock(time->wHour, time->wMinute, time->wSecond);
    // The long time format with its time-zone part left out: hours, minutes and seconds.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    QString out;
    switch (kind) {
    case QV_ODBC_DATE:
        if (!date.isValid())
            return 0;
        out = locale.toString(date, QLocale::ShortFormat);
        break;
    case QV_ODBC_TIME:
        if (!clock.isValid())
            return 0;
        out = locale.toString(clock, timeFormat);
        break;
    case QV_ODBC_TIMESTAMP:
        if (!date.isValid() || !clock.isValid())
            return 0;
        out = locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(clock, timeFormat);
        break;
    default:
        return 0;
    }
    if (out.isEmpty() || out.size() >= kTextUnits)
        return 0;
    qv_StrCopy(text, platform::u16ptr(out));
    return 1;
}

// Parses the ODBC text and then formats the record. A failure in either step returns 0.
int32_t qv_ODBCToString(const char16_t* odbc, char16_t* text, int32_t kind)
{
    SYSTEMTIME time;
    if (!qv_ODBCToDateTime(odbc, &time, kind))
        return 0;
    return qv_DateTimeToString(&time, text, kind);
}
