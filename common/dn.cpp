// Distinguished names of workspace-tree nodes: relative names as texts and as RdnKey records, their
// parsing and comparison, and the joining of relative names into distinguished names.
#include "common/qvs_common.h"

#include "common/rdnkey.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

namespace {

// Size of the RdnKey header in 16-bit units; record offsets are counted in these units from the
// record's start.
constexpr int32_t kHeaderUnits = int32_t(sizeof(RdnKey) / sizeof(char16_t));

// Texts longer than this are refused rather than overflow the heap's 32-bit sizes.
constexpr size_t kMaxUnits = INT32_MAX / sizeof(char16_t) - 64;

// Null when the text exceeds kMaxUnits or allocation fails; otherwise the copy is terminated.
char16_t* heapText(std::u16string_view s)
{
    if (s.size() > kMaxUnits)
        return nullptr;
    auto* p = static_cast<char16_t*>(qv_Malloc(int32_t((s.size() + 1) * sizeof(char16_t))));
    if (!p)
        return nullptr;
    std::copy(s.begin(), s.end(), p);
    p[s.size()] = 0;
    return p;
}

std::u16string_view view(const char16_t* s)
{
    // A null pointer reads as an empty text.
    return s ? std::u16string_view(s) : std::u16string_view();
}

// The name with every white-space character removed.
std::u16string bareName(const char16_t* name)
{
    std::u16string s(view(name));
    qv_StrRmSpaces(s.data());
    // qv_StrRmSpaces works on the buffer in place, so the string is cut back to where the
    // terminator now lies: 'Common Name ' becomes 'CommonName'.
    s.resize(size_t(qv_StrLen(s.c_str())));
    return s;
}

RdnKey* makeRecord(std::u16string_view name, std::u16string_view value, std::u16string_view key)
{
    const size_t texts = name.size() + value.size() + key.size();
    if (texts > kMaxUnits / 2)
        return nullptr;
    // Name, value and key follow the header, each one terminated. The block covers the recorded
    // length or the header plus the three texts and their terminators, whichever is more.
    const size_t units = std::max(texts + 23, size_t(kHeaderUnits) + texts + 3);
    auto* rdn = static_cast<RdnKey*>(qv_Malloc(int32_t(units * sizeof(char16_t))));
    if (!rdn)
        return nullptr;
    rdn->recordLength = int32_t(texts + 23);
    rdn->nameOffset = kHeaderUnits;
    // Each text starts after the previous one's terminator: name 'cn' and value 'x' put the value
    // at header + 3 and the key at header + 5.
    rdn->valueOffset = rdn->nameOffset + int32_t(name.size()) + 1;
    rdn->keyOffset = rdn->valueOffset + int32_t(value.size()) + 1;
    auto* base = reinterpret_cast<char16_t*>(rdn);
    auto put = [base](int32_t at, std::u16string_view s) {
        std::copy(s.begin(), s.end(), base + at);
        base[at + int32_t(s.size())] = 0;
    };
    put(rdn->nameOffset, name);
    put(rdn->valueOffset, value);
    put(rdn->keyOffset, key);
    return rdn;
}

using PartCompare = int32_t (*)(const char16_t*, const char16_t*);

int32_t compareRecords(const RdnKey* a, const RdnKey* b, PartCompare compare)
{
    // A null record sorts after a non-null one, and two nulls are equal. Otherwise name, then
    // value, then key are compared, and the first difference decides.
    if (!a || !b)
        return (a ? 0 : 1) - (b ? 0 : 1);
    if (int32_t r = compare(rdnkey::name(a), rdnkey::name(b)))
        return r;
    if (int32_t r = compare(rdnkey::value(a), rdnkey::value(b)))
        return r;
    return compare(rdnkey::key(a), rdnkey::key(b));
}

BOOL matches(const RdnKey* rdn, const char16_t* part, const char16_t* text)
{
    // The comparison ignores case, and a null text never matches.
    return rdn && text && qv_StrICompare(part, text) == 0 ? 1 : 0;
}

// Grows the Dn block to hold units characters and the terminator; NULL (the Dn untouched) when
// it cannot.
char16_t* growDn(char16_t* dn, size_t units)
{
    if (units > kMaxUnits)
        return nullptr;
    return static_cast<char16_t*>(qv_Realloc(dn, int32_t((units + 1) * sizeof(char16_t))));
}

}  // namespace

char16_t* qv_RdnStr_Create(const char16_t* name, const char16_t* value)
{
    const std::u16string bare = bareName(name);
    if (bare.empty())
        return nullptr;
    // A null value becomes a single space: name 'Common Name' with no value gives 'CommonName= '.
    return heapText(bare + u"=" + std::u16string(value ? view(value) : u" "));
}

char16_t* qv_RdnKeyStr_Create(const char16_t* name, const char16_t* value, const char16_t* key)
{
    // An empty or null key gives the keyless form; otherwise the result looks like 'cn=Bob {7}'.
    if (!key || !*key)
        return qv_RdnStr_Create(name, value);
    const std::u16string bare = bareName(name);
    if (bare.empty())
        return nullptr;
    return heapText(bare + u"=" + std::u16string(value ? view(value) : u" ") + u" {" + key + u"}");
}

RdnKey* qv_RdnKey_Create(const char16_t* name, const char16_t* value, const char16_t* key)
{
    const std::u16string bare = bareName(name);
    if (bare.empty())
        return nullptr;
    return makeRecord(bare, view(value), view(key));
}

// Copies the text after the header and cuts it in place: '=' ends the name, the first '{' after it
// ends the value, and the last '}' after that ends the key. 'cn = Bob {7}' gives 'cn', 'Bob' and
// '7' after trimming. A text without '=' gives null.
RdnKey* qv_Rdn_Extract(const char16_t* rdn)
{
    if (!rdn || !*rdn)
        return nullptr;
    const std::u16string_view text(rdn);
    const size_t equals = text.find(u'=');
    if (equals == std::u16string_view::npos || text.size() > kMaxUnits / 2)
        return nullptr;
    const size_t units = kHeaderUnits + text.size() + 1;
    auto* record = static_cast<RdnKey*>(qv_Malloc(int32_t(units * sizeof(char16_t))));
    if (!record)
        return nullptr;
    auto* base = reinterpret_cast<char16_t*>(record);
    char16_t* copy = base + kHeaderUnits;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;

    record->recordLength = int32_t(text.size() + 23);
    record->nameOffset = kHeaderUnits;
    copy[equals] = 0;
    record->valueOffset = kHeaderUnits + int32_t(equals) + 1;
    record->keyOffset = kHeaderUnits + int32_t(text.size());  // the final terminator: no key
    const size_t open = text.find(u'{', equals + 1);
    if (open != std::u16string_view::npos) {
        copy[open] = 0;
        record->keyOffset = kHeaderUnits + int32_t(open) + 1;
        const size_t close = text.rfind(u'}');
        if (close != std::u16string_view::npos && close > open)
            copy[close] = 0;
    }
    qv_StrRmLeadEndSpaces(base + record->nameOffset);
    qv_StrRmLeadEndSpaces(base + record->valueOffset);
    qv_StrRmLeadEndSpaces(base + record->keyOffset);
    return record;
}

int32_t qv_Rdn_Compare(const RdnKey* a, const RdnKey* b)
{
    // This comparison is case-sensitive; qv_Rdn_ICompare below ignores case.
    return compareRecords(a, b, qv_StrCompare);
}

int32_t qv_Rdn_ICompare(const RdnKey* a, const RdnKey* b)
{
    return compareRecords(a, b, qv_StrICompare);
}

BOOL qv_Rdn_ValidateName(const RdnKey* rdn, const char16_t* text)
{
    return rdn ? matches(rdn, rdnkey::name(rdn), text) : 0;
}

BOOL qv_Rdn_ValidateValue(const RdnKey* rdn, const char16_t* text)
{
    return rdn ? matches(rdn, rdnkey::value(rdn), text) : 0;
}

BOOL qv_Rdn_ValidateKey(const RdnKey* rdn, const char16_t* text)
{
    return rdn ? matches(rdn, rdnkey::key(rdn), text) : 0;
}

char16_t* qv_Attr_Normalize(const char16_t* name)
{
    if (!name || !*name)
        return nullptr;
    return heapText(bareName(name));
}

void qv_OC_Normalize(char16_t* text)
{
    if (!text)
        return;
    qv_StrRmSpaces(text);
    // Only an upper-case 'PV' at the very start is lowered; the rest keeps its case.
    if (text[0] == u'P' && text[1] == u'V') {
        text[0] = u'p';
        text[1] = u'v';
    }
}

// Adds rdn after a comma: 'a=1' and 'b=2' give 'a=1,b=2', with no comma when dn is empty. An empty
// rdn returns dn unchanged, and a null dn gets a fresh copy.
char16_t* qv_Dn_Append(char16_t* dn, const char16_t* rdn)
{
    if (!rdn || !*rdn)
        return dn;
    if (!dn)
        return heapText(rdn);
    const size_t dnLength = size_t(qv_StrLen(dn));
    const size_t rdnLength = size_t(qv_StrLen(rdn));
    const size_t joined = dnLength ? dnLength + 1 + rdnLength : rdnLength;
    char16_t* grown = growDn(dn, joined);
    // On failure null is returned while dn stays allocated, so the caller must keep its own
    // pointer in order to free it.
    if (!grown)
        return nullptr;
    char16_t* at = grown + dnLength;
    if (dnLength)
        *at++ = u',';
    std::copy(rdn, rdn + rdnLength + 1, at);
    return grown;
}

// Puts rdn first: 'b=2' into 'a=1' gives 'b=2,a=1'. The empty, null and failure rules are the same
// as for qv_Dn_Append.
char16_t* qv_Dn_Insert(char16_t* dn, const char16_t* rdn)
{
    if (!rdn || !*rdn)
        return dn;
    if (!dn)
        return heapText(rdn);
    const size_t dnLength = size_t(qv_StrLen(dn));
    const size_t rdnLength = size_t(qv_StrLen(rdn));
    char16_t* grown = growDn(dn, dnLength ? rdnLength + 1 + dnLength : rdnLength);
    if (!grown)
        return nullptr;
    if (dnLength) {
        // The old Dn moves right inside its own block, last character first.
        qv_StrReverseCopy(grown + rdnLength + 1, grown);
        grown[rdnLength] = u',';
        std::copy(rdn, rdn + rdnLength, grown);
    } else {
        std::copy(rdn, rdn + rdnLength + 1, grown);
    }
    return grown;
}

// Builds 'Name=value {key}' for a row counted from 1. The value comes from the first display
// column the entry lists, or from column 1. The key comes from the container, or else from the
// row's first cell. The result is null when neither is found, or when the entry has no name.
char16_t* qv_BuildRdnFromSnapShot(const tagDEF_ENTRY* entry, SnapShot* snapshot, int32_t row)
{
    if (!entry || !snapshot || row < 1)
        return nullptr;
    char16_t* key = qvwt_GetContainerKeyFromSnapShot(entry, snapshot, row);

    char16_t* list = nullptr;
    // Type 1 entries, label nodes or static fill, list their columns in Definition; other entries
    // use their display column names with the brackets removed.
    if (GetEntryTypeID(entry) == 1) {
        list = entry->Definition ? heapText(entry->Definition) : nullptr;
    } else if (char16_t* names = GetNames_DisplayColumns(entry)) {
        list = Remove_QuotationsFromIdentifierList(names, u'[', u']');
        qv_Free(names);
    }
    int32_t column = 1;
    // An empty list or '*' keeps column 1.
    if (list && *list && qv_StrCompare(list, u"*") != 0) {
        if (int32_t* numbers = qv_SnapShotGetDispColNumList(snapshot, list)) {
            if (numbers[0] > 0)
                column = numbers[0];
            qv_Free(numbers);
        }
    }
    qv_Free(list);

    const char16_t* cell = qv_SnapShotGetItem(snapshot, row, column);
    char16_t* value = cell && *cell ? heapText(cell) : nullptr;
    if (value && !key) {
        const char16_t* first = qv_SnapShotGetItem(snapshot, row, 1);
        if (first && *first)
            key = heapText(first);
    }
    char16_t* rdn = nullptr;
    if (value || key)
        rdn = qv_RdnKeyStr_Create(entry->Name ? entry->Name : u"", value, key);
    qv_Free(value);
    qv_Free(key);
    return rdn;
}

char16_t* qv_BuildDnFromSnapShot(const tagDEF_ENTRY* entry, const char16_t* parentDn, SnapShot* snapshot,
                                 int32_t row)
{
    char16_t* rdn = qv_BuildRdnFromSnapShot(entry, snapshot, row);
    // Without a parent the relative name is the whole name.
    if (!rdn || !parentDn || !*parentDn)
        return rdn;
    char16_t* dn = heapText(parentDn);
    // The row's name goes in front of the parent's: 'b=2' under 'a=1' gives 'b=2,a=1'. On failure
    // the copy is freed and null is returned.
    char16_t* joined = dn ? qv_Dn_Insert(dn, rdn) : nullptr;
    if (!joined)
        qv_Free(dn);
    qv_Free(rdn);
    return joined;
}
