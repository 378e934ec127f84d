// Column definitions, variables and link parameters: formatting and parsing "[Name : type]",
// listing and converting the variables of a text, and reading and writing link parameters.
#include "tests/vdf/sqlentry.h"

#include <gtest/gtest.h>

namespace {

using CVD = CViewDefinition;

TEST(ColumnDefs, FormatColumnTypeAndVariable)
{
    struct Case {
        const char* name;
        QString column, type;
        char16_t open, close;
        QString definition;
    } cases[] = {
        {"name and type", " Book Title ", " text ", u'[', u']', "[Book Title : text]"},
        {"name without type", "BookID", "", u'[', u']', "[BookID]"},
        {"one character without type stays bare", "x", "", u'[', u']', "x"},
        {"one character with type is quoted", "x", "int", u'[', u']', "[x : int]"},
        {"quoted name unquoted first", "[Book Title]", "text", u'[', u']',
         "[Book Title : text]"},
        {"leading at sign dropped", "@BookID", "integer", u'[', u']', "[BookID : integer]"},
        {"double quotes", "Book Title", "text", u'"', u'"', "\"Book Title : text\""},
        {"empty name", "  ", "text", u'[', u']', ""},
    };
    for (const Case& c : cases) {
        // The inputs are copied because FormatColumnType trims its column and type arguments in
        // place.
        QString column = c.column;
        QString type = c.type;
        EXPECT_EQ(CVD::FormatColumnType(column, type, u':', c.open, c.close), c.definition)
            << c.name;
        // The trimmed name and type are written back, for example " Book Title " becomes "Book
        // Title".
        EXPECT_EQ(column, c.column.trimmed()) << c.name;
        EXPECT_EQ(type, c.type.trimmed()) << c.name;
        // The values are reset because the previous call trimmed them.
        column = c.column;
        type = c.type;
        // A variable is the definition with "@" in front. An empty definition yields an empty
        // string, not a lone "@".
        EXPECT_EQ(CVD::FormatVariable(column, type, u':', c.open, c.close),
                  c.definition.isEmpty() ? QString() : "@" + c.definition)
            << c.name;
    }
}

TEST(ColumnDefs, ExtractColumnTypeAndVariable)
{
    struct Case {
        const char* name;
        QString text;
        char16_t open, close;
        int result;
        QString column, type;
    } cases[] = {
        {"name and type", "[Book Title : text]", u'[', u']', 1, "[Book Title]", "text"},
        {"plain name", "BookID", u'[', u']', 1, "BookID", ""},
        {"bracketed name without separator", "[Book Title]", u'[', u']', 1, "[Book Title]", ""},
        {"separator first", ":text", u'[', u']', 1, "text", ""},
        {"square brackets stripped whatever the quotes", "[Book Title : text]", u'"', u'"', 1,
         "\"Book Title\"", "text"},
        {"double quotes are not stripped", "\"Book Title\" : text", u'"', u'"', 1,
         "\"Book Title\"", "text"},
        {"empty", "   ", u'[', u']', 0, "", ""},
    };
    for (const Case& c : cases) {
        // The "old" sentinels show that both outputs are overwritten, even with empty text.
        QString column = "old";
        QString type = "old";
        EXPECT_EQ(CVD::ExtractColumnType(c.text, column, type, u':', c.open, c.close), c.result)
            << c.name;
        EXPECT_EQ(column, c.column) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(CVD::ExtractColumnName(c.text, u':', c.open, c.close), c.column) << c.name;

        column = type = "old";
        // ExtractVariable accepts blanks before the "@" and otherwise parses like
        // ExtractColumnType.
        EXPECT_EQ(CVD::ExtractVariable(" @" + c.text, column, type, u':', c.open, c.close),
                  c.result)
            << c.name;
        EXPECT_EQ(column, c.column) << c.name;
        EXPECT_EQ(CVD::ExtractVariableName("@" + c.text, u':', c.open, c.close), c.column)
            << c.name;
    }

    // Without a leading "@" the text is not a variable. The call returns 0 and clears both
    // outputs.
    QString column = "old";
    QString type = "old";
    EXPECT_EQ(CVD::ExtractVariable("[Book Title : text]", column, type, u':', u'[', u']'), 0);
    EXPECT_EQ(column, "");
    EXPECT_EQ(type, "");

    // The _Unquoted forms strip the quote characters from the name: "[Book Title : text]" gives
    // "Book Title".
    EXPECT_EQ(CVD::ExtractColumnName_Unquoted("[Book Title : text]", u':', u'[', u']'),
              "Book Title");
    EXPECT_EQ(CVD::ExtractVariableName_Unquoted("@[Book ID : integer]", u':', u'[', u']'),
              "Book ID");
    // A definition round trip keeps a closing bracket of the name escaped once.
    QString name = "a]b";
    QString typeText = "t";
    QString definition = CVD::FormatColumnType(name, typeText, u':', u'[', u']');
    // A "]" inside the name is doubled when formatted. Reading it back returns "[a]]b]", doubled
    // once and not doubled again.
    EXPECT_EQ(definition, "[a]]b : t]");
    EXPECT_EQ(CVD::ExtractColumnName(definition, u':', u'[', u']'), "[a]]b]");
}

TEST(ColumnDefs, VariablesOfText)
{
    struct Case {
        const char* name;
        QString text;
        QString variables;
        QString regular;    // ConvertToRegularVariable of the first variable
        QString parameters;
    } cases[] = {
        {"plain and bracketed", "(A.x = @id) AND (B.y = @[Book ID : integer])",
         "@id, @[Book ID : integer]", "@id", "@id, @Book_ID integer"},
        {"at sign inside a word", "a@b", "@b", "@b", "@b"},
        {"at sign and blank", "@ x", "", "", ""},
        {"unclosed bracket", "@[Book ID", "@[Book ID", "@Book_ID", "@Book_ID"},
        {"no variable", "A.x = 1", "", "", ""},
        {"underscore and digits", "@a_1+@b", "@a_1, @b", "@a_1", "@a_1, @b"},
        {"comma inside a definition stays one variable", "@[Price : decimal(10,2)]",
         "@[Price : decimal(10,2)]", "@Price", "@Price decimal(10,2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVD::ExtractVariableList(c.text, u'[', u']'), c.variables) << c.name;
        // Splitting on ", " works because the comma in "decimal(10,2)" has no blank after it, so
        // that definition stays whole. An empty list gives an empty first entry.
        QString first = c.variables.section(QStringLiteral(", "), 0, 0);
        EXPECT_EQ(CVD::ConvertToRegularVariable(first, u':', u'[', u']'), c.regular) << c.name;
        // A parameter is the regular variable, with blanks turned into "_", followed by its type
        // if one is given.
        EXPECT_EQ(CVD::ExtractParameterList(c.text, u':', u'[', u']'), c.parameters) << c.name;
    }
    EXPECT_EQ(CVD::ConvertToParameter("@[Book ID : integer]", u':', u'[', u']'),
              "@Book_ID integer");
    EXPECT_EQ(CVD::ConvertToParameter("@id", u':', u'[', u']'), "@id");
    // Text without "@" is not a variable, so there is no regular form.
    EXPECT_EQ(CVD::ConvertToRegularVariable("id", u':', u'[', u']'), "");
}

TEST(ColumnDefs, ConvertStatementWithRegularVariables)
{
    struct Case {
        const char* name;
        QString statement;
        QString expected;
    } cases[] = {
        {"bracketed variable",
         "SELECT * FROM Books WHERE (Books.BookID = @[Book ID : integer])",
         "SELECT * FROM Books WHERE (Books.BookID = @Book_ID)"},
        {"twice", "@[a b : t] OR @[a b : t]", "@a_b OR @a_b"},
        {"plain variables stay", "x = @id AND y = @[Chapter No]", "x = @id AND y = @Chapter_No"},
        {"no variable", "SELECT 1", "SELECT 1"},
        {"comma inside a definition", "x = @[Price : decimal(10,2)]", "x = @Price"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVD::ConvertSelectStmtWithRegularVariable(c.statement, u':', u'[', u']'),
                  c.expected)
            << c.name;
}

TEST(ColumnDefs, NameLists)
{
    // Types are dropped and the names are joined with ", ". "[Book Title : text]" keeps its
    // brackets, while "[Chapter : integer]" gives bare "Chapter".
    EXPECT_EQ(CVD::ExtractColumnNameList("[Book Title : text],[Chapter : integer]"),
              "[Book Title], Chapter");
    // Leading empty items are skipped.
    EXPECT_EQ(CVD::ExtractColumnNameList(" , ID, [Verse No]"), "ID, [Verse No]");
    EXPECT_EQ(CVD::ExtractColumnNameList(""), "");
    EXPECT_EQ(CVD::ExtractColumnNameList_Unquoted("[Book Title : text],[Chapter : integer]",
                                                  u'[', u']'),
              "Book Title, Chapter");

    const QString parameters = "(A.x = @id) AND (B.y = @[Book ID : integer])";
    // Variable names lose the "@" and the type but keep brackets, giving "[Book ID]" here.
    EXPECT_EQ(CVD::ExtractVariableNameList(parameters), "id, [Book ID]");
    EXPECT_EQ(CVD::ExtractVariableNameList_Unquoted(parameters, u'[', u']'), "id, Book ID");
    EXPECT_EQ(CVD::ExtractVariableNameList("no variables"), "");
}

TEST(ColumnDefs, TypesWithTextSize)
{
    struct Case {
        const char* name;
        bool ado;
        int type;
        QString size;
        QString expected;
    } cases[] = {
        {"ODBC varchar", false, 12, "50", "name(50)"},
        {"ODBC empty size", false, 12, "", "name"},
        {"ODBC too large", false, 12, "513", "name"},
        {"ODBC integer", false, 4, "10", "name"},
        {"ODBC blanks and sign", false, -9, " +20", "name(20)"},
        {"ADO varchar", true, 200, "30", "name(30)"},
        {"ADO not a number", true, 200, "abc", "name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ado ? CVD::FormatADOType(c.type, "name", c.size)
                        : CVD::FormatODBCType(c.type, "name", c.size),
                  c.expected)
            << c.name;
}

TEST(ColumnDefs, ReadLinkParameters)
{
    struct Case {
        const char* name;
        QString parameter;
        char16_t quote;
        QString variable;
        QString table;
    } cases[] = {
        {"bracketed variable on the right", " (Books.BookID = @[Book ID : integer]) ", u'[',
         "Book ID", "Books"},
        {"variable on the left", "(@id = dbo.Books.BookID)", u'[', "id", "dbo.Books"},
        {"quoted table", "([Book List].ID = @id)", u'[', "id", "Book List"},
        {"double-quoted table", "(\"Book List\".ID = @id)", u'"', "id", "Book List"},
        {"no variable", "(Books.BookID = Verses.BookID)", u'[', "", ""},
        {"empty", "  ", u'[', "", ""},
    };
    for (const Case& c : cases) {
        QString parameter = c.parameter;
        QString table = "old";
        // The call returns the variable name unquoted and reports the table through the
        // out-parameter. The variable may stand on either side of "=", and a schema prefix such as
        // "dbo." stays in the table.
        EXPECT_EQ(CVD::ExtractParameterFromLinkParameter(parameter, table, c.quote), c.variable)
            << c.name;
        EXPECT_EQ(table, c.table) << c.name;
        // The parameter argument is trimmed in place.
        EXPECT_EQ(parameter, c.parameter.trimmed()) << c.name;
    }

    const QString parameters =
        "(Books.BookID = @[Book ID : integer]) AND (Verses.Chapter = @chapter) AND "
        "(Books.Kind = @kind)";
    // Each link's variable name is unquoted, and the names are joined with ", " in text order.
    EXPECT_EQ(CVD::ExtractParameterFieldsFromLinkParameter(parameters, u'['),
              "Book ID, chapter, kind");
    EXPECT_EQ(CVD::ExtractTableListFromLinkParameter(parameters), "Books, Verses");
    // Each table is listed once, in order of first appearance and whichever side it stands on.
    // Verses appears twice but is listed first and only once.
    EXPECT_EQ(CVD::ExtractTableListFromLinkParameter("@v = Verses.ID AND Notes.ID = @n AND Verses.ID = @w"),
              "Verses, Notes");
    EXPECT_EQ(CVD::ExtractTableListFromLinkParameter(""), "");
}

TEST(ColumnDefs, LinkParameterDefinitions)
{
    struct Case {
        const char* name;
        QString definition;
        QString type;
        QString column;
        char16_t quote;
        IdentifierCaseType upper;
        QString parameter;
        QString table, columns;  // GetLinkParameterAttribute
    } cases[] = {
        {"worked example", "Books.BookID=Verses.BookID", "integer", "BookID", u'[',
         IdentifierCaseNone, "(Books.BookID = @[BookID : integer] )", "Books", "BookID"},
        {"empty type", "Books.BookID=Verses.BookID", "", "BookID", u'[', IdentifierCaseNone,
         "(Books.BookID = @[BookID] )", "Books", "BookID"},
        {"first item, first column",
         "[Book List].BookID,Kind=Verses.BookID,Kind;Verses.VerseID=Notes.VerseID", " int ",
         " Book ID ", u'[', IdentifierCaseNone, "([Book List].[Book ID] = @[BookID : int] )",
         "Book List", "BookID,Kind"},
        {"case rule quotes the names", "Books.BookID=Verses.BookID", "integer", "BookID", u'"',
         IdentifierCaseUpper, "(\"Books\".\"BookID\" = @[BookID : integer] )", "Books",
         "BookID"},
        {"back-quoted names", "`Books`.`BookID`=Verses.BookID", "integer", "BookID", u'`',
         IdentifierCaseNone, "(`Books`.BookID = @[BookID : integer] )", "Books", "BookID"},
    };
    for (const Case& c : cases) {
        QString type = c.type;
        QString column = c.column;
        // Only the first ";" item and the first column of its left side are used. The variable
        // takes that definition column's name, while the given column argument replaces the left
        // column in the output. For " Book ID " it is bracketed: "[Book List].[Book ID] = @[BookID
        // : int]".
        EXPECT_EQ(CVD::GenerateLinkParameter(c.definition, type, column, c.quote, c.upper,
                                             IdentifierCaseNone, u'.', u'=', u';'),
                  c.parameter)
            << c.name;
        // The type and column arguments are trimmed in place, as FormatColumnType does.
        EXPECT_EQ(type, c.type.trimmed()) << c.name;
        EXPECT_EQ(column, c.column.trimmed()) << c.name;

        QString table = "old";
        QString columns = "old";
        // A readable first item returns 1, giving the left table without quotes and its column
        // list exactly as written, such as "BookID,Kind".
        EXPECT_EQ(CVD::GetLinkParameterAttribute(c.definition, table, columns, c.quote, c.upper,
                                                 IdentifierCaseNone, u'.', u'=', u';'),
                  1)
            << c.name;
        EXPECT_EQ(table, c.table) << c.name;
        EXPECT_EQ(columns, c.columns) << c.name;
    }

    QString type = "integer";
    QString column = "BookID";
    QString table = "old";
    QString columns = "old";
    // An empty definition yields an empty parameter.
    EXPECT_EQ(CVD::GenerateLinkParameter("", type, column, u'[', IdentifierCaseNone,
                                         IdentifierCaseNone, u'.', u'=', u';'),
              "");
    // A blank first item returns 0 and clears both outputs, even though a later item "x" follows.
    EXPECT_EQ(CVD::GetLinkParameterAttribute(" ;x", table, columns, u'[', IdentifierCaseNone,
                                             IdentifierCaseNone, u'.', u'=', u';'),
              0);
    EXPECT_EQ(table, "");
    EXPECT_EQ(columns, "");
}

}  // namespace
