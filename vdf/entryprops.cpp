// Entry property accessors of CViewDefinition, generated from the one property table, and the
// storing rule of texts on the shared heap.
#include "vdf/qvs_vdf.h"

#include "vdf/textchars.h"

#include "platform/qtstring.h"

#include <algorithm>
#include <limits>

namespace vdf {

// Returns NULL for an empty text, for one too long for an int32_t byte count, or when qv_Malloc
// fails. Otherwise it returns a NUL-terminated copy, which replaceOwned later releases with
// qv_Free.
char16_t* heapCopy(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    // Keeps (size + 1) * 2 below the int32_t limit that qv_Malloc takes; a size near 2^30 is
    // refused.
    if (text.size() >= std::numeric_limits<int32_t>::max() / 2 - 1)
        return nullptr;
    auto* copy = static_cast<char16_t*>(qv_Malloc(int32_t((text.size() + 1) * 2)));
    if (!copy)
        return nullptr;
    const char16_t* from = platform::u16ptr(text);
    std::copy(from, from + text.size(), copy);
    copy[text.size()] = 0;
    return copy;
}

// Frees the field's old string, if any, and takes ownership of value, which may be NULL.
void replaceOwned(char16_t*& field, char16_t* value)
{
    if (field)
        qv_Free(field);
    field = value;
}

}  // namespace vdf

char16_t* CViewDefinition::SetEntryPropString(char16_t*& field, const char16_t* text)
{
    // The text is copied first, so a caller may pass the field's own string.
    QString value = vdf::trimmed(platform::toQString(text));
    // The field is freed and set to NULL before the copy is made, so an empty or failed copy
    // leaves NULL rather than a freed pointer.
    vdf::replaceOwned(field, nullptr);
    field = vdf::heapCopy(value);
    return field;
}

// Each number property gets a getter that returns 0 for a NULL entry, and a setter that stores
// value narrowed to int32_t and returns what was stored. A value outside int32_t therefore comes
// back changed.
#define QVS_VDF_DEFINE_NUMBER_ACCESSORS(property)                                   \
    long CViewDefinition::GetEntryProp_##property(tagDEF_ENTRY* entry)              \
    {                                                                               \
        return entry ? entry->property : 0;                                         \
    }                                                                               \
    long CViewDefinition::SetEntryProp_##property(tagDEF_ENTRY* entry, long value)  \
    {                                                                               \
        if (!entry)                                                                 \
            return 0;                                                               \
        entry->property = int32_t(value);                                           \
        return entry->property;                                                     \
    }
QVS_VDF_NUMBER_PROPERTIES(QVS_VDF_DEFINE_NUMBER_ACCESSORS)
#undef QVS_VDF_DEFINE_NUMBER_ACCESSORS

long CViewDefinition::GetEntryProp_LeafNode(tagDEF_ENTRY* entry)
{
    // LeafNode has only a getter here.
    return entry ? entry->LeafNode : 0;
}

// Text getters return a copy of the stored string. Setters pass the text through vdf::trimmed,
// store it with heapCopy and return the stored copy. The result is empty for a NULL entry and for
// a text that ends up empty.
#define QVS_VDF_DEFINE_TEXT_ACCESSORS(property, suffix, key)                                  \
    QString CViewDefinition::GetEntryProp_##property(tagDEF_ENTRY* entry)                     \
    {                                                                                         \
        return entry ? platform::toQString(entry->property) : QString();                      \
    }                                                                                         \
    QString CViewDefinition::SetEntryProp_##property(tagDEF_ENTRY* entry, const char16_t* text) \
    {                                                                                         \
        if (!entry)                                                                           \
            return QString();                                                                 \
        return platform::toQString(SetEntryPropString(entry->property, text));                \
    }
QVS_VDF_TEXT_PROPERTIES(QVS_VDF_DEFINE_TEXT_ACCESSORS)
#undef QVS_VDF_DEFINE_TEXT_ACCESSORS
