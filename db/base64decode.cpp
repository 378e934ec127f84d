// Decoding the base64 text that Base64Encode writes (and any standard base64 with line breaks).
#include "db/qvs_db.h"

#include <cstdint>

namespace {

// The 6-bit value of a base64 character, -1 for anything outside the alphabet.
int32_t sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

void* Base64Decode(const char* text, int32_t* length)
{
    if (!length)
        return nullptr;
    if (!text || *length < 0) {
        *length = 0;
        return nullptr;
    }
    int32_t count = *length;
    auto* bytes = static_cast<unsigned char*>(qv_Calloc(1, count + 1));
    if (!bytes) {
        *length = 0;
        return nullptr;
    }
    // Every character adds six bits; a whole byte is written as soon as eight have gathered, so
    // a last incomplete group gives the whole bytes its characters fill.
    uint32_t bits = 0;
    int32_t held = 0;
    int32_t written = 0;
    for (int32_t i = 0; i < count && text[i]; ++i) {
        int32_t value = sextet(static_cast<unsigned char>(text[i]));
        if (value < 0)
            continue;
        bits = (bits << 6) | uint32_t(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes[written++] = static_cast<unsigned char>((bits >> held) & 0xFF);
        }
    }
    *length = written;
    return bytes;
}
