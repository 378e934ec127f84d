/*
 * Checks format16, a printf-style formatter over char16_t format strings that returns a
 * std::u16string, and sformat16, which writes into a fixed buffer. Each case wraps one call in a
 * lambda, and expectAll runs it and compares the results as UTF-8. In these formats %s and %ls
 * take wide text, while %S and %hs take 8-bit UTF-8 text. Floating-point output keeps a '.'
 * whatever the C numeric locale is.
 */
#include "platform/u16.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

using namespace platform;

namespace {

// run delays the call so that expectAll makes it and labels a mismatch with name.
struct FormatCase {
    const char* name;
    std::u16string expected;
    std::function<std::u16string()> run;
};

void expectAll(const std::vector<FormatCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(toUtf8(c.run()), toUtf8(c.expected)) << c.name;
}

}  // namespace

TEST(Format16, TextAndCharacters)
{
    expectAll({
        {"wide text", u"[神造天地]", [] { return format16(u"[%s]", u"神造天地"); }},
        {"null text", u"(null)", [] { return format16(u"%s", static_cast<char16_t*>(nullptr)); }},
        {"utf-8 text", u"神 1", [] { return format16(u"%S %d", "神", 1); }},
        {"hs is 8-bit, ls wide", u"a b", [] { return format16(u"%hs %ls", "a", u"b"); }},
        {"left in width", u"[ab   ]", [] { return format16(u"[%-5s]", u"ab"); }},
        {"right in width", u"[   ab]", [] { return format16(u"[%5s]", u"ab"); }},
        {"precision cuts", u"[Gen]", [] { return format16(u"[%.3s]", u"Genesis"); }},
        {"star width and precision", u"[  Gen]", [] { return format16(u"[%*.*s]", 5, 3, u"Genesis"); }},
        {"char", u"[神]", [] { return format16(u"[%c]", int(u'神')); }},
        {"char in width", u"[  x]", [] { return format16(u"[%3c]", int(u'x')); }},
        {"separator and blank", u"a, b", [] { return format16(u"a%c b", int(u',')); }},
        {"percent", u"100%", [] { return format16(u"%d%%", 100); }},
        {"unknown conversion kept", u"%q 5", [] { return format16(u"%q %d", 5); }},
        {"trailing percent dropped", u"x", [] { return format16(u"x%"); }},
    });
}

TEST(Format16, Integers)
{
    expectAll({
        {"negative", u"-42", [] { return format16(u"%d", -42); }},
        {"i", u"7", [] { return format16(u"%i", 7); }},
        {"plus flag", u"+42 -1", [] { return format16(u"%+d %+d", 42, -1); }},
        {"blank flag", u"[ 42]", [] { return format16(u"[% d]", 42); }},
        {"zero pad after sign", u"-0042", [] { return format16(u"%05d", -42); }},
        {"two digits", u"03:07", [] { return format16(u"%02d:%02d", 3, 7); }},
        {"precision gives digits", u"[  007]", [] { return format16(u"[%5.3d]", 7); }},
        {"zero flag ignored with precision", u"[  007]", [] { return format16(u"[%05.3d]", 7); }},
        {"precision 0 of 0", u"[]", [] { return format16(u"[%.0d]", 0); }},
        {"left with zero flag", u"[42   ]", [] { return format16(u"[%-05d]", 42); }},
        {"negative star width is left", u"[42  ]", [] { return format16(u"[%*d]", -4, 42); }},
        {"int min", u"-2147483648", [] { return format16(u"%d", INT_MIN); }},
        {"unsigned max", u"4294967295", [] { return format16(u"%u", UINT_MAX); }},
        {"long", u"-9223372036854775808", [] { return format16(u"%ld", LONG_MIN); }},
        {"unsigned long", u"18446744073709551615", [] { return format16(u"%lu", ULONG_MAX); }},
        {"long long", u"-9223372036854775807", [] { return format16(u"%lld", -LLONG_MAX); }},
        {"I64", u"1099511627776", [] { return format16(u"%I64d", int64_t(1) << 40); }},
        {"hex", u"ff FF", [] { return format16(u"%x %X", 255, 255); }},
        {"hex padded", u"000000FF", [] { return format16(u"%08X", 255); }},
        {"I32X", u"v5496A2F3.qvs", [] { return format16(u"v%I32X.qvs", 0x5496A2F3u); }},
        {"long hex", u"ffffffffff", [] { return format16(u"%lx", 0xFFFFFFFFFFul); }},
        {"short", u"-1", [] { return format16(u"%hd", 65535); }},
        {"size", u"12", [] { return format16(u"%zu", size_t(12)); }},
    });
}

TEST(Format16, FloatingPoint)
{
    const double inf = std::numeric_limits<double>::infinity();
    expectAll({
        {"f default", u"3.141590", [] { return format16(u"%f", 3.14159); }},
        {"f precision rounds", u"3.14", [] { return format16(u"%.2f", 3.14159); }},
        {"f .7", u"1.5000000", [] { return format16(u"%.7f", 1.5); }},
        {"f zero padded negative", u"-003.142", [] { return format16(u"%08.3f", -3.14159); }},
        {"f star precision", u"2.50", [] { return format16(u"%.*f", 2, 2.5); }},
        {"f plus", u"+0.5", [] { return format16(u"%+.1f", 0.5); }},
        {"f huge", u"100000000000000000000.0", [] { return format16(u"%.1f", 1e20); }},
        {"e", u"1.234568e+04", [] { return format16(u"%e", 12345.678); }},
        {"E", u"1.234568E-04", [] { return format16(u"%E", 0.0001234567891); }},
        {"g small", u"0.0001", [] { return format16(u"%g", 0.0001); }},
        {"g switches to exponent", u"1e-05", [] { return format16(u"%g", 0.00001); }},
        {"g large", u"100000 1e+06", [] { return format16(u"%g %g", 100000.0, 1e6); }},
        {".15G of 0.1", u"0.1", [] { return format16(u"%.15G", 0.1); }},
        {".15G of 1e20: two exponent digits", u"1E+20", [] { return format16(u"%.15G", 1e20); }},
        {".15G of 1/3", u"0.333333333333333", [] { return format16(u"%.15G", 1.0 / 3); }},
        {".15G rounds", u"1.23456789012346E+17",
         [] { return format16(u"%.15G", 123456789012345678.0); }},
        {".15G whole", u"100", [] { return format16(u"%.15G", 100.0); }},
        {".15G negative zero", u"-0", [] { return format16(u"%.15G", -0.0); }},
        {".15G exponent of 3 digits", u"1E+300", [] { return format16(u"%.15G", 1e300); }},
        {".15G tiny", u"1.5E-07", [] { return format16(u"%.15G", 1.5e-7); }},
        {".7G of a float", u"0.1", [] { return format16(u"%.7G", double(0.1f)); }},
        {".7G of 1.5", u"1.5", [] { return format16(u"%.7G", 1.5); }},
        {".7G rounds", u"3.141593", [] { return format16(u"%.7G", 3.14159265); }},
        {"G in width", u"[   0.5]", [] { return format16(u"[%6G]", 0.5); }},
        {"infinity not zero padded", u"[  -INF]", [=] { return format16(u"[%06G]", -inf); }},
        {"nan", u"nan", [] { return format16(u"%g", std::numeric_limits<double>::quiet_NaN()); }},
    });
}

TEST(Format16, NumbersIgnoreTheNumericLocale)
{
    // Under the German locale, snprintf uses a decimal comma. The locale is reset to "C" before
    // any assertion, so a failed check cannot return early with the locale still changed.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        std::setlocale(LC_NUMERIC, "C");
        SKIP_FOR_MISSING_PART("locale de_DE.UTF-8 is not installed");
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    std::string localized = probe;
    std::u16string a = format16(u"%.15G", 0.1);
    std::u16string b = format16(u"%.7G", 1.5);
    std::u16string c = format16(u"%f|%e", 2.5, 2.5);
    std::setlocale(LC_NUMERIC, "C");
    // The probe shows that the locale really switched, so the dots below come from format16
    // ignoring it.
    ASSERT_EQ(localized, "0,5") << "the German locale did not take effect";
    EXPECT_EQ(toUtf8(a), "0.1");
    EXPECT_EQ(toUtf8(b), "1.5");
    EXPECT_EQ(toUtf8(c), "2.500000|2.500000e+00");
}

TEST(Format16, BufferFormCutsAndReportsTheFullLength)
{
    char16_t buf[5] = {u'x', u'x', u'x', u'x', u'x'};
    // The buffer gets at most size - 1 units plus a terminator, and the return value is the full
    // length needed. "abcdef-12" needs 9 units, so a buffer of 5 holds "abcd". A null buffer of
    // size 0 only measures, and 12345 gives 5.
    EXPECT_EQ(sformat16(buf, 5, u"%s-%d", u"abcdef", 12), 9u);
    EXPECT_EQ(std::u16string(buf), u"abcd");
    EXPECT_EQ(sformat16(buf, 5, u"%d", 42), 2u);
    EXPECT_EQ(std::u16string(buf), u"42");
    EXPECT_EQ(sformat16(nullptr, 0, u"%d", 12345), 5u);
}
