// LIKE for the Bible databases, as a SQLite extension. SQLite's own LIKE folds only A to Z, so
// "CÆSAR" missed "Cæsar" and "JESÚS" missed "Jesús". This one folds every letter with Unicode's
// simple case folding (foldlike::FoldCase, which the reader's term marks share), keeps '%', '_'
// and the ESCAPE character of the statement, and is registered for two and three arguments, so
// statements stay plain SQL that other databases run.
//
// Speed: a pattern is compiled once per statement (kept as the function's auxiliary data) into
// its runs between '%' signs; a row's text is folded into a buffer that the compiled pattern
// owns (ASCII sixteen bytes at a time, no allocation per row) and each run is found by its first
// byte.
#include "sqlitelike/foldlike.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::array<unsigned char, 128> kAsciiFold = [] {
    std::array<unsigned char, 128> table{};
    for (int c = 0; c < 128; ++c)
        table[size_t(c)] = (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 'a' - 'A')
                                                   : (unsigned char)c;
    return table;
}();

// Appends the folded form of UTF-8 text to out; bytes that are no valid UTF-8 are kept as they
// are. out must have room for 4 bytes per input byte.
size_t foldUtf8(const unsigned char* text, int32_t length, char* out)
{
    char* w = out;
    int32_t i = 0;
    while (i < length) {
#ifdef __SSE2__
        // Sixteen ASCII bytes at a time: A to Z get 0x20 added, everything else stays.
        while (i + 16 <= length) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            if (_mm_movemask_epi8(bytes))
                break;
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                                                _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w),
                             _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20))));
            w += 16;
            i += 16;
        }
#endif
        // Eight at a time, the same way.
        constexpr uint64_t ones = 0x0101010101010101ull;
        constexpr uint64_t highs = 0x8080808080808080ull;
        while (i + 8 <= length) {
            uint64_t word;
            std::memcpy(&word, text + i, 8);
            if (word & highs)
                break;
            const uint64_t aboveZ = word + (0x7F - 'Z') * ones;
            const uint64_t fromA = word + (0x80 - 'A') * ones;
            word |= ((fromA & ~aboveZ) & highs) >> 2;
            std::memcpy(w, &word, 8);
            w += 8;
            i += 8;
        }
        if (i >= length)
            break;
        const unsigned char b = text[i];
        if (b < 0x80) {
            *w++ = char(kAsciiFold[b]);
            ++i;
            continue;
        }
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(text, i, length, c);
        if (c < 0) {
            std::memcpy(w, text + start, size_t(i - start));
            w += i - start;
            continue;
        }
        c = UChar32(foldlike::FoldCase(char32_t(c)));
        int32_t n = 0;
        U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(w), n, c);
        w += n;
    }
    return size_t(w - out);
}

// One piece of a run: folded literal text, or '_' (any one character).
struct Piece {
    bool any = false;
    std::string literal;
};

// The text between two '%' signs: its pieces and how many characters it covers.
struct Run {
    std::vector<Piece> pieces;
    int characters = 0;
};

struct Pattern {
    std::string source;        // the pattern as given, to tell a cached one from a new one
    UChar32 escape = -1;       // the ESCAPE character, -1 without
    bool never = false;        // an escape at the end: the pattern matches nothing
    std::vector<Run> runs;     // one run, or the runs before, between and after the '%' signs
    std::unique_ptr<char[]> buffer;  // the folded text of the current row
    size_t capacity = 0;
};

void addLiteral(Run& run, UChar32 c)
{
    if (run.pieces.empty() || run.pieces.back().any)
        run.pieces.emplace_back();
    char bytes[4];
    int32_t n = 0;
    const UChar32 folded = UChar32(foldlike::FoldCase(char32_t(c)));
    U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(bytes), n, folded);
    run.pieces.back().literal.append(bytes, size_t(n));
    ++run.characters;
}

void compile(Pattern& p, const unsigned char* text, int32_t length)
{
    p.runs.assign(1, Run());
    p.never = false;
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(text, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        Run& run = p.runs.back();
        if (c == p.escape) {
            if (i >= length) {
                p.never = true;
                return;
            }
            U8_NEXT(text, i, length, c);
            addLiteral(run, c < 0 ? 0xFFFD : c);
        } else if (c == '%') {
            if (!run.pieces.empty() || p.runs.size() == 1)
                p.runs.emplace_back();
        } else if (c == '_') {
            run.pieces.push_back({true, {}});
            ++run.characters;
        } else {
            addLiteral(run, c);
        }
    }
}

constexpr size_t kNoMatch = size_t(-1);

// The end of run matched at pos of text, or kNoMatch.
size_t matchAt(const Run& run, const char* text, size_t length, size_t pos)
{
    for (const Piece& piece : run.pieces) {
        if (piece.any) {
            if (pos >= length)
                return kNoMatch;
            U8_FWD_1(reinterpret_cast<const uint8_t*>(text), pos, length);
        } else {
            const size_t n = piece.literal.size();
            if (length - pos < n || std::memcmp(text + pos, piece.literal.data(), n) != 0)
                return kNoMatch;
            pos += n;
        }
    }
    return pos;
}

// The end of the leftmost match of run at or after from, or kNoMatch.
size_t find(const Run& run, const char* text, size_t length, size_t from)
{
    if (run.pieces.empty())
        return from;
    if (!run.pieces.front().any) {
        const std::string& first = run.pieces.front().literal;
        while (from <= length) {
            // Verses are short: a look for the first byte and a compare beat a general search.
            if (length - from < first.size())
                return kNoMatch;
            const void* hit = std::memchr(text + from, first[0], length - from - first.size() + 1);
            if (!hit)
                return kNoMatch;
            const size_t at = size_t(static_cast<const char*>(hit) - text);
            const size_t end = matchAt(run, text, length, at);
            if (end != kNoMatch)
                return end;
            from = at + 1;
        }
        return kNoMatch;
    }
    for (size_t at = from; at <= length;) {
        const size_t end = matchAt(run, text, length, at);
        if (end != kNoMatch)
            return end;
        if (at == length)
            break;
        U8_FWD_1(reinterpret_cast<const uint8_t*>(text), at, length);
    }
    return kNoMatch;
}

bool matches(const Pattern& p, const char* text, size_t length)
{
    if (p.never)
        return false;
    if (p.runs.size() == 1)
        return matchAt(p.runs[0], text, length, 0) == length;
    size_t pos = matchAt(p.runs.front(), text, length, 0);
    if (pos == kNoMatch)
        return false;
    for (size_t k = 1; k + 1 < p.runs.size(); ++k) {
        pos = find(p.runs[k], text, length, pos);
        if (pos == kNoMatch)
            return false;
    }
    // The last run ends the text: it starts as many characters before the end as it covers.
    const Run& last = p.runs.back();
    int32_t start = int32_t(length);
    for (int k = 0; k < last.characters; ++k) {
        if (start <= 0)
            return false;
        U8_BACK_1(reinterpret_cast<const uint8_t*>(text), 0, start);
    }
    return size_t(start) >= pos && matchAt(last, text, length, size_t(start)) == length;
}

void deletePattern(void* pattern)
{
    delete static_cast<Pattern*>(pattern);
}

// like(pattern, text) and like(pattern, text, escape): X LIKE Y [ESCAPE Z] is like(Y, X [, Z]).
void foldLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return;
    }
    UChar32 escape = -1;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const int32_t n = sqlite3_value_bytes(argv[2]);
        int32_t i = 0;
        if (e && n > 0)
            U8_NEXT(e, i, n, escape);
        if (!e || n == 0 || i != n || escape < 0) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto* patternText = sqlite3_value_text(argv[0]);
    const int32_t patternLength = sqlite3_value_bytes(argv[0]);
    const auto* text = sqlite3_value_text(argv[1]);
    const int32_t textLength = sqlite3_value_bytes(argv[1]);
    if (!patternText || !text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (patternLength > sqlite3_limit(sqlite3_context_db_handle(context),
                                      SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }

    auto* pattern = static_cast<Pattern*>(sqlite3_get_auxdata(context, 0));
    const bool cached = pattern && pattern->escape == escape &&
                        pattern->source.size() == size_t(patternLength) &&
                        std::memcmp(pattern->source.data(), patternText, size_t(patternLength)) == 0;
    std::unique_ptr<Pattern> fresh;
    if (!cached) {
        fresh = std::make_unique<Pattern>();
        pattern = fresh.get();
        pattern->source.assign(reinterpret_cast<const char*>(patternText), size_t(patternLength));
        pattern->escape = escape;
        compile(*pattern, patternText, patternLength);
    }
    const size_t need = size_t(textLength) * 4 + 4;
    if (pattern->capacity < need) {
        pattern->buffer.reset(new char[need]);
        pattern->capacity = need;
    }
    const size_t folded = foldUtf8(text, textLength, pattern->buffer.get());
    sqlite3_result_int(context, matches(*pattern, pattern->buffer.get(), folded) ? 1 : 0);
    // SQLite may free the data at once, so it is handed over last.
    if (fresh)
        sqlite3_set_auxdata(context, 0, fresh.release(), deletePattern);
}

}  // namespace

// The entry point SQLite derives from the library's name.
extern "C" __attribute__((visibility("default"))) int
sqlite3_versehalllike_init(sqlite3* db, char** error, const sqlite3_api_routines* api)
{
    (void)error;
    SQLITE_EXTENSION_INIT2(api);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function(db, "like", 2, flags, nullptr, foldLike, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "like", 3, flags, nullptr, foldLike, nullptr, nullptr);
    return rc;
}
