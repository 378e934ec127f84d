// printf-style formatting of UTF-16 text. Numbers go through std::to_chars, which never looks at
// the locale, so a German LC_NUMERIC cannot turn "0.1" into "0,1". The conversions follow the
// Windows runtime of today: %g/%G trim trailing zeros and print at least two exponent digits
// ("1E+20"), %s is a char16_t text and %S an 8-bit (UTF-8) one.
#include "platform/u16.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

struct Spec {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool blank = false;
    int width = 0;
    int precision = -1;  // -1: none given
    enum Length { None, Short, Long, LongLong, Size } length = None;
};

// Copies each byte widened as unsigned char, so a byte above 0x7F becomes U+0080 to U+00FF rather
// than a sign-extended unit.
void appendAscii(std::u16string& out, const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(char16_t(static_cast<unsigned char>(s[i])));
}

// Pads the converted text to the width. The sign (or prefix) stays in front of zero padding.
void emit(std::u16string& out, const Spec& spec, std::u16string_view prefix, std::u16string_view body,
          bool zeroPad)
{
    size_t len = prefix.size() + body.size();
    // Padding is added only when the width exceeds prefix plus body. For example, width 5 with
    // prefix "-" and body "42" gives pad 2: "  -42" right-aligned, "-0042" zero-padded, "-42  "
    // left-aligned.
    size_t pad = spec.width > 0 && size_t(spec.width) > len ? size_t(spec.width) - len : 0;
    if (spec.left) {
        out.append(prefix);
        out.append(body);
        out.append(pad, u' ');
    } else if (zeroPad) {
        out.append(prefix);
        out.append(pad, u'0');
        out.append(body);
    } else {
        out.append(pad, u' ');
        out.append(prefix);
        out.append(body);
    }
}

// The sign travels apart from the magnitude, so the most negative long long arrives as a plain
// unsigned value and needs no negation here.
void formatInteger(std::u16string& out, const Spec& spec, char conv, unsigned long long magnitude,
                   bool negative)
{
    int base = (conv == 'x' || conv == 'X') ? 16 : 10;
    // 32 characters hold the 20 decimal or 16 hex digits of any 64-bit value.
    char digits[32];
    auto res = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    std::u16string body;
    size_t n = size_t(res.ptr - digits);
    if (spec.precision == 0 && magnitude == 0)
        n = 0;  // "%.0d" of 0 prints nothing, as in C
    // The precision is a minimum digit count, so "%.5d" of 42 becomes "00042".
    if (spec.precision > 0 && size_t(spec.precision) > n)
        body.append(size_t(spec.precision) - n, u'0');
    for (size_t i = 0; i < n; ++i) {
        char c = digits[i];
        // std::to_chars writes hex digits in lower case, so only 'X' needs them raised.
        if (conv == 'X' && c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
        body.push_back(char16_t(c));
    }
    std::u16string_view sign;
    // '+' and ' ' apply to d and i only. Callers of u, x and X always pass negative as false, so
    // those conversions never get a sign.
    bool isSigned = conv == 'd' || conv == 'i';
    if (negative)
        sign = u"-";
    else if (isSigned && spec.plus)
        sign = u"+";
    else if (isSigned && spec.blank)
        sign = u" ";
    // A given precision switches off the '0' flag, as in C: "%05.3d" of 7 gives "  007".
    emit(out, spec, sign, body, spec.zero && spec.precision < 0);
}

void formatDouble(std::u16string& out, const Spec& spec, char conv, double value)
{
    bool upper = conv == 'G' || conv == 'E' || conv == 'F';
    // The sign comes from the sign bit rather than a comparison, so -0.0 prints as "-0.000000".
    bool negative = std::signbit(value);
    double magnitude = std::fabs(value);
    std::u16string body;
    bool finite = std::isfinite(value);
    if (!finite) {
        appendAscii(body, std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"),
                    3);
    } else {
        // Without a precision, six digits are used, the C default for f, e and g.
        int precision = spec.precision < 0 ? 6 : spec.precision;
        std::chars_format fmt = std::chars_format::general;
        if (conv == 'f' || conv == 'F')
            fmt = std::chars_format::fixed;
        else if (conv == 'e' || conv == 'E')
            fmt = std::chars_format::scientific;
        // Room for the 309 integer digits of the largest double, the fraction and the exponent.
        std::vector<char> buf(size_t(precision) + 330);
        // With a precision, std::to_chars follows printf's rules for each format, which is where
        // %g's trimmed zeros and two-digit exponents come from.
        auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, fmt, precision);
        for (char* p = buf.data(); p < res.ptr; ++p)
            body.push_back(char16_t(upper && *p == 'e' ? 'E' : *p));
    }
    std::u16string_view sign;
    if (negative)
        sign = u"-";
    else if (spec.plus)
        sign = u"+";
    else if (spec.blank)
        sign = u" ";
    // Zero padding is used only for finite values, so "%08f" of infinity is "     inf".
    emit(out, spec, sign, body, spec.zero && finite);
}

void formatText(std::u16string& out, const Spec& spec, std::u16string_view text)
{
    // Precision caps the text at that many UTF-16 units, counting units rather than characters.
    if (spec.precision >= 0 && size_t(spec.precision) < text.size())
        text = text.substr(0, size_t(spec.precision));
    emit(out, spec, {}, text, false);
}

}  // namespace

// Walks the format once. Plain characters are copied, and each '%' is parsed as flags, width,
// precision and length, then a conversion that reads its argument and appends the formatted text.
// A null format gives an empty string.
std::u16string vformat16(const char16_t* fmt, va_list args)
{
    std::u16string out;
    if (!fmt)
        return out;
    va_list ap;
    // Arguments are read from a copy, which is ended before returning.
    va_copy(ap, args);
    const char16_t* p = fmt;
    while (*p) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        // The start of the spec is kept so an unknown conversion can be copied out whole.
        const char16_t* start = p++;
        Spec spec;
        for (;; ++p) {
            if (*p == u'-')
                spec.left = true;
            else if (*p == u'0')
                spec.zero = true;
            else if (*p == u'+')
                spec.plus = true;
            else if (*p == u' ')
                spec.blank = true;
            else if (*p == u'#')
                ;  // alternate forms are not used by the system; accepted and ignored
            else
                break;
        }
        if (*p == u'*') {
            // A '*' width comes from an int argument. A negative one means left alignment with its
            // absolute value, and INT32_MIN, which cannot be negated, becomes width 0.
            int w = va_arg(ap, int);
            if (w < 0) {
                spec.left = true;
                w = w == INT32_MIN ? 0 : -w;
            }
            spec.width = w;
            ++p;
        } else {
            // The digit loops stop once the value reaches 100000, so the int never overflows.
            while (*p >= u'0' && *p <= u'9' && spec.width < 100000)
                spec.width = spec.width * 10 + (*p++ - u'0');
        }
        if (*p == u'.') {
            ++p;
            spec.precision = 0;
            if (*p == u'*') {
                int pr = va_arg(ap, int);
                // A negative precision from '*' counts as none given, as in C.
                spec.precision = pr < 0 ? -1 : pr;
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9' && spec.precision < 100000)
                    spec.precision = spec.precision * 10 + (*p++ - u'0');
            }
        }
        bool narrowText = false;
        bool wideText = false;
        // 'h' marks a narrow text for %hs and a short for integers. 'l' or 'w' marks a wide text
        // or a long, and a second 'l' makes it long long.
        if (*p == u'h') {
            spec.length = Spec::Short;
            narrowText = true;
            ++p;
        } else if (*p == u'l' || *p == u'w') {
            spec.length = Spec::Long;
            wideText = true;
            if (*++p == u'l') {
                spec.length = Spec::LongLong;
                ++p;
            }
        } else if (*p == u'z') {
            spec.length = Spec::Size;
            ++p;
        } else if (*p == u'I') {
            // The Windows runtime's sized forms: %I32X, %I64d, and %Id for a size.
            if (p[1] == u'3' && p[2] == u'2') {
                spec.length = Spec::None;
                p += 3;
            } else if (p[1] == u'6' && p[2] == u'4') {
                spec.length = Spec::LongLong;
                p += 3;
            } else {
                spec.length = Spec::Size;
                ++p;
            }
        }
        char16_t conv = *p;
        // A format that ends inside a spec stops the output there, and the partial spec is
        // dropped.
        if (!conv)
            break;
        ++p;
        switch (conv) {
        case u'%':
            out.push_back(u'%');
            break;
        case u'd':
        case u'i': {
            long long v;
            switch (spec.length) {
            // The short arrives promoted to int and is cut back, so "%hd" of 70000 prints 4464.
            case Spec::Short: v = short(va_arg(ap, int)); break;
            case Spec::Long: v = va_arg(ap, long); break;
            case Spec::LongLong: v = va_arg(ap, long long); break;
            case Spec::Size: v = va_arg(ap, ptrdiff_t); break;
            default: v = va_arg(ap, int); break;
            }
            // Negation is done in unsigned arithmetic, where 0 minus the value cannot overflow
            // even for the most negative long long.
            unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                           : static_cast<unsigned long long>(v);
            formatInteger(out, spec, char(conv), mag, v < 0);
            break;
        }
        case u'u':
        case u'x':
        case u'X': {
            unsigned long long v;
            switch (spec.length) {
            // The unsigned short is likewise cut from the promoted value, so "%hu" of 70000 prints
            // 4464.
            case Spec::Short: v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
            case Spec::Long: v = va_arg(ap, unsigned long); break;
            case Spec::LongLong: v = va_arg(ap, unsigned long long); break;
            case Spec::Size: v = va_arg(ap, size_t); break;
            default: v = va_arg(ap, unsigned); break;
            }
            formatInteger(out, spec, char(conv), v, false);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
            formatDouble(out, spec, char(conv), va_arg(ap, double));
            break;
        case u'c':
        case u'C': {
            // The character arrives promoted to int and is kept as one UTF-16 unit.
            char16_t c = char16_t(va_arg(ap, int));
            formatText(out, spec, std::u16string_view(&c, 1));
            break;
        }
        case u's':
        case u'S': {
            // As in the wide Windows runtime: %s (and %ls) take a wide text, %S (and %hs) an
            // 8-bit one.
            bool narrow = narrowText || (conv == u'S' && !wideText);
            if (narrow) {
                const char* s = va_arg(ap, const char*);
                // A null pointer prints as "(null)" for either width.
                formatText(out, spec, s ? fromUtf8(s) : std::u16string(u"(null)"));
            } else {
                const char16_t* s = va_arg(ap, const char16_t*);
                formatText(out, spec, s ? std::u16string_view(s) : std::u16string_view(u"(null)"));
            }
            break;
        }
        default:
            // An unknown conversion is copied as it stands, consuming no argument.
            out.append(start, p);
            break;
        }
    }
    va_end(ap);
    return out;
}

std::u16string format16(const char16_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // The variadic form only gathers the arguments and hands them to vformat16.
    std::u16string out = vformat16(fmt, args);
    va_end(args);
    return out;
}

// Formats in full, then copies at most n - 1 units and a NUL. The return value is the full length,
// so the caller can see the cut: with n = 4 and "hello", dst gets "hel" and the result is 5. With
// a null dst or n of 0, nothing is written.
size_t sformat16(char16_t* dst, size_t n, const char16_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::u16string out = vformat16(fmt, args);
    va_end(args);
    if (dst && n > 0) {
        size_t k = out.size() < n - 1 ? out.size() : n - 1;
        out.copy(dst, k);
        dst[k] = 0;
    }
    return out.size();
}

}  // namespace platform
