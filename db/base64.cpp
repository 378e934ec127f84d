// Base64 text of binary values, as result texts carry them.
#include "db/qvs_db.h"

#include <cstring>

// Returns a zero-terminated qv_Calloc text, or NULL when the size passes INT32_MAX or no memory is
// left.
char* Base64Encode(const void* bytes, int32_t count)
{
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (count < 0 || (count > 0 && !bytes))
        count = 0;
    // Four characters per three bytes, CR LF after every 76, and room to spare.
    int64_t encoded = int64_t(count) * 4 / 3;
    // Example: count 100 gives encoded 133 and size 145; the text needs 136 characters, one CR LF
    // and the terminator.
    int64_t size = encoded + 2 * (encoded / 76) + 10;
    if (size > INT32_MAX)
        return nullptr;
    auto* text = static_cast<char*>(qv_Calloc(1, int32_t(size)));
    if (!text)
        return nullptr;
    const auto* in = static_cast<const unsigned char*>(bytes);
    char* out = text;
    int32_t groups = 0;
    int32_t i = 0;
    for (; i + 3 <= count; i += 3) {
        // Three bytes packed big-endian into 24 bits, read out as four 6-bit indices from the top.
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
        // 19 groups make the 76 characters of a line.
        if (++groups == 19) {
            *out++ = '\r';
            *out++ = '\n';
            groups = 0;
        }
    }
    int32_t rest = count - i;
    if (rest > 0) {
        // One or two last bytes are padded with zero bits, and '=' fills the missing characters:
        // one byte 0x4D gives "TQ==".
        uint32_t v = uint32_t(in[i]) << 16;
        if (rest == 2)
            v |= uint32_t(in[i + 1]) << 8;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = 0;
    return text;
}
