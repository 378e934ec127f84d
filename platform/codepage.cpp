// 8-bit code pages through glibc iconv. Windows' code page 936 is GBK (not GB2312), which glibc
// calls "CP936"; 950 is "CP950". A character that the code page cannot hold becomes '?', as
// Windows writes its default character.
#include "platform/codepage.h"

#include "platform/u16.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

const char* iconvName(unsigned codePage)
{
    switch (codePage) {
    case CP_BIG5: return "CP950";
    case CP_GBK: return "CP936";
    default: return nullptr;
    }
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool encodeCodePage(std::u16string_view text, unsigned codePage, std::string& out,
                    size_t* unmapped)
{
    out.clear();
    if (unmapped)
        *unmapped = 0;
    if (codePage == CP_UTF8) {
        // A lone surrogate has no UTF-8 form: it is written as U+FFFD and counted.
        if (unmapped)
            for (size_t i = 0; i < text.size(); ++i) {
                if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
                    ++i;
                else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i]))
                    ++*unmapped;
            }
        out = toUtf8(text);
        return true;
    }
    const char* name = iconvName(codePage);
    if (!name)
        return false;
    Converter conv(name, "UTF-16LE");
    if (!conv.ok())
        return false;
    // iconv wants little-endian bytes; char16_t is native, which on our targets is the same.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "UTF-16LE input expected");
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    size_t inLeft = text.size() * 2;
    out.resize(text.size() * 2 + 16);
    size_t done = 0;
    while (inLeft > 0) {
        char* dst = out.data() + done;
        size_t dstLeft = out.size() - done;
        size_t rc = iconv(conv.get(), &in, &inLeft, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ: no mapping (or a lone surrogate); EINVAL: a high surrogate at the very end.
        // Either way one character becomes '?' and the conversion goes on after it.
        size_t unit = size_t(in - reinterpret_cast<const char*>(text.data())) / 2;
        size_t skip = (isHighSurrogate(text[unit]) && unit + 1 < text.size() &&
                       isLowSurrogate(text[unit + 1])) ? 2 : 1;
        if (done == out.size())
            out.resize(out.size() * 2);
        out[done++] = '?';
        if (unmapped)
            ++*unmapped;
        in += skip * 2;
        inLeft -= skip * 2;
    }
    // Flush any shift state (none for these code pages, but iconv asks for it).
    for (;;) {
        char* dst = out.data() + done;
        size_t dstLeft = out.size() - done;
        size_t rc = iconv(conv.get(), nullptr, nullptr, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (rc != size_t(-1) || errno != E2BIG)
            break;
        out.resize(out.size() * 2);
    }
    out.resize(done);
    return true;
}

bool decodeCodePage(std::string_view bytes, unsigned codePage, std::u16string& out)
{
    out.clear();
    if (codePage == CP_UTF8) {
        out = fromUtf8(bytes);
        return true;
    }
    const char* name = iconvName(codePage);
    if (!name)
        return false;
    Converter conv("UTF-16LE", name);
    if (!conv.ok())
        return false;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    out.resize(bytes.size() + 16);
    size_t done = 0;  // in units
    while (inLeft > 0) {
        char* dst = reinterpret_cast<char*>(out.data() + done);
        size_t dstLeft = (out.size() - done) * 2;
        size_t rc = iconv(conv.get(), &in, &inLeft, &dst, &dstLeft);
        done = out.size() - dstLeft / 2;
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ: a byte that starts no character; EINVAL: a lead byte cut off at the end.
        if (done == out.size())
            out.resize(out.size() * 2);
        out[done++] = 0xFFFD;
        ++in;
        --inLeft;
    }
    out.resize(done);
    return true;
}

}  // namespace platform
