// Entries for the SQL text toolkit tests: a table entry with a few properties set, released at
// the end of the test.
#pragma once

#include "vdf/qvs_vdf.h"

#include "platform/qtstring.h"

#include <QString>

#include <memory>
#include <ostream>
#include <vector>

namespace vdftest {

struct EntryRelease {
    void operator()(tagDEF_ENTRY* entry) const { DEF_ReleaseEntries(entry); }
};
using EntryPtr = std::unique_ptr<tagDEF_ENTRY, EntryRelease>;

// One text property of an entry: its field and the text to store.
struct Prop {
    char16_t* tagDEF_ENTRY::*field;
    QString value;
};

// A new entry of the type and fill method with the properties stored by the module's own rule.
inline EntryPtr makeEntry(int type, int fillMethod, const std::vector<Prop>& props)
{
    EntryPtr entry(DEF_NewEntry());
    if (!entry)
        return entry;
    entry->Type = type;
    entry->FillMethod = fillMethod;
    for (const Prop& prop : props)
        CViewDefinition::SetEntryPropString(entry.get()->*prop.field,
                                            platform::u16ptr(prop.value));
    return entry;
}

inline EntryPtr makeTableEntry(const std::vector<Prop>& props)
{
    return makeEntry(NODETYPE_TABLENODE, METHOD_SQL, props);
}

}  // namespace vdftest

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
