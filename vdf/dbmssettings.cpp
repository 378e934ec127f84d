// DBMS settings of CViewDefinition derived from the driver description, the DBMS name, the
// stored quote character and the identifier case; the password part of connect strings.
#include "vdf/qvs_vdf.h"

#include "vdf/textchars.h"

#include "platform/qtstring.h"

#include <initializer_list>

namespace {

// True when any of the words occurs in the text. QString::contains is case-sensitive here, so
// driver descriptions are tested with mixed-case words and DBMS names with upper-case ones.
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

// Four spellings of the password key. GetPassword takes the first one, in this order, for which
// GetSubString yields a non-empty fragment; RemovePassword applies all four.
const char* const kPasswordKeys[] = {"Password=", "Pwd=", "PASSWORD=", "PWD="};

}  // namespace

// Replaces the header copy of a setting; an empty value keeps the old copy unless the setting is
// one whose clearing must reach the stored header too.
void CViewDefinition::SetHeaderString(char16_t*& field, const QString& value, bool clearWhenEmpty)
{
    // An empty value with clearWhenEmpty false returns here, so the header keeps its old copy
    // while the caller's member may already be empty.
    if (value.isEmpty() && !clearWhenEmpty)
        return;
    // replaceOwned frees the old copy, and heapCopy gives NULL for an empty value, so a cleared
    // setting leaves the header field NULL.
    vdf::replaceOwned(field, vdf::heapCopy(value));
}

QString CViewDefinition::GetPassword()
{
    return m_strPassword;
}

void CViewDefinition::SetDatabasePermission(int permission)
{
    m_Header.Permission = permission;
}

int CViewDefinition::GetDatabasePermission()
{
    return m_Header.Permission;
}

char16_t CViewDefinition::GetTableQuote()
{
    return m_chTableQuote;
}

QString CViewDefinition::GetDriverDescription()
{
    return m_strDriverDesc;
}

QString CViewDefinition::GetIdentifierCase()
{
    return m_strIdentifierCase;
}

QString CViewDefinition::GetDBMSName()
{
    return m_strDBMSName;
}

QString CViewDefinition::GetConnectString()
{
    return m_strConnectString;
}

QString CViewDefinition::GetConnectString2()
{
    return m_strConnectString2;
}

void CViewDefinition::SetTableQuote(char16_t quote)
{
    m_chTableQuote = quote;
}

void CViewDefinition::SQLSetSQL92UnicodeStringFlag(int flag)
{
    m_bSQL92UnicodeStringFlag = flag;
}

int CViewDefinition::SQLGetSQL92UnicodeStringFlag()
{
    return m_bSQL92UnicodeStringFlag;
}

int CViewDefinition::GetConstNeedTable()
{
    return m_bConstNeedTable;
}

IdentifierCaseType CViewDefinition::GetIsCaseUpper()
{
    return m_nIsCaseUpper;
}

IdentifierCaseType CViewDefinition::GetIsCaseLower()
{
    return m_nIsCaseLower;
}

void CViewDefinition::SetPassword(const char16_t* password)
{
    m_strPassword = platform::toQString(password);
    // Clearing is passed as true, so an empty password also empties the header's copy and no
    // earlier password stays there.
    SetHeaderString(m_Header.Password, m_strPassword, true);
}

void CViewDefinition::SetConnectString(const char16_t* connect)
{
    m_strConnectString = platform::toQString(connect);
    SetHeaderString(m_Header.FullConnectString, m_strConnectString, true);
}

void CViewDefinition::SetConnectString2(const char16_t* connect)
{
    m_strConnectString2 = platform::toQString(connect);
    SetHeaderString(m_Header.ConnectString, m_strConnectString2, true);
}

// Resets the quote to '"' and clears the table requirement and the Unicode flag. It then takes
// settings from the first family whose words the description contains, in this order. For example,
// a description containing "Access" gives '[' with no table needed, and an unmatched one keeps '"'
// but needs a table.
void CViewDefinition::SetDriverDesc(const char16_t* description)
{
    m_bConstNeedTable = 0;
    m_chTableQuote = u'"';
    SQLSetSQL92UnicodeStringFlag(0);
    m_strDriverDesc = platform::toQString(description);
    // false: an empty description keeps the header's earlier copy, although the member becomes
    // empty.
    SetHeaderString(m_Header.DriverDescription, m_strDriverDesc, false);

    const QString& d = m_strDriverDesc;
    if (d.isEmpty()) {
        // An empty description needs a table, as an unmatched one does.
        m_bConstNeedTable = 1;
    } else if (containsAny(d, {"Access"})) {
        m_chTableQuote = u'[';
    } else if (containsAny(d, {"SQL Server", "SQL Native Client"})) {
        m_chTableQuote = u'[';
        SQLSetSQL92UnicodeStringFlag(1);
    } else if (d.contains(QLatin1String("Adaptive"))) {
        // Descriptions with "Enterprise", or with "Anywhere" and " 6" or " 7", keep the double
        // quote; every other "Adaptive" description takes '['.
        bool enterprise = d.contains(QLatin1String("Enterprise"));
        bool oldAnywhere = d.contains(QLatin1String("Anywhere")) && containsAny(d, {" 7", " 6"});
        if (!enterprise && !oldAnywhere)
            m_chTableQuote = u'[';
    } else if (containsAny(d, {"MySQL"})) {
        m_chTableQuote = u'`';
    } else if (containsAny(d, {"FoxPro", "FileMaker Pro", "Paradox"})) {
        m_chTableQuote = u'`';
        m_bConstNeedTable = 1;
    } else if (containsAny(d, {"SQLBase"})) {
        m_bConstNeedTable = 1;
    } else if (containsAny(d, {"Sybase"})) {
        // double quote, no table needed
    } else {
        m_bConstNeedTable = 1;
    }
}

// Overrides the Unicode flag and the table requirement that SetDriverDesc chose, but never the
// quote. An empty name returns early and changes neither. The words are upper case and the match
// is case-sensitive.
void CViewDefinition::SetDBMSName(const char16_t* name)
{
    m_strDBMSName = platform::toQString(name);
    SetHeaderString(m_Header.DBMSName, m_strDBMSName, true);
    if (m_strDBMSName.isEmpty())
        return;
    const QString& n = m_strDBMSName;
    // Every name outside these three families sets the Unicode flag back to 0.
    SQLSetSQL92UnicodeStringFlag(
        containsAny(n, {"MICROSOFT SQL SERVER", "SQL NATIVE CLIENT", "SQL SERVER EXPRESS"}) ? 1 : 0);
    if (containsAny(n, {"ACCESS", "MICROSOFT SQL SERVER", "SQL NATIVE CLIENT", "SQL SERVER EXPRESS",
                        "ADAPTIVE", "MYSQL"}))
        m_bConstNeedTable = 0;
    else if (containsAny(n, {"FOXPRO", "FILEMAKER PRO", "PARADOX", "SQLBASE"}))
        m_bConstNeedTable = 1;
    else if (containsAny(n, {"SYBASE"}))
        m_bConstNeedTable = 0;
    else
        m_bConstNeedTable = 1;
}

void CViewDefinition::SetQuoteChar(char16_t quote)
{
    // Only the three known quotes can change the table quote, and only for drivers outside the two
    // bracket families. Any character is still stored in the header, where headerValues writes an
    // unknown one as "U".
    if (quote == u'"' || quote == u'[' || quote == u'`') {
        SQLSetSQL92UnicodeStringFlag(0);
        // These families keep the quote that SetDriverDesc chose; the SQL Server family gets back
        // the Unicode flag cleared just above.
        if (containsAny(m_strDriverDesc, {"Access"})) {
            // Access keeps its bracket.
        } else if (containsAny(m_strDriverDesc, {"SQL Server", "SQL Native Client"})) {
            SQLSetSQL92UnicodeStringFlag(1);
        } else {
            m_chTableQuote = quote;
        }
    }
    m_Header.QuoteChar = quote;
}

void CViewDefinition::SetIdentifierCase(const char16_t* text)
{
    QString value = platform::toQString(text);
    // An empty text becomes "Unknown", and that word is also what the header stores.
    m_strIdentifierCase = value.isEmpty() ? QStringLiteral("Unknown") : value;
    vdf::replaceOwned(m_Header.IdentifierCase, vdf::heapCopy(m_strIdentifierCase));
    const QString& c = m_strIdentifierCase;
    m_nIsCaseUpper = c == QLatin1String("Upper") ? IdentifierCaseUpper : IdentifierCaseNone;
    m_nIsCaseLower = c == QLatin1String("Lower") ? IdentifierCaseLower : IdentifierCaseNone;
    // For "Unknown" or any other unlisted text, the case comes from the driver description: upper
    // for the first word list, lower for "PostgreSQL". "Sensitive" and "Mixed" leave both at none.
    if (c != QLatin1String("Upper") && c != QLatin1String("Lower") &&
        c != QLatin1String("Sensitive") && c != QLatin1String("Mixed")) {
        if (containsAny(m_strDriverDesc, {"Oracle", "DB2", "SQLBase"}))
            m_nIsCaseUpper = IdentifierCaseUpper;
        else if (containsAny(m_strDriverDesc, {"PostgreSQL"}))
            m_nIsCaseLower = IdentifierCaseLower;
    }
}

// Joins the two with a single ';'. For example, "DSN=x" and "PWD=y" give "DSN=x;PWD=y", and
// "DSN=x;" gives the same result. If either side is empty, connect is returned as it is.
QString CViewDefinition::AppendPassword(const QString& connect, const QString& password)
{
    if (connect.isEmpty() || password.isEmpty())
        return connect;
    return connect + (connect.endsWith(u';') ? QString() : QStringLiteral(";")) + password;
}

QString CViewDefinition::GetPassword(const QString& connect)
{
    for (const char* key : kPasswordKeys) {
        QString fragment = GetSubString(connect, QLatin1String(key));
        if (!fragment.isEmpty())
            return fragment;
    }
    return QString();
}

// Each key's removal works on the result of the previous one, so every spelling is passed to
// RemoveSubString.
QString CViewDefinition::RemovePassword(const QString& connect)
{
    QString out = connect;
    for (const char* key : kPasswordKeys)
        out = RemoveSubString(out, QLatin1String(key));
    return out;
}
