// Stored keys of a view definition: the texts written for a header and an entry and the reading
// of them, the same for the INI and the XML form.
#include "vdf/definitionkeys.h"

#include "vdf/qvs_vdf.h"
#include "vdf/textchars.h"

#include "platform/qtstring.h"
#include "platform/u16.h"

#include <string>

namespace vdf {
namespace {

// One row of a table that links a stored enum value to the name written for it.
struct NamedValue {
    int32_t value;
    const char16_t* name;
};

const NamedValue kTypeNames[] = {{NODETYPE_TREENODE, u"NODETYPE_TREENODE"},
                                 {NODETYPE_TABLENODE, u"NODETYPE_TABLENODE"},
                                 {NODETYPE_LABELNODE, u"NODETYPE_LABELNODE"}};
const NamedValue kMethodNames[] = {{METHOD_STATIC, u"METHOD_STATIC"},
                                   {METHOD_SQL, u"METHOD_SQL"},
                                   {METHOD_OLEDB, u"METHOD_OLEDB"},
                                   {METHOD_STOREDPROCEDURE, u"METHOD_STOREDPROCEDURE"},
                                   {METHOD_METHOD, u"METHOD_METHOD"}};

// Linear search by value. It returns NULL for a value with no row, and entryValues then leaves
// that key out.
template <size_t N>
const char16_t* nameOf(const NamedValue (&table)[N], int32_t value)
{
    for (const NamedValue& row : table)
        if (row.value == value)
            return row.name;
    return nullptr;
}

// Sets value only when a row's name matches exactly. A NULL or unknown name returns false and
// leaves value untouched.
template <size_t N>
bool valueOf(const NamedValue (&table)[N], const char16_t* name, int32_t& value)
{
    if (name)
        for (const NamedValue& row : table)
            if (platform::u16cmp(row.name, name) == 0) {
                value = row.value;
                return true;
            }
    return false;
}

// The texts of an entry in key order: X(property, suffix, key) of the property table.
struct TextKey {
    const char16_t* key;
    // A pointer to member, so one table drives both the writing and the reading of every text
    // property.
    char16_t* tagDEF_ENTRY::*field;
};

// Each row of the property table expands to one row here, in the table's order, which is the order
// the keys are written and read in. #key makes the key name a UTF-16 literal.
const TextKey kTextKeys[] = {
#define QVS_VDF_TEXT_KEY(property, suffix, key) {u"" #key, &tagDEF_ENTRY::property},
    QVS_VDF_TEXT_PROPERTIES(QVS_VDF_TEXT_KEY)
#undef QVS_VDF_TEXT_KEY
};

// Keys written only for the root entry, the one with ParentID 0.
bool isRootOnlyKey(const char16_t* key)
{
    return platform::u16cmp(key, u"SHM") == 0 || platform::u16cmp(key, u"DataSourceName") == 0;
}

// Takes the reader's string and gives it back as a QString.
QString take(char16_t* value)
{
    // Converted before the reader's string is freed, because the QString must hold its own
    // characters.
    QString text = platform::toQString(value);
    if (value)
        qv_Free(value);
    return text;
}

// The value of one character of the standard Base64 alphabet, or -1 for any other character;
// decodePassword skips those.
int base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

}  // namespace

char16_t* storedValue(const QString& value)
{
    // A lone "*" is kept, so only a longer value loses its star. For example, "*Orders" gives
    // "Orders" and "*" stays "*".
    if (value.size() >= 2 && value.at(0) == u'*')
        return heapCopy(value.mid(1));
    return heapCopy(value);
}

bool isStarredKey(const char16_t* key)
{
    return platform::u16cmp(key, u"PrimaryTable") == 0 || platform::u16cmp(key, u"Tables") == 0;
}

void freeHeaderStrings(tagDEF_Header& header)
{
    for (char16_t** field : {&header.DriverDescription, &header.IdentifierCase, &header.DBMSName,
                             &header.Password, &header.FullConnectString, &header.ConnectString})
        replaceOwned(*field, nullptr);
}

KeyValues headerValues(const tagDEF_Header& header)
{
    // Writes the fallback in place of a NULL or empty text, so DriverDescription and
    // IdentifierCase are never written empty.
    auto textOr = [](const char16_t* text, const char* fallback) {
        QString value = platform::toQString(text);
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    QString quote;
    // Each known quote is written as a letter. Anything else, 0 included, becomes "U", which
    // readHeader reads back as 0.
    switch (header.QuoteChar) {
    case u'[': quote = QStringLiteral("S"); break;
    case u'`': quote = QStringLiteral("B"); break;
    case u'"': quote = QStringLiteral("D"); break;
    default: quote = QStringLiteral("U"); break;
    }
    // Keys in write order. Permission writes any non-zero value as UPDATE. A NULL DBMS name is
    // written empty, with no fallback.
    return {
        {u"Version", QString::number(header.Version)},
        {u"FirstNode", QString::number(header.FirstNode)},
        {u"NumOfNodes", QString::number(header.NumOfNodes)},
        {u"Permission", header.Permission ? QStringLiteral("UPDATE") : QStringLiteral("READONLY")},
        {u"DriverDescription", textOr(header.DriverDescription, "None")},
        {u"DBMSName", platform::toQString(header.DBMSName)},
        // Base64 is no protection: the password stays out of the file.
        {u"Pw", QString()},
        {u"ConnectString",
         CViewDefinition::RemovePassword(platform::toQString(header.ConnectString))},
        {u"IdentifierCase", textOr(header.IdentifierCase, "Unknown")},
        {u"QuoteChar", quote},
    };
}

int readHeader(const ValueReader& read, tagDEF_Header& header)
{
    // The three counts are required. If any one is missing, the strings already read are freed and
    // the whole header is reset rather than left half read.
    char16_t* version = read(u"Version");
    char16_t* firstNode = read(u"FirstNode");
    char16_t* numOfNodes = read(u"NumOfNodes");
    if (!version || !firstNode || !numOfNodes) {
        for (char16_t* v : {version, firstNode, numOfNodes})
            if (v)
                qv_Free(v);
        // The six strings are freed first, so resetting the header does not drop their
        // allocations.
        freeHeaderStrings(header);
        DEF_InitLVFHeader(&header);
        return 0;
    }
    header.Version = parseDecimal(version);
    header.FirstNode = parseDecimal(firstNode);
    header.NumOfNodes = parseDecimal(numOfNodes);
    for (char16_t* v : {version, firstNode, numOfNodes})
        qv_Free(v);

    char16_t* permission = read(u"Permission");
    // A missing Permission key means UPDATE; any text other than UPDATE means read-only.
    header.Permission = !permission || platform::u16cmp(permission, u"UPDATE") == 0 ? 1 : 0;
    if (permission)
        qv_Free(permission);

    replaceOwned(header.DriverDescription, read(u"DriverDescription"));
    replaceOwned(header.DBMSName, read(u"DBMSName"));
    char16_t* encoded = read(u"Pw");
    // The password comes only from the Base64 "Pw" key of older files. headerValues writes that
    // key empty, and the reader returns NULL for it, so the password becomes NULL.
    replaceOwned(header.Password, decodePassword(encoded));
    if (encoded)
        qv_Free(encoded);
    replaceOwned(header.ConnectString, read(u"ConnectString"));
    // The full connect string is rebuilt from the stored one plus the decoded password. For
    // example, "DSN=a" and "PWD=b" give "DSN=a;PWD=b".
    replaceOwned(header.FullConnectString,
                 heapCopy(CViewDefinition::AppendPassword(
                     platform::toQString(header.ConnectString),
                     platform::toQString(header.Password))));

    replaceOwned(header.IdentifierCase, read(u"IdentifierCase"));
    // A missing letter or an unknown one, "U" included, gives 0.
    QString quote = take(read(u"QuoteChar"));
    if (quote == QLatin1String("B"))
        header.QuoteChar = u'`';
    else if (quote == QLatin1String("D"))
        header.QuoteChar = u'"';
    else if (quote == QLatin1String("S"))
        header.QuoteChar = u'[';
    else
        header.QuoteChar = 0;
    return 1;
}

KeyValues entryValues(const tagDEF_ENTRY& entry)
{
    KeyValues values;
    values.reserve(42);
    values.emplace_back(u"ParentID", QString::number(entry.ParentID));
    // An unnamed Type or FillMethod leaves out only its own key.
    if (const char16_t* type = nameOf(kTypeNames, entry.Type))
        values.emplace_back(u"Type", platform::toQString(type));
    if (const char16_t* method = nameOf(kMethodNames, entry.FillMethod))
        values.emplace_back(u"QueryMethod", platform::toQString(method));
    for (const TextKey& text : kTextKeys) {
        // SHM and DataSourceName are written only for the root entry (ParentID 0).
        if (isRootOnlyKey(text.key) && entry.ParentID != 0)
            continue;
        QString value = platform::toQString(entry.*text.field);
        // Non-empty PrimaryTable and Tables values get a star; storedValue drops it again when
        // they are read.
        if (isStarredKey(text.key) && !value.isEmpty())
            value.prepend(u'*');
        values.emplace_back(text.key, value);
    }
    // A LeafNode of 0 is not written, and readEntry then keeps the entry's current value.
    if (entry.LeafNode != 0)
        values.emplace_back(u"LeafNode", QString::number(entry.LeafNode));
    return values;
}

// A missing ParentID, Type, QueryMethod or LeafNode key leaves that field as it was. Every text
// field is replaced, with NULL when its key is missing.
void readEntry(const ValueReader& read, tagDEF_ENTRY& entry)
{
    if (char16_t* parent = read(u"ParentID")) {
        entry.ParentID = parseDecimal(parent);
        qv_Free(parent);
    }
    if (char16_t* type = read(u"Type")) {
        valueOf(kTypeNames, type, entry.Type);
        qv_Free(type);
    }
    if (char16_t* method = read(u"QueryMethod")) {
        valueOf(kMethodNames, method, entry.FillMethod);
        qv_Free(method);
    }
    for (const TextKey& text : kTextKeys)
        replaceOwned(entry.*text.field, read(text.key));
    if (char16_t* leaf = read(u"LeafNode")) {
        entry.LeafNode = parseDecimal(leaf);
        qv_Free(leaf);
    }
}

// Gathers 6 bits per alphabet character and emits a byte each time 8 or more bits are pending. For
// example, "cHc=" gives the bytes 'p' and 'w', and the 2 leftover bits are dropped.
char16_t* decodePassword(const char16_t* text)
{
    if (!text)
        return nullptr;
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char16_t* p = text; *p; ++p) {
        int v = base64Value(*p);
        if (v < 0)
            continue;  // line breaks, padding and anything else outside the alphabet
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(char((bits >> count) & 0xFF));
        }
    }
    // Everything from the first NUL byte on is cut off before the UTF-8 conversion.
    size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    return heapCopy(platform::toQString(platform::fromUtf8(bytes)));
}

}  // namespace vdf
