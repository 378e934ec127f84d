// qvs_vdf: view definitions (trees of entries filled by SQL), their INI and XML forms inside zlib
// containers, and the SQL text toolkit of their nodes.
#pragma once

#include "common/qvs_common.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#if defined(QVS_VDF_BUILD)
#define QVS_VDF_API __attribute__((visibility("default")))
#else
#define QVS_VDF_API
#endif

// ---- Property tables ---------------------------------------------------------------------------
// The one table of an entry's stored texts, in the order the file forms write them. Each row is
// X(property, VDF_ suffix, file key): the property names the GetEntryProp_/SetEntryProp_ pair and
// the tagDEF_ENTRY field, the suffix the VDF_Get/VDF_Set pair, the key the INI key and XML element.
#define QVS_VDF_TEXT_PROPERTIES(X)                                  \
    X(Icon, Icon, Icon)                                             \
    X(Name, Name, Name)                                             \
    X(Description, Description, Description)                        \
    X(URL, URL, URL)                                                \
    X(Definition, Definition, Value)                                \
    X(ORG, SHM, SHM)                                                \
    X(DataSourceName, DataSourceName, DataSourceName)               \
    X(Distinct, Distinct, Distinct)                                 \
    X(PrimaryTable, PrimaryTable, PrimaryTable)                     \
    X(Tables, Tables, Tables)                                       \
    X(JoinConditions, JoinConditions, InnerJoinConditions)          \
    X(LinkConditions, LinkConditions, InnerJoinConditionsFromPath)  \
    X(JoinPaths, JoinPaths, JoinPaths)                              \
    X(LinkPath, LinkPath, LinkPath)                                 \
    X(UseAnsiJoin, UseAnsiJoin, UseAnsiJoin)                        \
    X(AnsiJoin, AnsiJoin, AnsiJoin)                                 \
    X(AnsiJoinTables, AnsiJoinTables, AnsiJoinTables)               \
    X(NestedJoin, NestedJoin, NestedJoin)                           \
    X(LinkParameters, LinkParameters, Parameters)                   \
    X(WhereClauseFilter, WhereClauseFilter, Filter)                 \
    X(WhereClauseFilter2, WhereClauseFilter2, Filter2)              \
    X(WhereClauseFilter3, WhereClauseFilter3, Filter3)              \
    X(WhereClauseFilter4, WhereClauseFilter4, Filter4)              \
    X(WhereClauseFilter5, WhereClauseFilter5, Filter5)              \
    X(WhereClauseFilter6, WhereClauseFilter6, Filter6)              \
    X(WhereClauseFilter7, WhereClauseFilter7, Filter7)              \
    X(WhereClauseFilter8, WhereClauseFilter8, Filter8)              \
    X(AdditionalClauses, AdditionalClauses, AdditionalClauses)      \
    X(OutputFields, OutputFields, OutputFields)                     \
    X(KeyFields, KeyFields, KeyFields)                              \
    X(DisplayFields, DisplayFields, DisplayFields)                  \
    X(OutputColumns, OutputColumns, OutputColumns)                  \
    X(KeyColumns, KeyColumns, KeyColumns)                           \
    X(DisplayColumns, DisplayColumns, DisplayColumns)               \
    X(UserDefinedSQLFlag, UserDefinedSQLFlag, UserDefinedSQLFlag)   \
    X(UserDefinedSQL, UserDefinedSQL, UserDefinedSQL)

// The numbers of an entry with a getter and a setter: X(property).
#define QVS_VDF_NUMBER_PROPERTIES(X) X(ID) X(ParentID) X(Type) X(FillMethod)

// The numbers the file forms store before the texts: X(VDF_ suffix, file key). LeafNode follows
// the texts; ID names the INI section (the XML form writes it as an element of its own).
#define QVS_VDF_NUMBER_KEYS(X) X(ParentID, ParentID) X(Type, Type) X(FillMethod, QueryMethod)

// The header keys of section "View" in write order: X(VDF_ suffix, file key).
#define QVS_VDF_HEADER_KEYS(X)                    \
    X(Version, Version)                           \
    X(FirstNode, FirstNode)                       \
    X(NumOfNodes, NumOfNodes)                     \
    X(Permission, Permission)                     \
    X(DriverDescription, DriverDescription)       \
    X(DBMSName, DBMSName)                         \
    X(Password, Pw)                               \
    X(ConnectString, ConnectString)               \
    X(IdentifierCase, IdentifierCase)             \
    X(QuoteChar, QuoteChar)

// ---- XML document ------------------------------------------------------------------------------

// One element of a parsed document; offsets and lengths count UTF-16 units of the text.
struct XmlElementRecord {
    int32_t startOffset;      // the element's '<'
    int32_t totalLength;      // from '<' to the end of the end tag (or of the empty-element tag)
    int32_t startTagLength;   // the start tag, '<' to '>'
    int32_t endTagLength;     // the end tag; 0 for an empty element ("<name/>")
    int32_t level;            // 0 for the root, parent's level + 1 below it
    int32_t isFirstChild;     // 1 on the first child of its parent
    int32_t parentIndex;      // 0 for the root element
    int32_t firstChildIndex;  // 0 when none
    int32_t nextIndex;        // next sibling, 0 when none
    int32_t prevIndex;        // previous sibling; the first child holds the last (a ring)
};

class CXmlDocument;
QVS_VDF_API int XML_GetVDFHeader(CXmlDocument& document, tagDEF_Header& header);

// A small forgiving XML document: one UTF-16 text, element records that point into it, and three
// positions (parent, current element, child) to walk it. Appending edits the text in place, so
// the text is always the document. Record 0 stands for the document itself.
class QVS_VDF_API CXmlDocument {
public:
    CXmlDocument();
    CXmlDocument(const CXmlDocument& other);
    CXmlDocument& operator=(const CXmlDocument& other);
    virtual ~CXmlDocument();

    // Takes the text (NULL: empty) and parses it; the positions return to the document.
    void SetText(const char16_t* text);
    // Reads a UTF-8 file and parses it. false when the file cannot be read or has no root element.
    bool LoadFromFile(const char16_t* path);
    // Writes the text as UTF-8 without a byte-order mark (replacing the file whole); true when
    // written.
    bool SaveToFile(const char16_t* path);

    // Moves the child position forward to the next child of the current element whose tag name
    // matches (NULL or empty: any); false, nothing moved, when there is none. Never goes back.
    bool FindNextChild(const char16_t* name);
    // Makes the next matching sibling of the current element current; false when none.
    bool FindNextElement(const char16_t* name);
    // Descends to the child position; false without a current element.
    bool EnterElement();
    // Climbs back to the parent; false at the top.
    bool LeaveElement();
    // Text content of the child position, of a record; empty for elements with children, empty
    // elements and invalid records.
    QString GetChildText();
    QString GetElementText(int index);
    // Inserts <name>data</name> (or <name/> without data) after the current element, or with
    // asChild inside it after the child position. false without a name, without a current
    // element (asChild), or for a second root element.
    bool AppendElement(const char16_t* name, const char16_t* data, bool asChild);

protected:
    // The header reader starts from the top of the document wherever the walk stands.
    friend int XML_GetVDFHeader(CXmlDocument& document, tagDEF_Header& header);

    // Token kinds of NextToken.
    enum : int { TokenEnd = 0, TokenStart = 1, TokenText = 2, TokenSpace = 4, TokenCData = 8,
                 TokenPI = 16, TokenComment = 32, TokenDoctype = 64, TokenError = -1,
                 TokenEndOfText = -2 };
    struct Token {
        int kind = TokenEndOfText;
        int start = 0;          // offset of the token's first unit
        int length = 0;
        bool emptyElement = false;
        QString name;           // tag name of a start tag or processing instruction; error text
    };
    struct ScanState {
        int pos = 0;            // next unit to read
        int end = 0;            // the scan stops here
        int nameStart = 0;      // an end tag's name
        int nameLength = 0;
    };

    bool Parse();
    int ParseElements(int parent, int pos);
    void NextToken(ScanState& scan, Token& token) const;
    QString GetElementName(int index) const;
    static QString EscapeText(const QString& text, bool withQuotes);
    QString UnescapeText(int start, int end) const;
    void ReserveElements(int count);
    int TakeRecord();
    int InsertText(int offset, int count, const QString& text);
    bool NameMatches(int index, const char16_t* name) const;

    QString m_strText;          // the document
    QString m_strStatus;        // result or error of the last load, save or parse
    int32_t m_iParent = 0;      // parent position
    int32_t m_iCurrent = 0;     // current element, 0 = none
    int32_t m_iChild = 0;       // child position, 0 = none
    int32_t m_iNextRecord = 1;  // next free record
    std::vector<XmlElementRecord> m_records;  // m_nCapacity records, addressed by index
    int32_t m_nCapacity = 0;
};

// ---- Container files ---------------------------------------------------------------------------

// The 12-byte header of a container file: magic "vdf", "shm" or "otf" with a NUL, then the
// content's size and the zlib stream's size (little-endian on disk).
struct QVSFILEHEADER {
    char magic[4];
    uint32_t uncompressedSize;
    uint32_t compressedSize;
};

// Packs plain files into containers and unpacks them, always file to file.
class QVS_VDF_API CQvsCommonFile {
public:
    CQvsCommonFile();
    CQvsCommonFile(const CQvsCommonFile& other);
    CQvsCommonFile& operator=(const CQvsCommonFile& other);
    virtual ~CQvsCommonFile();

    void SetSHM_FileType();
    void SetVDF_FileType();
    void SetOTF_FileType();
    // The destination path: after OpenFile the temporary file with the unpacked content, which
    // the caller deletes.
    QString GetDestFile();
    // Unpacks the container into a new temporary file; 1, or 0 (no temporary file is left).
    int OpenFile(const char16_t* path);
    // Replaces the plain file by its container (packed beside it, then renamed over it); non-zero,
    // or 0 with the plain file untouched.
    int SaveFile(const char16_t* path);
    // Makes a new empty file in the temporary folder named after the file type; 1 or 0.
    int GetTempFile();
    // Packs the source into the destination; 1 or 0.
    int CompressData();
    // Unpacks the source into the destination; 1 or 0.
    int UnCompressData();
    // The whole file in a new malloc block that the caller frees with free(); NULL for a missing,
    // unreadable or empty file, and for one longer than the largest container, of which nothing
    // is read. size gets the length; header (optional) the first 12 bytes.
    unsigned char* GetSourceBuffer(const char16_t* path, unsigned long& size,
                                   QVSFILEHEADER* header);
    // Writes the file: with a type the container header first, then the data; 1, or 0 when any
    // part could not be written.
    int SaveDestBuffer(const char16_t* type, const char16_t* path, unsigned char* data,
                       unsigned long dataLength, unsigned long contentLength);

protected:
    int GetTempFileIn(const QString& folder);

    QString m_strFileType;    // "shm", "vdf" or "otf"
    QString m_strSourcePath;  // read by CompressData and UnCompressData
    QString m_strDestPath;    // written by them
    QString m_strTempPath;    // last temporary file made; empty when that failed
};

// ---- View definition ---------------------------------------------------------------------------

// A view definition in memory: its header, its tree of entries and the DBMS settings derived from
// the header. Loading and saving belong to the filter classes.
class QVS_VDF_API CViewDefinition {
public:
    CViewDefinition();
    CViewDefinition(const CViewDefinition& other);
    CViewDefinition& operator=(const CViewDefinition& other);

    // The virtual operations, in the order of their slots.
    virtual ~CViewDefinition();
    virtual QString GetPassword();
    virtual int LoadViewDefinition(const char16_t* path, const char16_t* second) = 0;
    virtual int LoadViewDefinition(const char16_t* path) = 0;
    virtual int IsViewDefinitionLoaded();
    virtual int SaveViewDefinition() = 0;
    virtual void SetDatabasePermission(int permission);
    virtual int GetDatabasePermission();
    virtual char16_t GetTableQuote();
    virtual QString GetDriverDescription();
    virtual QString GetIdentifierCase();
    virtual QString GetDBMSName();
    virtual QString GetConnectString();
    virtual QString GetConnectString2();
    virtual void SetTableQuote(char16_t quote);
    virtual void SetDBMSName(const char16_t* name);
    virtual void SetPassword(const char16_t* password);
    virtual void SetConnectString(const char16_t* connect);
    virtual void SetConnectString2(const char16_t* connect);
    virtual void SetDriverDesc(const char16_t* description);
    virtual void SetIdentifierCase(const char16_t* text);
    virtual void SetQuoteChar(char16_t quote);
    virtual void SQLSetSQL92UnicodeStringFlag(int flag);
    virtual int SQLGetSQL92UnicodeStringFlag();
    virtual int GetConstNeedTable();
    virtual IdentifierCaseType GetIsCaseUpper();
    virtual IdentifierCaseType GetIsCaseLower();

    // Frees the header strings and the entry tree and returns the settings to their released
    // values (quote '"', driver "None", identifier case "Unknown").
    void ReleaseEntries();

    // The entry tree. NewEntry: an unlinked entry with the next ID; NULL when out of memory.
    tagDEF_ENTRY* NewEntry();
    tagDEF_ENTRY* GetRootEntry();
    // Releases the current definition and installs root; NULL changes nothing and gives NULL.
    tagDEF_ENTRY* SetRootEntry(tagDEF_ENTRY* root);
    // Gives entry the next ID and the parent's ID and links it (qv_AddTreeItem); 1, or 0 for a
    // NULL entry or parent.
    int AddEntry(tagDEF_ENTRY* parent, tagDEF_ENTRY* after, tagDEF_ENTRY* entry, int flag);
    // The first entry with the ID in pre-order from start (the root when NULL); NULL when none.
    tagDEF_ENTRY* GetEntry(long id, tagDEF_ENTRY* start);
    // Releases the entry with its subtree and sets the pointer NULL; 0 for NULL.
    int ReleaseEntry(tagDEF_ENTRY*& entry);
    // Numbers the entries 1..n in pre-order and makes the next ID n + 1.
    void ResetIDsofViewDefinition();

    static tagDEF_ENTRY* GetParentEntry(tagDEF_ENTRY* entry);
    static tagDEF_ENTRY* GetChildEntry(tagDEF_ENTRY* entry);
    static tagDEF_ENTRY* GetNextSiblingEntry(tagDEF_ENTRY* entry);
    static tagDEF_ENTRY* GetPrevSiblingEntry(tagDEF_ENTRY* entry);
    static tagDEF_ENTRY* GetLastChildEntry(tagDEF_ENTRY* entry);
    static int IsFirstChildEntry(tagDEF_ENTRY* entry);
    static int IsLastChildEntry(tagDEF_ENTRY* entry);
    static int MoveEntryUp(tagDEF_ENTRY* entry);
    static int MoveEntryDown(tagDEF_ENTRY* entry);

    // Entry kind: 2 table entry, 1 label entry, 0 tree entry (also NULL).
    static int GetEntryTypeID(tagDEF_ENTRY* entry);
    static QString GetEntryType(tagDEF_ENTRY* entry);
    static int IsLabelEntry(tagDEF_ENTRY* entry);
    static int IsContentEntry(tagDEF_ENTRY* entry);
    // Definition for label entries, Name otherwise; empty for NULL.
    static QString GetEntryLabel(tagDEF_ENTRY* entry);
    // 1 when the label changed something; 0 for NULL or an empty label.
    static int SetEntryLabel(tagDEF_ENTRY* entry, QString label);
    // 0 when a sibling has the label (ignoring case); NULL label: the entry's own.
    static int IsEntryLabelUnique(tagDEF_ENTRY* entry, const char16_t* label);
    // Appends " 1", " 2", ... to the label until no sibling shares it.
    static int SetUniqueEntryLabel(tagDEF_ENTRY* entry);

    // Connect-string passwords: the "KEY=value;" fragment of a connect string.
    static QString AppendPassword(const QString& connect, const QString& password);
    static QString GetPassword(const QString& connect);
    static QString RemovePassword(const QString& connect);

    // Property accessors. Text setters trim the text and store an empty result as absent; they
    // return what is now stored. NULL entries give 0 or an empty text and store nothing.
    static char16_t* SetEntryPropString(char16_t*& field, const char16_t* text);
#define QVS_VDF_DECLARE_NUMBER_ACCESSORS(property)                    \
    static long GetEntryProp_##property(tagDEF_ENTRY* entry);         \
    static long SetEntryProp_##property(tagDEF_ENTRY* entry, long value);
    QVS_VDF_NUMBER_PROPERTIES(QVS_VDF_DECLARE_NUMBER_ACCESSORS)
#undef QVS_VDF_DECLARE_NUMBER_ACCESSORS
    static long GetEntryProp_LeafNode(tagDEF_ENTRY* entry);
#define QVS_VDF_DECLARE_TEXT_ACCESSORS(property, suffix, key)         \
    static QString GetEntryProp_##property(tagDEF_ENTRY* entry);      \
    static QString SetEntryProp_##property(tagDEF_ENTRY* entry, const char16_t* text);
    QVS_VDF_TEXT_PROPERTIES(QVS_VDF_DECLARE_TEXT_ACCESSORS)
#undef QVS_VDF_DECLARE_TEXT_ACCESSORS

    // Text and identifier statics. "Trimmed" always removes white space at both ends.
    static QString Extract_AttrType(const char16_t* text, char16_t separator, int fromEnd);
    static QString Extract_AttrName(const char16_t* text, char16_t separator, int fromEnd);
    static QString ExtractDN_AttrType(const char16_t* text);
    static QString ExtractDN_AttrValue(const char16_t* text);
    static QString Remove_Quotations(const char16_t* text, char16_t open, char16_t close);
    static QString Remove_TableName_Quotations(QString& name, char16_t open, char16_t close);
    static QString Remove_ColumnName_Quotations(QString& name, char16_t open, char16_t close);
    static QString FormatODBCType(int sqlType, const QString& typeName, long size);
    static QString FormatADOType(int adoType, const QString& typeName, long size);
    static int SetVariable(QString& text, const QString& variable, const QString& value);
    static int SameJoinTables(const QString& a1, const QString& a2, const QString& b1,
                              const QString& b2);
    static int SameJoinColumns(const QString& a1, const QString& a2, const QString& b1,
                               const QString& b2);
    static int ExtractTableColumnsFromJoinCondition(QString& condition, QString& table1,
                                                    QString& table2, QString& column1,
                                                    QString& column2);
    static int ExtractTablesFromJoinCondition(QString& condition, QString& table1,
                                              QString& table2);
    static QString ExtractTableFromLinkParameter(QString& parameter);
    static QString ParseTokens(QString& text, char16_t separator, int fromFront);
    static QString ParseTokens(QString& text, const QString& separator, int fromFront);
    static int IsItemInList(QString list, const QString& item, QString separator);
    static int AddItemToList(QString& list, const QString& item, QString separator);
    static int RemoveItemFromList(QString& list, const QString& item, char16_t separator);
    static int RemoveItemFromList(QString& list, const QString& item, const QString& separator);
    static int FindString(const QStringList& array, const QString& text, int caseSensitive);
    static int Char_IsSQL(char16_t ch);
    static int String_IsUpper(const QString& text);
    static int String_IsLower(const QString& text);
    static int String_HasSpace(const QString& text);
    static int String_HasDotChar(QString& text);
    static void ReplaceChar(QString& text, char16_t from, char16_t to);
    static QString ConvertToString(char16_t ch);
    static void RemoveTableNameFromFilter(QString& filter);
    static QString GetWhereClauseFromFilter(const QString& filter);
    static QString GetSubString(const QString& text, const QString& key);
    static QString RemoveSubString(const QString& text, const QString& key);

    // SQL text toolkit: quoting, paths, SELECT and join generation, column definitions
    // All stateless; results are new QStrings. A quote argument of '[' stands for the pair
    // '[' ']', any other character is used on both sides.

    // Quoting. Add_Quotations completes a missing open or close quote (one-character texts stay
    // bare); a close quote inside the name is written doubled so the name cannot end early.
    static QString Add_Quotations(const char16_t* text, char16_t open, char16_t close);
    // open + name + close, always (empty stays empty); inner close quotes doubled.
    static QString Add_Quotations2(const char16_t* text, char16_t open, char16_t close);
    // 1 when the name is empty or only ASCII letters, digits, '$', '#' and '_'.
    static int String_IsSQL(const QString& name);
    // 1 when the name is not SQL-safe or has letters of the case the DBMS would fold.
    static int String_HasSpecialChar(const QString& name, IdentifierCaseType upper,
                                     IdentifierCaseType lower);
    // owner.table with each part quoted when it needs it; trims name in place.
    static QString Add_TableName_Quotations(QString& name, IdentifierCaseType upper,
                                            IdentifierCaseType lower, char16_t open,
                                            char16_t close);
    // prefix.column: the column quoted when needed, the prefix as a table name; trims in place.
    static QString Add_ColumnName_Quotations(QString& name, IdentifierCaseType upper,
                                             IdentifierCaseType lower, char16_t open,
                                             char16_t close);
    // The ','-separated names with one quote pair removed from each (qualified parts: the "2"
    // form), joined by ", "; empty names dropped.
    static QString Remove_QuotationsFromIdentifierList(const char16_t* list, char16_t open,
                                                       char16_t close);
    static QString Remove_QuotationsFromIdentifierList2(const char16_t* list, char16_t open,
                                                        char16_t close);
    // The blank-separated words run together, each with an upper-case first letter.
    static QString JoinTextFirstUpperCase(QString text);
    // Rewrites the list without empty or repeated items, rejoined with separator.
    static void RemoveDuplicateItems(QString& list, QString separator);

    // Link and join paths: tables separated by "=>"; table lists separated by ','.
    // Takes the first (fromFront) or last table off path, which keeps the rest.
    static QString ExtractTableFromLinkPath(QString& path, int fromFront);
    static int CountTablesInJoinPath(QString path);
    // 1 when the path has a table and every table of it is in the list.
    static int IsLinkPathInOutputTables(QString path, const QString& tables);
    // 1 when a table of the join path other than its first is in the list.
    static int IsJoinPathInLinkPathTables(QString joinPath, const QString& tables);
    static int IsTableInLinkPath(const QString& table, QString path);
    // Appends the join path's tables missing from the list, separated by ", ".
    static void AppendJoinPathToTableList(QString joinPath, QString& tables);
    // 1 when tableA and tableB are neighbours in the path, in either order.
    static int IsLinkTablesInLinkPath(const QString& tableA, const QString& tableB, QString path);
    // 1 when the join path starts with the link path read backwards (two tables or more each).
    static int IsJoinPathSupersetOfLinkPath(QString joinPath, QString linkPath);
    // 1 when two neighbours of the join path are neighbours in the link path, or the join path
    // has fewer than two tables.
    static int IsJoinPathOverlapLinkPath(QString joinPath, QString linkPath);
    // The path's tables joined by ",".
    static QString GenerateTablesFromLinkPath(QString path);
    // The path without its leading tables that occur in other; empty when all do.
    static QString RemoveJoinPathFromLinkPath(QString path, QString other);
    // The tables of an ANSI join text joined by " => "; empty without " JOIN ".
    static QString GenerateLinkPathFromAnsiJoin(QString ansiJoin);
    // The tables of a chain of join definitions ("T1.c=T2.c;T2.d=T3.d") joined by separator.
    static QString GetFriendlyLinkPathName(const QString& definitions, QString separator,
                                           char16_t tableColumnSeparator, char16_t sideSeparator,
                                           char16_t itemSeparator);

    // SELECT generation from a node's properties. Empty for NULL, label and static entries and
    // when the select list or the FROM list is empty. convertParameters turns @[Name : Type]
    // variables of the link parameters into @Name.
    static QString GenerateSelectStmt(tagDEF_ENTRY* entry, char16_t quote, int convertParameters);
    // The select list with " AS " aliases from OutputColumns; empty for NULL or no fields.
    static QString GenerateAliasOutputFields(tagDEF_ENTRY* entry, char16_t quote);
    // The names of the column definitions, joined by ", "; empty for NULL or none.
    static QString GetNames_OutputColumns(tagDEF_ENTRY* entry);
    static QString GetNames_KeyColumns(tagDEF_ENTRY* entry);
    static QString GetNames_DisplayColumns(tagDEF_ENTRY* entry);
    // Store the property (or the eight filters) in the entry, then return its statement
    // generated without parameter conversion.
    static QString UpdateAdditionalClauses(tagDEF_ENTRY* entry, const QString& clauses,
                                           char16_t quote);
    static QString UpdateWhereClauseFilter(tagDEF_ENTRY* entry, const QString& filter1,
                                           const QString& filter2, const QString& filter3,
                                           const QString& filter4, const QString& filter5,
                                           const QString& filter6, const QString& filter7,
                                           const QString& filter8, char16_t quote);

    // Join text. The FROM list of an entry's tables joined along its link and join paths;
    // empty when the primary table is missing or some table cannot be reached.
    static QString GenerateJoinTables(tagDEF_ENTRY* entry);
    // The join chain along path into result; joined tables leave tables, used conditions leave
    // conditions. 1 when result is not empty.
    static int GenerateInnerJoinTables(QString& tables, QString& conditions, QString path,
                                       QString& result, int fromFront);
    // The conditions between tableA and tableB, tableA's side first, into result; takes both
    // tables and those conditions out of the lists when found. 1 when found.
    static int GetInnerJoinTableCondition(QString& tables, QString& conditions,
                                          const QString& tableA, const QString& tableB,
                                          QString& result);
    // The nested form of an ANSI join text; the text itself with a CROSS JOIN; empty without
    // " JOIN ".
    static QString GenerateANSIJoinTables(QString ansiJoin);
    // (tableA.a1 = tableB.b1) AND ... from two column lists; empty unless both hold a ','.
    static QString GenerateJoinConditions(QString tableA, QString tableB, QString columnsA,
                                          QString columnsB, char16_t quote,
                                          IdentifierCaseType upper, IdentifierCaseType lower);
    // The conditions of definitions "T1.c1,c2=T2.d1,d2;..." joined by " AND ".
    static QString GenerateJoinConditions(const QString& definitions, char16_t quote,
                                          IdentifierCaseType upper, IdentifierCaseType lower,
                                          char16_t tableColumnSeparator, char16_t sideSeparator,
                                          char16_t itemSeparator);
    // The conditions of the list between tableA and tableB (either order), joined by " AND ".
    static QString GetJoinTableConditions(const QString& conditions, const QString& tableA,
                                          const QString& tableB);
    // (right = left) from (left = right); unchanged when a side is missing.
    static QString ReverseJoinCondition(const QString& condition);
    // 1 when the list holds a condition on the same tables and columns.
    static int IsJoinConditionInList(const QString& list, QString& condition);
    // The conditions not in the list, joined by " AND "; all of them for an empty list.
    static QString GetSubJoinConditions(const QString& list, const QString& conditions);
    // The tables the conditions name, each once, joined by ", "; trims conditions in place.
    static QString ExtractTablesFromJoinCondition(QString& conditions);

    // Column definitions ([Name : type]) and variables (@id, @[Name : type]). sep, open and
    // close are the separator and quote pair; stored definitions use ':', '[' and ']'.
    // The definition of name and type; empty for an empty name; trims both in place.
    static QString FormatColumnType(QString& name, QString& type, char16_t sep, char16_t open,
                                    char16_t close);
    static QString FormatVariable(QString& name, QString& type, char16_t sep, char16_t open,
                                  char16_t close);
    // 1 with name (quoted when not SQL-safe) and type set; 0 with both empty for an empty text
    // (or, for a variable, a text without a leading '@').
    static int ExtractColumnType(const QString& text, QString& name, QString& type, char16_t sep,
                                 char16_t open, char16_t close);
    static int ExtractVariable(const QString& text, QString& name, QString& type, char16_t sep,
                               char16_t open, char16_t close);
    static QString ExtractColumnName(const QString& text, char16_t sep, char16_t open,
                                     char16_t close);
    static QString ExtractVariableName(const QString& text, char16_t sep, char16_t open,
                                       char16_t close);
    static QString ExtractColumnName_Unquoted(const QString& text, char16_t sep, char16_t open,
                                              char16_t close);
    static QString ExtractVariableName_Unquoted(const QString& text, char16_t sep, char16_t open,
                                                char16_t close);
    // @Name_With_Underscores, or empty when the text is no variable.
    static QString ConvertToRegularVariable(const QString& text, char16_t sep, char16_t open,
                                            char16_t close);
    // The regular variable followed by a blank and the type when there is one.
    static QString ConvertToParameter(const QString& text, char16_t sep, char16_t open,
                                      char16_t close);
    // The variables of the text in order, joined by ", ".
    static QString ExtractVariableList(const QString& text, char16_t open, char16_t close);
    // The statement with every variable replaced by its regular variable.
    static QString ConvertSelectStmtWithRegularVariable(const QString& statement, char16_t sep,
                                                        char16_t open, char16_t close);
    // The parameters of the text's variables, joined by ", ".
    static QString ExtractParameterList(const QString& text, char16_t sep, char16_t open,
                                        char16_t close);
    // The names of a column definition list / of a text's variables, joined by ", ".
    static QString ExtractColumnNameList(const QString& list);
    static QString ExtractVariableNameList(const QString& text);
    static QString ExtractColumnNameList_Unquoted(const QString& list, char16_t open,
                                                  char16_t close);
    static QString ExtractVariableNameList_Unquoted(const QString& text, char16_t open,
                                                    char16_t close);
    // The sized type name with the size given as decimal text (empty: 0).
    static QString FormatADOType(int adoType, const QString& typeName, const QString& size);
    static QString FormatODBCType(int sqlType, const QString& typeName, const QString& size);

    // Link parameters: (T.column = @variable) conditions joined by " AND ".
    // The unquoted variable name, with its table in table; both empty when none. Trims
    // parameter in place.
    static QString ExtractParameterFromLinkParameter(QString& parameter, QString& table,
                                                     char16_t quote);
    // The variable names of all link parameters / their tables (each once), joined by ", ".
    static QString ExtractParameterFieldsFromLinkParameter(const QString& parameters,
                                                           char16_t quote);
    static QString ExtractTableListFromLinkParameter(const QString& parameters);
    // The left table and columns of the first definition item, unquoted; 1, or 0 with both
    // empty when there is no item.
    static int GetLinkParameterAttribute(const QString& definition, QString& table,
                                         QString& column, char16_t quote,
                                         IdentifierCaseType upper, IdentifierCaseType lower,
                                         char16_t tableColumnSeparator, char16_t sideSeparator,
                                         char16_t itemSeparator);
    // "(Table.column = @[firstColumn : type] )" for the first definition item; empty when
    // there is none. Trims type and column in place.
    static QString GenerateLinkParameter(const QString& definition, QString& type,
                                         QString& column, char16_t quote,
                                         IdentifierCaseType upper, IdentifierCaseType lower,
                                         char16_t tableColumnSeparator, char16_t sideSeparator,
                                         char16_t itemSeparator);
    // End of the SQL text toolkit.

    tagDEF_Header m_Header;                  // strings owned, freed with qv_Free
    tagDEF_ENTRY* m_pRootEntry = nullptr;    // the entry tree, owned; NULL when none
    int32_t m_nNextEntryID = 0;              // the last ID handed out
    int32_t m_bLoaded = 0;
    QString m_strDBMSName;
    QString m_strPassword;
    QString m_strConnectString;              // with the password fragment
    QString m_strConnectString2;             // as stored
    QString m_strDriverDesc;
    QString m_strIdentifierCase;
    char16_t m_chTableQuote = u'[';          // the quote SQL generation uses
    int32_t m_bConstNeedTable = 0;           // a SELECT of constants needs a FROM
    int32_t m_bSQL92UnicodeStringFlag = 0;   // Unicode literals written as N'...'
    IdentifierCaseType m_nIsCaseUpper = IdentifierCaseNone;  // None or Upper
    IdentifierCaseType m_nIsCaseLower = IdentifierCaseNone;  // None or Lower

protected:
    // The DBMS settings of a definition without a driver: quote '"', driver "None", no case
    // rules, no DBMS name, password or connect strings.
    void ResetDbmsSettings();

private:
    void CopyFrom(const CViewDefinition& other);
    void SetHeaderString(char16_t*& field, const QString& value, bool clearWhenEmpty);
};

// ---- INI form ----------------------------------------------------------------------------------

// The INI form: a UTF-16 profile file ("View" and one "Node <ID>" section per entry) packed in a
// "vdf" container.
class QVS_VDF_API CViewDefFilter_VDF : public CViewDefinition {
public:
    CViewDefFilter_VDF();
    CViewDefFilter_VDF(const CViewDefFilter_VDF& other);
    CViewDefFilter_VDF& operator=(const CViewDefFilter_VDF& other);
    ~CViewDefFilter_VDF() override;

    // Returns 0; nothing else.
    int LoadViewDefinition(const char16_t* path, const char16_t* second) override;
    // Loads the INI form from a container; 1 or 0.
    int LoadViewDefinition(const char16_t* path) override;
    // Writes the INI form to the file name, packed; the old file is replaced only at the end.
    int SaveViewDefinition() override;
    // Replaces the definition by one root label entry "Untitled"; 1, or 0 when out of memory.
    virtual int NewViewDefinition();
    void SetViewDefinitionFileName(const char16_t* path);

    QString m_strFileName;  // the definition's file; empty for a new definition

protected:
    void ApplyHeader();
    void FreeHeaderStrings();
    // Reads the INI form from an unpacked file into this definition; 1 or 0.
    int ReadIniForm(const QString& unpacked);
    // Unpacks the container at path and hands the unpacked file to read, then deletes it; the
    // result of read, or 0 when the container cannot be unpacked.
    int LoadContainer(const char16_t* path, const std::function<int(const QString&)>& read);
    // Writes the plain form through write into a file beside the definition's file, packs it and
    // renames it over that file; 1, or 0 with the old file untouched.
    int SaveContainer(const std::function<bool(const QString&)>& write);
};

// ---- XML form ----------------------------------------------------------------------------------

// The XML form: UTF-8 "dataroot" with a "View" header and one "Node" per entry, packed in a "vdf"
// container. Loads either form; saves the XML form.
class QVS_VDF_API CViewDefFilter_XML : public CViewDefFilter_VDF {
public:
    CViewDefFilter_XML();
    CViewDefFilter_XML(const CViewDefFilter_XML& other);
    CViewDefFilter_XML& operator=(const CViewDefFilter_XML& other);
    ~CViewDefFilter_XML() override;

    int LoadViewDefinition(const char16_t* path, const char16_t* second) override;
    // The XML form, else the INI form; 1 or 0.
    int LoadViewDefinition(const char16_t* path) override;
    // Writes the XML form to the file name, packed; the old file is replaced only at the end.
    int SaveViewDefinition() override;

    CXmlDocument m_XmlDocument;  // holds text only during a load or a save
};

// ---- View designer -----------------------------------------------------------------------------

// The front of the module: owns one definition (always a CViewDefFilter_XML) with its path and
// type ("VDF").
class QVS_VDF_API CViewDesigner {
public:
    CViewDesigner();
    CViewDesigner(const CViewDesigner&) = delete;
    CViewDesigner& operator=(const CViewDesigner&) = delete;
    virtual ~CViewDesigner();

    // Loads the file into a new definition and renumbers it; 1, or 0 (wrong type: nothing
    // changes; failed load: an empty definition stays).
    int LoadViewDefinition(const QString& path, const QString& type);
    // LoadViewDefinition with the stored path and type; 0 when either is empty.
    int LoadVeiwDefinition();
    // A new one-entry definition; 0 for a type other than "VDF".
    int NewViewDefinition(const QString& type);
    // Renumbers and saves to the stored path (or to path, keeping the stored one); 1 or 0.
    int SaveViewDefinition();
    int SaveViewDefinitionAs(const QString& path);
    int SetVDFPath(const QString& path, const QString& type);
    int SetSHMPath(const QString& path);
    long GetSHMCount();
    void Release();
    // A new tree, table or label entry appended under parent; NULL without a definition or
    // parent. The text is not used.
    tagDEF_ENTRY* NewContainer(tagDEF_ENTRY* parent, char16_t* text);
    tagDEF_ENTRY* NewContent(tagDEF_ENTRY* parent, char16_t* text);
    tagDEF_ENTRY* NewLabel(tagDEF_ENTRY* parent, char16_t* text);

    CViewDefinition* m_pViewDefinition = nullptr;  // a CViewDefFilter_XML, owned; may be NULL
    QString m_strVDFPath;
    QString m_strType;
    QString m_strSHMPath;      // stored only
    QList<void*> m_arrSHM;     // never filled
    long m_nSHMCount = 0;      // always 0

private:
    void ReleaseViewDefinition();
    tagDEF_ENTRY* NewDefEntry(tagDEF_ENTRY* parent, char16_t* text, QString type);
};

// ---- INI form: functions on an unpacked profile file -------------------------------------------
// Getters return a new qv_Malloc string (the caller frees it with qv_Free) or NULL for a missing
// or empty value; a leading "*" of a longer value is dropped. Setters return non-zero when
// written.

QVS_VDF_API char16_t* VDF_ReadProfileValue(const QString& file, const QString& section,
                                           const QString& key);
// 1 when Version, FirstNode and NumOfNodes were found; else the header is reset and 0.
QVS_VDF_API int VDF_GetVDFHeader(const QString& file, tagDEF_Header& header);
// Writes section "View" in one pass; 1 or 0. A password is never written.
QVS_VDF_API int VDF_SetVDFHeader(const QString& file, const tagDEF_Header& header);
// Fills a new entry from section "Node <id>"; 1 (a missing section leaves the defaults).
QVS_VDF_API int VDF_GetEntry(const QString& file, const long& id, tagDEF_ENTRY& entry);
// Writes the entry's section in one pass; 1 or 0.
QVS_VDF_API int VDF_SetEntry(const QString& file, const tagDEF_ENTRY& entry);
// Reads nodes 1..NumOfNodes into a new tree (releasing the old one); 1, or 0 with root NULL.
QVS_VDF_API int VDF_BuildEntries(const QString& file, tagDEF_ENTRY*& root);
// Writes every entry of the tree in pre-order.
QVS_VDF_API void VDF_SaveEntries(const QString& file, tagDEF_ENTRY* const& root);

#define QVS_VDF_DECLARE_HEADER_KEY(suffix, key)                                      \
    QVS_VDF_API char16_t* VDF_Get##suffix(const QString& file);                      \
    QVS_VDF_API int VDF_Set##suffix(const QString& file, const char16_t* value);
QVS_VDF_HEADER_KEYS(QVS_VDF_DECLARE_HEADER_KEY)
#undef QVS_VDF_DECLARE_HEADER_KEY

#define QVS_VDF_DECLARE_NODE_KEY(suffix, key)                                        \
    QVS_VDF_API char16_t* VDF_Get##suffix(const QString& file, const QString& section); \
    QVS_VDF_API int VDF_Set##suffix(const QString& file, const QString& section,    \
                                    const char16_t* value);
#define QVS_VDF_DECLARE_TEXT_KEY(property, suffix, key) QVS_VDF_DECLARE_NODE_KEY(suffix, key)
QVS_VDF_NUMBER_KEYS(QVS_VDF_DECLARE_NODE_KEY)
QVS_VDF_TEXT_PROPERTIES(QVS_VDF_DECLARE_TEXT_KEY)
QVS_VDF_DECLARE_NODE_KEY(LeafNode, LeafNode)
#undef QVS_VDF_DECLARE_TEXT_KEY
#undef QVS_VDF_DECLARE_NODE_KEY

// ---- XML form: functions on a document ---------------------------------------------------------
// They read forward only, in the order the writer writes.

// The next child element named key of the current element, unescaped, as a new qv_Malloc string
// (a leading "*" of a longer value dropped); NULL when missing or empty.
QVS_VDF_API char16_t* XML_ReadChildValue(CXmlDocument& document, const char16_t* key);
// 1 when Version, FirstNode and NumOfNodes were found; else the header is reset and 0.
QVS_VDF_API int XML_GetVDFHeader(CXmlDocument& document, tagDEF_Header& header);
// Adds "View" with the ten header elements under the root; 1 or 0. A password is never written.
QVS_VDF_API int XML_SetVDFHeader(CXmlDocument& document, const tagDEF_Header& header);
// Fills a new entry from the next "Node" element; 1.
QVS_VDF_API int XML_GetEntry(CXmlDocument& document, long id, tagDEF_ENTRY& entry);
// Adds a "Node" element for the entry under the root; 1 or 0.
QVS_VDF_API int XML_SetEntry(CXmlDocument& document, const tagDEF_ENTRY& entry);
// Reads the nodes into a new tree (releasing the old one); 1, or 0 with root NULL.
QVS_VDF_API int XML_BuildEntries(CXmlDocument& document, tagDEF_ENTRY*& root);
// Adds a "Node" for every entry of the tree in pre-order.
QVS_VDF_API void XML_SaveEntries(CXmlDocument& document, tagDEF_ENTRY* root);
