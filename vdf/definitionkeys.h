// The stored keys of a view definition and their value texts, shared by the INI and XML forms:
// what is written for a header and an entry, and how what was read goes back into them.
#pragma once

#include "common/qvs_common.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace vdf {

// The exported functions answer a failure to allocate with their failure value.
template <typename T, typename F>
T guarded(T failed, F&& work)
{
    try {
        return work();
    } catch (const std::exception&) {
        return failed;
    }
}

// A value reader of one form: the stored value of a key as a new qv_Malloc string (a leading "*"
// of a longer value dropped), or NULL when missing or empty.
using ValueReader = std::function<char16_t*(const char16_t* key)>;

// (key, value) pairs in write order.
using KeyValues = std::vector<std::pair<const char16_t*, QString>>;

// The stored form of a value read from a file: NULL for an empty value, else a qv_Malloc copy
// without a leading "*" when it has more characters.
char16_t* storedValue(const QString& value);

// True for the keys written with a leading "*" before a non-empty value.
bool isStarredKey(const char16_t* key);

// The ten header keys with their texts. A password is never written: "Pw" is always empty, and
// the connect string loses any password fragment.
KeyValues headerValues(const tagDEF_Header& header);

// Reads the header through the reader; 1, or 0 (header reset to its initial values) when
// Version, FirstNode or NumOfNodes is missing.
int readHeader(const ValueReader& read, tagDEF_Header& header);

// The node keys of an entry from ParentID to LeafNode, without the unnamed Type or QueryMethod
// and without SHM and DataSourceName below the root.
KeyValues entryValues(const tagDEF_ENTRY& entry);

// Reads the node keys from ParentID to LeafNode into the entry, in write order.
void readEntry(const ValueReader& read, tagDEF_ENTRY& entry);

// The password stored as Base64 of its UTF-8 bytes by older files; NULL when empty.
char16_t* decodePassword(const char16_t* text);

// Frees the header's six strings and leaves them NULL.
void freeHeaderStrings(tagDEF_Header& header);

}  // namespace vdf
