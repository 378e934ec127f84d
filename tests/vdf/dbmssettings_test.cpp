/*
 * Tests how CViewDefFilter_VDF derives its database settings from the ODBC driver description, a
 * stored quote character, the identifier-case text and the DBMS name. The settings are the table
 * quote, the const-needs-table flag, the SQL-92 Unicode string flag and the identifier case, and
 * each setter also keeps a copy in m_Header. It also tests the static CViewDefinition helpers that
 * find, strip and append the password fragment of a connect string. Every case builds a fresh
 * object, so only the setters called in that case affect the result.
 */
#include "vdf/qvs_vdf.h"

#include "tests/vdf/vdf_fixture.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

namespace {

using namespace vdftest;

// Wraps a header field as a QString so it compares directly with q(...).
QString header(const char16_t* field)
{
    return platform::toQString(field);
}

// Cases that share a word in the driver name differ: Anywhere 8.0 gets '[' while 6.0 and 7.0 get
// '"'. Lowercase "access", the empty text and null all fall to the default of '"', 1, 0, so
// matching is case-sensitive.
TEST(DbmsSettings, DriverDescriptionChoosesQuoteAndFlags)
{
    struct Case {
        const char16_t* driver;
        char16_t quote;
        int constNeedTable;
        int sql92;
    } cases[] = {
        {u"Microsoft Access Driver (*.mdb)", u'[', 0, 0},
        {u"SQL Server", u'[', 0, 1},
        {u"SQL Native Client", u'[', 0, 1},
        {u"Adaptive Server Enterprise", u'"', 0, 0},
        {u"Adaptive Server Anywhere 7.0", u'"', 0, 0},
        {u"Adaptive Server Anywhere 6.0", u'"', 0, 0},
        {u"Adaptive Server Anywhere 8.0", u'[', 0, 0},
        {u"MySQL ODBC 8.0 Unicode Driver", u'`', 0, 0},
        {u"Microsoft Visual FoxPro Driver", u'`', 1, 0},
        {u"FileMaker Pro", u'`', 1, 0},
        {u"Microsoft Paradox Driver", u'`', 1, 0},
        {u"Centura SQLBase", u'"', 1, 0},
        {u"Sybase System 11", u'"', 0, 0},
        {u"Oracle in OraHome92", u'"', 1, 0},
        {u"PostgreSQL Unicode", u'"', 1, 0},
        {u"access", u'"', 1, 0},
        {u"", u'"', 1, 0},
        {nullptr, u'"', 1, 0},
    };
    for (const Case& c : cases) {
        CViewDefFilter_VDF def;
        // SQL Server sets SQL-92 to 1 first, so every case expecting 0 shows that the next
        // description resets the flags.
        def.SetDriverDesc(u"SQL Server");  // flags from an earlier driver must not survive
        def.SetDriverDesc(c.driver);
        std::string name = q(c.driver).toStdString();
        EXPECT_EQ(def.GetTableQuote(), c.quote) << name;
        EXPECT_EQ(def.GetConstNeedTable(), c.constNeedTable) << name;
        EXPECT_EQ(def.SQLGetSQL92UnicodeStringFlag(), c.sql92) << name;
        EXPECT_EQ(def.GetDriverDescription(), q(c.driver)) << name;
    }
}

// A stored backquote or bracket replaces the driver's quote, but Access and SQL Server keep '['.
// Any other stored value, such as 'x' or 0, falls back to '"'.
TEST(DbmsSettings, StoredQuoteYieldsToAccessAndSqlServer)
{
    struct Case {
        const char16_t* driver;
        char16_t stored;
        char16_t quote;
        int sql92;
    } cases[] = {
        {u"Microsoft Access Driver (*.mdb)", u'`', u'[', 0},
        {u"SQL Server", u'"', u'[', 1},
        {u"PostgreSQL Unicode", u'`', u'`', 0},
        {u"PostgreSQL Unicode", u'[', u'[', 0},
        {u"PostgreSQL Unicode", u'x', u'"', 0},
        {u"PostgreSQL Unicode", 0, u'"', 0},
    };
    for (const Case& c : cases) {
        CViewDefFilter_VDF def;
        def.SetDriverDesc(c.driver);
        def.SetQuoteChar(c.stored);
        EXPECT_EQ(def.GetTableQuote(), c.quote) << q(c.driver).toStdString() << " " << int(c.stored);
        EXPECT_EQ(def.SQLGetSQL92UnicodeStringFlag(), c.sql92);
        // The header keeps the stored character even where a driver overrides it.
        EXPECT_EQ(def.m_Header.QuoteChar, c.stored) << "the stored quote is kept whatever applies";
    }
}

// Empty or null text is stored as "Unknown", and for "Unknown" the driver decides: Oracle and DB2
// give upper, PostgreSQL lower, SQLite neither. "upper" in lowercase still selects upper, while
// "Mixed" and "Sensitive" give neither.
TEST(DbmsSettings, IdentifierCaseFromTextOrDriver)
{
    struct Case {
        const char16_t* driver;
        const char16_t* text;
        IdentifierCaseType upper;
        IdentifierCaseType lower;
        const char16_t* stored;
    } cases[] = {
        {u"Oracle in OraHome92", u"", IdentifierCaseUpper, IdentifierCaseNone, u"Unknown"},
        {u"Oracle in OraHome92", nullptr, IdentifierCaseUpper, IdentifierCaseNone, u"Unknown"},
        {u"Oracle in OraHome92", u"Mixed", IdentifierCaseNone, IdentifierCaseNone, u"Mixed"},
        {u"Oracle in OraHome92", u"Lower", IdentifierCaseNone, IdentifierCaseLower, u"Lower"},
        {u"Oracle in OraHome92", u"upper", IdentifierCaseUpper, IdentifierCaseNone, u"upper"},
        {u"IBM DB2 ODBC DRIVER", u"Unknown", IdentifierCaseUpper, IdentifierCaseNone, u"Unknown"},
        {u"PostgreSQL Unicode", u"Unknown", IdentifierCaseNone, IdentifierCaseLower, u"Unknown"},
        {u"PostgreSQL Unicode", u"Sensitive", IdentifierCaseNone, IdentifierCaseNone, u"Sensitive"},
        {u"SQL Server", u"Upper", IdentifierCaseUpper, IdentifierCaseNone, u"Upper"},
        {u"SQLite3", u"Unknown", IdentifierCaseNone, IdentifierCaseNone, u"Unknown"},
    };
    for (const Case& c : cases) {
        CViewDefFilter_VDF def;
        def.SetDriverDesc(c.driver);
        def.SetIdentifierCase(c.text);
        std::string name = q(c.driver).toStdString() + " / " + q(c.text).toStdString();
        EXPECT_EQ(def.GetIsCaseUpper(), c.upper) << name;
        EXPECT_EQ(def.GetIsCaseLower(), c.lower) << name;
        EXPECT_EQ(def.GetIdentifierCase(), q(c.stored)) << name;
        EXPECT_EQ(header(def.m_Header.IdentifierCase), q(c.stored)) << name;
    }
}

// FoxPro starts at const-needs-table 1 and SQL-92 0. Each uppercase name then sets both flags
// itself, while mixed-case "Microsoft SQL Server" matches nothing and leaves FoxPro's flags.
TEST(DbmsSettings, UpperCaseDbmsNameOverridesTheDriver)
{
    struct Case {
        const char16_t* name;
        int constNeedTable;
        int sql92;
    } cases[] = {
        {u"ACCESS", 0, 0},
        {u"MICROSOFT SQL SERVER", 0, 1},
        {u"SQL SERVER EXPRESS", 0, 1},
        {u"MYSQL", 0, 0},
        {u"ADAPTIVE SERVER ANYWHERE", 0, 0},
        {u"FOXPRO", 1, 0},
        {u"SYBASE", 0, 0},
        {u"ORACLE", 1, 0},
        {u"Microsoft SQL Server", 1, 0},
    };
    for (const Case& c : cases) {
        CViewDefFilter_VDF def;
        def.SetDriverDesc(u"Microsoft Visual FoxPro Driver");
        def.SetDBMSName(c.name);
        EXPECT_EQ(def.GetConstNeedTable(), c.constNeedTable) << q(c.name).toStdString();
        EXPECT_EQ(def.SQLGetSQL92UnicodeStringFlag(), c.sql92) << q(c.name).toStdString();
        EXPECT_EQ(def.GetTableQuote(), u'`') << "the DBMS name leaves the quote";
    }
    CViewDefFilter_VDF def;
    def.SetDriverDesc(u"SQL Server");
    // A null name leaves the flags from the SQL Server driver.
    def.SetDBMSName(nullptr);
    EXPECT_EQ(def.GetConstNeedTable(), 0);
    EXPECT_EQ(def.SQLGetSQL92UnicodeStringFlag(), 1) << "no name changes no flag";
}

TEST(DbmsSettings, ClearingASettingClearsItsHeaderCopy)
{
    CViewDefFilter_VDF def;
    def.SetPassword(u"PWD=secret;");
    def.SetConnectString(u"DSN=x;PWD=secret;");
    def.SetConnectString2(u"DSN=x");
    def.SetDBMSName(u"ORACLE");
    def.SetDriverDesc(u"Oracle");
    EXPECT_EQ(header(def.m_Header.Password), q(u"PWD=secret;"));
    EXPECT_EQ(header(def.m_Header.FullConnectString), q(u"DSN=x;PWD=secret;"));
    EXPECT_EQ(header(def.m_Header.ConnectString), q(u"DSN=x"));
    EXPECT_EQ(header(def.m_Header.DBMSName), q(u"ORACLE"));

    // Null and empty both clear a setting and set its header copy to null. The driver description
    // is the exception: clearing it keeps the stored one.
    def.SetPassword(nullptr);
    def.SetConnectString(u"");
    def.SetConnectString2(nullptr);
    def.SetDBMSName(u"");
    def.SetDriverDesc(nullptr);
    EXPECT_TRUE(def.GetPassword().isEmpty());
    EXPECT_EQ(def.m_Header.Password, nullptr) << "a cleared password leaves no copy behind";
    EXPECT_EQ(def.m_Header.FullConnectString, nullptr);
    EXPECT_EQ(def.m_Header.ConnectString, nullptr);
    EXPECT_EQ(def.m_Header.DBMSName, nullptr);
    EXPECT_EQ(header(def.m_Header.DriverDescription), q(u"Oracle"))
        << "an empty driver description keeps the stored one";

    // The header's own string may be passed back in.
    def.SetDriverDesc(def.m_Header.DriverDescription);
    EXPECT_EQ(def.GetDriverDescription(), q(u"Oracle"));
    def.SetIdentifierCase(u"Upper");
    def.SetIdentifierCase(def.m_Header.IdentifierCase);
    EXPECT_EQ(def.GetIdentifierCase(), q(u"Upper"));
}

// GetPassword returns the first PWD= or Password= fragment, with the key in any case, and always
// ends it with ';'. An empty value gives "". RemovePassword drops every password fragment and
// keeps the separator before it, as in "DSN=Bible;UID=me;".
TEST(DbmsSettings, PasswordFragmentsOfConnectStrings)
{
    struct Case {
        const char16_t* connect;
        const char16_t* password;
        const char16_t* without;
    } cases[] = {
        {u"DSN=Bible;PWD=secret;UID=me", u"PWD=secret;", u"DSN=Bible;UID=me"},
        {u"DSN=Bible;UID=me;Pwd=abc", u"Pwd=abc;", u"DSN=Bible;UID=me;"},
        {u"Password=p1;PWD=p2;", u"Password=p1;", u""},
        {u"DSN=Bible;UID=me", u"", u"DSN=Bible;UID=me"},
        {u"DSN=Bible;PWD=;UID=me", u"", u"DSN=Bible;UID=me"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CViewDefinition::GetPassword(q(c.connect)), q(c.password)) << q(c.connect).toStdString();
        EXPECT_EQ(CViewDefinition::RemovePassword(q(c.connect)), q(c.without)) << q(c.connect).toStdString();
    }
    // AppendPassword adds a ';' only when the connect string lacks one. An empty password leaves
    // the string alone, and an empty connect string stays empty.
    struct Append {
        const char16_t* connect;
        const char16_t* password;
        const char16_t* result;
    } appends[] = {
        {u"DSN=Bible", u"PWD=secret;", u"DSN=Bible;PWD=secret;"},
        {u"DSN=Bible;", u"PWD=secret;", u"DSN=Bible;PWD=secret;"},
        {u"DSN=Bible", u"", u"DSN=Bible"},
        {u"", u"PWD=secret;", u""},
    };
    for (const Append& a : appends)
        EXPECT_EQ(CViewDefinition::AppendPassword(q(a.connect), q(a.password)), q(a.result));
}

}  // namespace
