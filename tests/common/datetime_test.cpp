/*
 * Checks the conversions between SYSTEMTIME records and date/time texts. Records go to ODBC-style
 * text, ODBC text comes back to records, and records or ODBC text go to locale-formatted text;
 * reading the current time is checked too. Each test walks a table of cases. From the expected
 * texts, kind 9 gives the date only, 10 the time only and 11 both, while 12 is refused. Every
 * record is built by at(), so any field it does not set is zero.
 */
#include "common/qvs_common.h"

#include "platform/u16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a record with every other field, such as wDayOfWeek, left zero. The last argument is
// stored in wMilliseconds as it is, so at(..., 7) holds 7.
SYSTEMTIME at(int y, int mo, int d, int h, int mi, int s, int fraction)
{
    SYSTEMTIME t{};
    t.wYear = uint16_t(y);
    t.wMonth = uint16_t(mo);
    t.wDay = uint16_t(d);
    t.wHour = uint16_t(h);
    t.wMinute = uint16_t(mi);
    t.wSecond = uint16_t(s);
    t.wMilliseconds = uint16_t(fraction);
    return t;
}

}  // namespace

TEST(DateTime, RecordToOdbcText)
{
    // Each case gives the record, whether to include the fraction (1) or not (0), the kind, the
    // expected return and the expected text. From the cases, a zero year drops the date part even
    // for kind 11. A zero month makes kind 9 fail with an empty text. For kind 10 the fraction 7
    // prints as ".7", not as three padded digits.
    struct Case {
        SYSTEMTIME time;
        int32_t fraction, kind, result;
        const char* text;
    } cases[] = {
        {at(2014, 12, 19, 13, 5, 7, 250), 1, 11, 1, "2014-12-19 13:05:07.250"},
        {at(2014, 12, 19, 13, 5, 7, 250), 0, 11, 1, "2014-12-19 13:05:07"},
        {at(0, 12, 19, 13, 5, 7, 250), 1, 11, 1, "13:05:07.250"},
        {at(2014, 2, 3, 4, 5, 6, 7), 1, 9, 1, "2014-02-03"},
        {at(2014, 0, 3, 4, 5, 6, 7), 0, 9, 0, ""},
        {at(2014, 2, 3, 4, 5, 6, 7), 1, 10, 1, "04:05:06.7"},
        {at(2014, 2, 3, 4, 5, 6, 7), 1, 12, 1, ""},
    };
    for (const Case& c : cases) {
        // Starts as "junk" so the empty expected texts show that a failed call still overwrites
        // the buffer.
        char16_t text[64] = u"junk";
        EXPECT_EQ(qv_DateTimeToODBC(&c.time, text, c.fraction, c.kind), c.result) << c.text;
        EXPECT_EQ(platform::toUtf8(text), c.text);
    }
}

TEST(DateTime, OdbcTextToRecord)
{
    // From the cases, a kind takes only its own part out of a longer text, and a text lacking the
    // wanted part fails. Fraction digits are stored as written, so ".5" becomes 5, not 500. The
    // last two expected fractions stop just before a sixth digit: 123456 and 99999 would both
    // exceed 65535, the largest value of the 16-bit field.
    struct Case {
        const char* text;
        int32_t kind, result;
        SYSTEMTIME expected;
    } cases[] = {
        {"1899-12-30 10:15:00", 10, 1, at(0, 0, 0, 10, 15, 0, 0)},
        {"1899-12-30 10:15:00", 9, 1, at(1899, 12, 30, 0, 0, 0, 0)},
        {"1899-12-30 10:15:00.5", 11, 1, at(1899, 12, 30, 10, 15, 0, 5)},
        {"10:15", 9, 0, at(0, 0, 0, 0, 0, 0, 0)},
        {"10:15", 11, 1, at(0, 0, 0, 10, 15, 0, 0)},
        {"2014-12-19", 10, 0, at(0, 0, 0, 0, 0, 0, 0)},
        {"2014-12-19", 11, 1, at(2014, 12, 19, 0, 0, 0, 0)},
        {"", 9, 0, at(0, 0, 0, 0, 0, 0, 0)},
        // Nine fraction digits keep their leading ones, so the value still reads as .12345.
        {"2014-12-19 13:05:07.123456789", 11, 1, at(2014, 12, 19, 13, 5, 7, 12345)},
        {"13:05:07.999999", 10, 1, at(0, 0, 0, 13, 5, 7, 9999)},
    };
    for (const Case& c : cases) {
        // Prefilled with ones so that fields the parse should clear are seen to be cleared. Every
        // failing case expects all zeros.
        SYSTEMTIME t = at(1, 1, 1, 1, 1, 1, 1);
        std::u16string text = platform::fromUtf8(c.text);
        EXPECT_EQ(qv_ODBCToDateTime(text.c_str(), &t, c.kind), c.result) << c.text;
        EXPECT_EQ(t.wYear, c.expected.wYear) << c.text;
        EXPECT_EQ(t.wMonth, c.expected.wMonth) << c.text;
        EXPECT_EQ(t.wDay, c.expected.wDay) << c.text;
        EXPECT_EQ(t.wHour, c.expected.wHour) << c.text;
        EXPECT_EQ(t.wMinute, c.expected.wMinute) << c.text;
        EXPECT_EQ(t.wSecond, c.expected.wSecond) << c.text;
        EXPECT_EQ(t.wMilliseconds, c.expected.wMilliseconds) << c.text;
    }
    SYSTEMTIME t;
    // A null text returns 0. The record is never read afterwards, so it is left uninitialised.
    EXPECT_EQ(qv_ODBCToDateTime(nullptr, &t, 9), 0);
}

TEST(DateTime, LocaleTexts)
{
    // Locale formats vary, so the checks look only for the day, minute and second digits. They
    // also require the kind-11 text to be the date text, one space, then the time text.
    SYSTEMTIME t = at(2014, 12, 19, 13, 5, 7, 0);
    char16_t text[64];
    ASSERT_EQ(qv_DateTimeToString(&t, text, 9), 1);
    std::string date = platform::toUtf8(text);
    EXPECT_NE(date.find("19"), std::string::npos) << date;
    ASSERT_EQ(qv_DateTimeToString(&t, text, 10), 1);
    std::string time = platform::toUtf8(text);
    EXPECT_NE(time.find("05"), std::string::npos) << time;
    EXPECT_NE(time.find("07"), std::string::npos) << time;  // seconds are shown
    ASSERT_EQ(qv_DateTimeToString(&t, text, 11), 1);
    EXPECT_EQ(platform::toUtf8(text), date + " " + time);
    // Kind 12 is refused, and a record whose year, month and day are zero cannot give a date.
    EXPECT_EQ(qv_DateTimeToString(&t, text, 12), 0);
    SYSTEMTIME noDate = at(0, 0, 0, 1, 2, 3, 0);
    EXPECT_EQ(qv_DateTimeToString(&noDate, text, 9), 0);
    // qv_ODBCToString parses the ODBC text and must give the same combined text as
    // qv_DateTimeToString. A time-only text cannot give a kind-9 date.
    EXPECT_EQ(qv_ODBCToString(u"2014-12-19 13:05:07", text, 11), 1);
    EXPECT_EQ(platform::toUtf8(text), date + " " + time);
    EXPECT_EQ(qv_ODBCToString(u"13:05", text, 9), 0);

    SYSTEMTIME now{};
    // The clock's values are only range-checked; the day of the week must lie within 0..6.
    qv_GetCurrentDateTime(&now);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wDayOfWeek, 6);
}
