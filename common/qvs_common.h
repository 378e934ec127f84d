// qvs_common: the plain-function library that every other part of Versehall stands on.
// Strings are NUL-terminated UTF-16 (char16_t); memory that crosses a library boundary comes from
// qv_Malloc and is released with qv_Free.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <cstdint>

#if defined(QVS_COMMON_BUILD)
#define QVS_COMMON_API __attribute__((visibility("default")))
#else
#define QVS_COMMON_API
#endif

extern "C++" {

// ---- Shared records ----------------------------------------------------------------------------

// One node of a generic tree. Larger records (view definition entries, view nodes, workspace-tree
// nodes) derive from it and are handled by the same functions.
struct TreeItem {
    uint32_t size;            // whole item in bytes (header plus the caller's extension)
    TreeItem* next;           // next sibling; NULL for the last child
    TreeItem* prev;           // previous sibling; NULL for the first child
    TreeItem* firstChild;     // NULL for a leaf
    TreeItem* lastChildHint;  // last child, kept by qv_AddTreeItem2 only; may be NULL
    TreeItem* parent;         // NULL for a root
    void* childBlock;         // block of children made by qv_AddTreeChildItemList; may be NULL
    uint32_t flags;           // TREEITEM_* bits
    void* userData;           // the caller's; only zeroed by the library
    int32_t bufferLength;     // length of buffer in the caller's unit (characters + 1 for text)
    void* buffer;             // qv_Malloc block owned by the item; may be NULL
};

enum : uint32_t {
    TREEITEM_LINKED = 0x1,           // linked under a parent
    TREEITEM_ALLOCATED = 0x10000,    // made by qv_NewTreeItem: released items free themselves
    TREEITEM_CHILD_BLOCK = 0x20000,  // owns childBlock
};

// The reference "first place" of qv_AddTreeItem and qv_AddTreeItem2.
#define TREEITEM_FIRST (reinterpret_cast<TreeItem*>(static_cast<intptr_t>(-1)))

// One chunk of a chunked array of fixed-size elements; the element storage follows the header
// directly. An array is a pointer to its first chunk; NULL is the empty array.
struct Entry {
    int32_t totalCount;    // elements in this chunk and every later one
    uint32_t count;        // elements stored in this chunk
    uint32_t capacity;     // elements this chunk has room for
    uint32_t elementSize;  // bytes per element
    int32_t growth;        // growth step in elements, at least 20
    Entry* nextChunk;      // NULL for the last chunk
};

// A node of a Stack; popped nodes stay linked through `above` for reuse.
struct StackNode {
    int32_t value;
    StackNode* below;  // NULL for the bottom node
    StackNode* above;  // a node popped earlier, kept for reuse; may be NULL
};

// Caller-owned stack of 32-bit integers (usually a local variable).
struct Stack {
    int32_t empty;    // 1 when the stack holds no value
    StackNode* top;   // NULL before the first push and after qv_StackDestroy
};

// Descriptor of one snapshot column: one qv_Malloc block of the fixed fields and the name.
struct ColDesc {
    int32_t reserved1;        // always 0
    int16_t sqlType;          // SQL data type as the driver describes it (SQL_VARBINARY -3 ...)
    int16_t reserved2;        // always 0
    int32_t reserved3;        // always 0
    uint32_t columnSize;      // as described by the driver
    int16_t decimalDigits;
    int16_t nullable;
    char16_t name[1];         // NUL-terminated; the block has room for the whole name
};

// Bytes of a ColDesc whose name has nameLength characters (not counting the terminator).
constexpr size_t ColDescSize(size_t nameLength)
{
    return offsetof(ColDesc, name) + (nameLength + 1) * sizeof(char16_t);
}

// A binary value of a snapshot row, kept beside the row's texts.
struct SnapShotBinary {
    int32_t binaryColumn;  // 1-based column; 0 when the slot is empty
    int32_t binarySize;    // bytes
    void* binaryData;      // qv_Malloc block owned by the snapshot; may be NULL
};

// Element of a snapshot's row array.
struct SnapShotRow {
    HGLOBAL block;              // global-memory block holding the row's data
    int32_t rowOffset;          // byte offset of the row's data in block; -1 before the first byte
    SnapShotBinary binary[3];   // up to three binary values of the row
};

// A query result held in memory. Row data in a block: one int32 per column (offset of the value
// from the row start, 0 for NULL), then the values as NUL-terminated UTF-16 texts.
struct SnapShot {
    int32_t rowCount;       // number of rows
    int32_t columnCount;    // number of columns
    int32_t isAdo;          // always 0 in this system
    ColDesc** columns;      // qv_Malloc array of columnCount descriptors (entries may be NULL)
    HGLOBAL lockedBlock;    // block locked now (being filled, or of the row last read); may be NULL
    int32_t usedBytes;      // bytes used in the block being filled (building only)
    BYTE* lockedBase;       // address at which lockedBlock is locked
    Entry* rows;            // array of SnapShotRow, row 1 first; may be NULL
};
using DBList = SnapShot;

// Node types and fill methods of a view definition entry, as the file forms store them.
enum : int32_t { NODETYPE_TREENODE = 1, NODETYPE_TABLENODE = 32, NODETYPE_LABELNODE = 1024 };
enum : int32_t { METHOD_STATIC = 1, METHOD_SQL = 32, METHOD_OLEDB = 1024,
                 METHOD_STOREDPROCEDURE = 32768, METHOD_METHOD = 65536 };

// One node of a view definition. Every text is an owned qv_Malloc block or NULL.
struct tagDEF_ENTRY : TreeItem {
    int32_t ID;            // unique within a definition; 1..n in pre-order after renumbering
    int32_t ParentID;      // ID of the parent entry, 0 for the root
    int32_t Type;          // NODETYPE_*
    int32_t FillMethod;    // METHOD_*
    int32_t Reserved1;     // -1 initially; the program keeps the tree image index here
    int32_t Reserved2;     // 0 initially
    int32_t Reserved3;     // -1 initially
    int32_t Reserved4;     // 0 initially; the program keeps the last chosen tab here
    int32_t Reserved5;     // -1 initially; the program keeps the user-defined SQL tab here
    int32_t SiblingIndex;  // index among the parent's non-leaf children
    int32_t Level;         // tree level for the icons; 1 initially
    int32_t LeafNode;      // nonzero for a leaf (content) entry; read as bit flags by the program
    char16_t* Icon;
    char16_t* Name;
    char16_t* Description;
    char16_t* URL;
    char16_t* Definition;
    char16_t* ORG;
    char16_t* DataSourceName;
    char16_t* Distinct;
    char16_t* OutputFields;
    char16_t* PrimaryTable;
    char16_t* Tables;
    char16_t* JoinConditions;
    char16_t* LinkConditions;
    char16_t* JoinPaths;
    char16_t* LinkPath;
    char16_t* UseAnsiJoin;
    char16_t* AnsiJoin;
    char16_t* AnsiJoinTables;
    char16_t* NestedJoin;
    char16_t* LinkParameters;
    char16_t* WhereClauseFilter;
    char16_t* WhereClauseFilter2;
    char16_t* WhereClauseFilter3;
    char16_t* WhereClauseFilter4;
    char16_t* WhereClauseFilter5;
    char16_t* WhereClauseFilter6;
    char16_t* WhereClauseFilter7;
    char16_t* WhereClauseFilter8;
    char16_t* AdditionalClauses;
    char16_t* KeyFields;
    char16_t* DisplayFields;
    char16_t* OutputColumns;
    char16_t* KeyColumns;
    char16_t* DisplayColumns;
    char16_t* UserDefinedSQLFlag;
    char16_t* UserDefinedSQL;
    char16_t* DocumentKind;  // read by the workspace-tree functions only; never stored in files
};

// The header of a view definition. Every text is an owned qv_Malloc block or NULL.
struct tagDEF_Header {
    int32_t Version;               // 1 for a new definition
    int32_t FirstNode;             // ID of the first node
    int32_t NumOfNodes;
    int32_t Permission;            // 1 updates allowed, 0 read-only
    char16_t* DriverDescription;
    char16_t* IdentifierCase;
    char16_t* DBMSName;
    char16_t* Password;
    char16_t* FullConnectString;   // ConnectString with the password appended; never stored
    char16_t* ConnectString;       // as stored, without the password
    char16_t QuoteChar;            // '[', '`', '"' or 0
};

// Identifier case of a DBMS.
enum IdentifierCaseType : int32_t {
    IdentifierCaseNone = 0,
    IdentifierCaseUpper = 1,
    IdentifierCaseLower = 2,
};

// Paths and file names that the library writes into callers' buffers hold at most this many
// units with the terminator.
constexpr uint32_t QV_MAX_PATH = 260;

// ---- Heap, search and sort ---------------------------------------------------------------------

// Key comparison of the binary searches: compare(key, element) < 0, 0, > 0.
using QV_KEYCOMPARE = int32_t (*)(const void* key, const void* element);
// Element comparison of the sorts: compare(a, b) < 0, 0, > 0 as a sorts before, with, after b.
using QV_ELEMCOMPARE = int32_t (*)(const void* a, const void* b);
// Callback of qv_ProcessList: (list head, current node, user value); -1 stops the walk.
using QV_LISTPROC = int32_t (*)(void* head, void* node, void* user);

// The one heap of the system: every block that crosses a library boundary comes from these and
// is released with qv_Free. NULL when out of memory (or for a negative size); qv_Realloc then
// leaves the old block valid.
QVS_COMMON_API void* qv_Malloc(int32_t size);
QVS_COMMON_API void* qv_Calloc(int32_t count, int32_t size);
QVS_COMMON_API void* qv_Realloc(void* block, int32_t size);
QVS_COMMON_API void qv_Free(void* block);

// Binary searches over count sorted elements of size bytes. qv_BinarySearch: an element equal to
// the key or NULL. qv_BinarySearchGTE: the equal element or the first greater one (found = 1 when
// equal), or the end address; NULL for an empty array. LT: the element before that insertion point;
// LTE: the equal element, else the one before; LLT: the first of the run of equal elements just
// before the insertion point. NULL when there is no such element.
QVS_COMMON_API void* qv_BinarySearch(const void* key, const void* base, int32_t count, uint32_t size,
                                     QV_KEYCOMPARE compare);
QVS_COMMON_API void* qv_BinarySearchGTE(const void* key, const void* base, int32_t count,
                                        uint32_t size, QV_KEYCOMPARE compare, int32_t* found);
QVS_COMMON_API void* qv_BinarySearchLT(const void* key, const void* base, int32_t count,
                                       uint32_t size, QV_KEYCOMPARE compare);
QVS_COMMON_API void* qv_BinarySearchLTE(const void* key, const void* base, int32_t count,
                                        uint32_t size, QV_KEYCOMPARE compare);
QVS_COMMON_API void* qv_BinarySearchLLT(const void* key, const void* base, int32_t count,
                                        uint32_t size, QV_KEYCOMPARE compare);

// Sorts count elements in place without recursion (not stable); nothing happens for count <= 1,
// a NULL base, or when the scratch element cannot be allocated.
QVS_COMMON_API void qv_QuickSort(void* base, uint32_t count, uint32_t size, QV_ELEMCOMPARE compare);

// Integer stack with reusable nodes. Init returns the record; Push (value first!) returns 1, or 0
// when no node could be allocated (stack unchanged); Pop returns 1 with the value, 0 when empty
// (value untouched); Destroy frees every node (Init again before reuse).
QVS_COMMON_API Stack* qv_StackInit(Stack* stack);
QVS_COMMON_API int32_t qv_StackEmpty(const Stack* stack);
QVS_COMMON_API int32_t qv_StackPush(int32_t value, Stack* stack);
QVS_COMMON_API int32_t qv_StackPop(Stack* stack, int32_t* value);
QVS_COMMON_API void qv_StackDestroy(Stack* stack);

// Walks a circular singly linked list whose nodes start with their next pointer, from the head's
// next back to the head. Returns the last callback result (-1 stops), 0 for an empty list.
QVS_COMMON_API int32_t qv_ProcessList(void* head, QV_LISTPROC callback, void* user);

// ---- Strings -----------------------------------------------------------------------------------
// The functions with a plain and a qv_ name are one function exported under both names (C linkage,
// so that the second name can be an alias of the first). Case-insensitive work folds each unit
// with platform::simpleFold16 (8-bit: ASCII letters only); white space is the C runtime's set plus
// the Unicode spaces of the C library's UTF-8 locales. Comparisons return -1, 0 or 1 and sort NULL
// before every text. Texts returned as new are qv_Malloc blocks that the caller frees with qv_Free.
extern "C" {
QVS_COMMON_API int32_t StrLen(const char16_t* s);
QVS_COMMON_API int32_t qv_StrLen(const char16_t* s);
QVS_COMMON_API int32_t StrLenA(const char* s);
QVS_COMMON_API int32_t qv_StrLenA(const char* s);
QVS_COMMON_API char16_t* StrCopy(char16_t* dst, const char16_t* src);
QVS_COMMON_API char16_t* qv_StrCopy(char16_t* dst, const char16_t* src);
QVS_COMMON_API char* StrCopyA(char* dst, const char* src);
QVS_COMMON_API char* qv_StrCopyA(char* dst, const char* src);
// Copies at most n units, zero-filling the rest of n; no terminator when src has n or more.
QVS_COMMON_API char16_t* StrNCopy(char16_t* dst, const char16_t* src, uint32_t n);
QVS_COMMON_API char16_t* qv_StrNCopy(char16_t* dst, const char16_t* src, uint32_t n);
QVS_COMMON_API char* StrNCopyA(char* dst, const char* src, uint32_t n);
QVS_COMMON_API char* qv_StrNCopyA(char* dst, const char* src, uint32_t n);
QVS_COMMON_API char16_t* StrAppend(char16_t* dst, const char16_t* src);
QVS_COMMON_API char16_t* qv_StrAppend(char16_t* dst, const char16_t* src);
QVS_COMMON_API char* StrAppendA(char* dst, const char* src);
QVS_COMMON_API char* qv_StrAppendA(char* dst, const char* src);
// Wide texts compare units as unsigned numbers, 8-bit texts bytes as signed numbers.
QVS_COMMON_API int32_t StrCompare(const char16_t* a, const char16_t* b);
QVS_COMMON_API int32_t qv_StrCompare(const char16_t* a, const char16_t* b);
QVS_COMMON_API int32_t StrCompareA(const char* a, const char* b);
QVS_COMMON_API int32_t qv_StrCompareA(const char* a, const char* b);
QVS_COMMON_API int32_t StrICompare(const char16_t* a, const char16_t* b);
QVS_COMMON_API int32_t qv_StrICompare(const char16_t* a, const char16_t* b);
QVS_COMMON_API int32_t StrICompareA(const char* a, const char* b);
QVS_COMMON_API int32_t qv_StrICompareA(const char* a, const char* b);
QVS_COMMON_API void StrLower(char16_t* s);
QVS_COMMON_API void qv_StrLower(char16_t* s);
QVS_COMMON_API void StrLowerA(char* s);
QVS_COMMON_API void qv_StrLowerA(char* s);
QVS_COMMON_API void StrUpper(char16_t* s);
QVS_COMMON_API void qv_StrUpper(char16_t* s);
QVS_COMMON_API void StrUpperA(char* s);
QVS_COMMON_API void qv_StrUpperA(char* s);
// First position of c in s; NULL when absent, for NULL or empty s and for c = 0.
QVS_COMMON_API char16_t* StrGetChar(const char16_t* s, int32_t c);
QVS_COMMON_API char16_t* qv_StrGetChar(const char16_t* s, int32_t c);
QVS_COMMON_API char* StrGetCharA(const char* s, int32_t c);
QVS_COMMON_API char* qv_StrGetCharA(const char* s, int32_t c);
// Last position of c in s, the terminator included (c = 0 finds it); NULL when absent.
QVS_COMMON_API char16_t* StrGetLastChar(const char16_t* s, int32_t c);
QVS_COMMON_API char16_t* qv_StrGetLastChar(const char16_t* s, int32_t c);
QVS_COMMON_API char* StrGetLastCharA(const char* s, int32_t c);
QVS_COMMON_API char* qv_StrGetLastCharA(const char* s, int32_t c);
// Bounded copy into dst of size units (always terminated when size > 0). Returns the position in
// src just past its terminator when all fitted, else of the first unit not copied; src when
// nothing was written (size <= 0 or dst NULL); NULL for a NULL src.
QVS_COMMON_API const char16_t* StrSetText(char16_t* dst, const char16_t* src, int32_t size);
QVS_COMMON_API const char16_t* qv_StrSetText(char16_t* dst, const char16_t* src, int32_t size);
QVS_COMMON_API const char* StrSetTextA(char* dst, const char* src, int32_t size);
QVS_COMMON_API const char* qv_StrSetTextA(char* dst, const char* src, int32_t size);
// Trims white space at both ends in place.
QVS_COMMON_API void StrRmLeadEndSpaces(char16_t* s);
QVS_COMMON_API void qv_StrRmLeadEndSpaces(char16_t* s);
QVS_COMMON_API void StrRmLeadEndSpacesA(char* s);
QVS_COMMON_API void qv_StrRmLeadEndSpacesA(char* s);
// Writes src reversed into dst (which must not overlap src) and terminates it.
QVS_COMMON_API void StrReverse(const char16_t* src, char16_t* dst);
QVS_COMMON_API void qv_StrReverse(const char16_t* src, char16_t* dst);
QVS_COMMON_API void StrReverseA(const char* src, char* dst);
QVS_COMMON_API void qv_StrReverseA(const char* src, char* dst);
// Copies the next word of src (after leading delimiters) into dst, at most max units (0: no limit;
// dst holds max + 1). Returns where the word ended in src, NULL when nothing was copied.
QVS_COMMON_API const char16_t* StrGetWord(const char16_t* src, char16_t* dst, uint32_t max,
                                          const char16_t* delimiters);
QVS_COMMON_API const char16_t* qv_StrGetWord(const char16_t* src, char16_t* dst, uint32_t max,
                                             const char16_t* delimiters);
QVS_COMMON_API const char* StrGetWordA(const char* src, char* dst, uint32_t max,
                                       const char* delimiters);
QVS_COMMON_API const char* qv_StrGetWordA(const char* src, char* dst, uint32_t max,
                                          const char* delimiters);
}  // extern "C"

// New text a + b with room for extra more units (NULL counts as empty); NULL when out of memory.
QVS_COMMON_API char16_t* qv_ConcatStr(const char16_t* a, const char16_t* b, int32_t extra);
QVS_COMMON_API char* qv_ConcatStrA(const char* a, const char* b, int32_t extra);
// Grows the heap text a (NULL: a new one) by b and extra units and appends b; the result replaces
// a. NULL when out of memory, a then still valid and owned by the caller.
QVS_COMMON_API char16_t* qv_ReConcatStr(char16_t* a, const char16_t* b, int32_t extra);
QVS_COMMON_API char* qv_ReConcatStrA(char* a, const char* b, int32_t extra);
// Removes every white-space unit in place.
QVS_COMMON_API void qv_StrRmSpaces(char16_t* s);
QVS_COMMON_API void qv_StrRmSpacesA(char* s);
// Removes the double quotes at both ends in place; returns s.
QVS_COMMON_API char16_t* qv_StrRmLeadEndQuote(char16_t* s);
QVS_COMMON_API char* qv_StrRmLeadEndQuoteA(char* s);
// In place: '+' becomes '-', ',' and ';' become blanks.
QVS_COMMON_API void qv_RemoveDN_Separators(char16_t* s);
QVS_COMMON_API void qv_RemoveDN_SeparatorsA(char* s);
// In place: removes the blanks around ',', ';' and '=' of a distinguished name.
QVS_COMMON_API void qv_RemoveDN_WhiteSpaces(char16_t* s);
QVS_COMMON_API void qv_RemoveDN_WhiteSpacesA(char* s);
// Last occurrence of sub in s, compared without regard to case; NULL when none or out of memory.
QVS_COMMON_API char16_t* qv_StrReverseFindSubStr(const char16_t* s, const char16_t* sub);
QVS_COMMON_API char* qv_StrReverseFindSubStrA(const char* s, const char* sub);
// Copies src with its terminator last unit first, so dst may overlap src at a higher address.
QVS_COMMON_API void qv_StrReverseCopy(char16_t* dst, const char16_t* src);
QVS_COMMON_API void qv_StrReverseCopyA(char* dst, const char* src);
// Copies size * count bytes forward; dst, or NULL (nothing copied) when that product is 0.
QVS_COMMON_API void* qv_CopyBuffer(void* dst, const void* src, int32_t size, int32_t count);

// ---- Entry arrays ------------------------------------------------------------------------------
// Element addresses handed out stay valid until the array is changed (add, delete, push, compact,
// free). Elements are copied in; the array owns only its chunks.

// Appends a copy of the element (NULL array: a new one). Returns the (possibly moved) array; an
// element of another size changes nothing; NULL when out of memory, the old array then unchanged.
QVS_COMMON_API Entry* qv_EntryAdd(Entry* array, const void* element, uint32_t size, int32_t growth);
// The number of elements; 0 for NULL.
QVS_COMMON_API int32_t qv_EntryGetTotalCount(const Entry* array);
// Address of element index, NULL when out of range.
QVS_COMMON_API void* qv_EntryGet(const Entry* array, int32_t index);
// Overwrites element index; its address, or NULL when out of range (nothing written).
QVS_COMMON_API void* qv_EntrySet(Entry* array, int32_t index, const void* element);
// Removes element index, moving the later ones down; 1, or 0 when out of range (nothing changed).
QVS_COMMON_API int32_t qv_EntryDelete(Entry* array, int32_t index);
// Sorts each chunk by itself (compact first to sort a whole array); returns NULL.
QVS_COMMON_API Entry* qv_EntrySort(Entry* array, QV_ELEMCOMPARE compare);
// Index of an element equal to the key (binary search per chunk), or -1.
QVS_COMMON_API int32_t qv_EntrySearch(const Entry* array, const void* key, QV_KEYCOMPARE compare);
// A new array with the element first and the old elements after it; the old array is freed.
// NULL when out of memory, the old array then kept unchanged.
QVS_COMMON_API Entry* qv_EntryPush(Entry* array, const void* element, uint32_t size, int32_t growth);
// A one-chunk copy of a chained array (the old chunks freed); the array itself when it has one
// chunk, one element or less, or when memory runs out.
QVS_COMMON_API Entry* qv_EntryCompact(Entry* array, int32_t growth);
// Frees every chunk; returns NULL.
QVS_COMMON_API Entry* qv_EntryFree(Entry* array);

// ---- Tree items --------------------------------------------------------------------------------
// Every function accepts NULL items.

// Callback of qv_ProcessTree: (item, user value); -1 or -2 ends the walk.
using QV_TREEPROC = int32_t (*)(TreeItem* item, void* data);

// A new zero-filled item of max(size, sizeof(TreeItem)) bytes marked TREEITEM_ALLOCATED; NULL
// when out of memory. Released with qv_ReleaseTreeItem.
QVS_COMMON_API TreeItem* qv_NewTreeItem(uint32_t size);
// Sets up an item embedded in the caller's memory: size recorded, every other header field 0.
QVS_COMMON_API TreeItem* qv_InitTreeItem(TreeItem* item, uint32_t size);
// Unlinks the item and releases its subtree, buffer and child block; frees allocated items.
QVS_COMMON_API void qv_ReleaseTreeItem(TreeItem* item);
// Releases every child of the item.
QVS_COMMON_API void qv_ReleaseAllChildItems(TreeItem* item);
// Links the item under the parent: reference TREEITEM_FIRST puts it first; a child reference puts
// it before (after = 0) or after it (the first child: first or second); anything else appends.
// 0, or -1 for a NULL parent or item. The item must not be linked elsewhere.
QVS_COMMON_API int32_t qv_AddTreeItem(TreeItem* parent, TreeItem* reference, TreeItem* item,
                                      int32_t after);
// As qv_AddTreeItem, appending through the parent's lastChildHint and keeping it right.
QVS_COMMON_API int32_t qv_AddTreeItem2(TreeItem* parent, TreeItem* reference, TreeItem* item,
                                       int32_t after);
// Gives a childless parent count zeroed children of size bytes in one block that the parent owns;
// 0, or -1 for a NULL parent, count 0 or no memory.
QVS_COMMON_API int32_t qv_AddTreeChildItemList(TreeItem* parent, uint32_t count, uint32_t size);
// Swaps adjacent siblings a and b (a->next == b); 1, or 0 when they are not so linked.
QVS_COMMON_API int32_t qv_TreeItemSwapSibling(TreeItem* a, TreeItem* b);
// Move the item one place up or down among its siblings; 1 (also when already first/last), 0 for
// NULL.
QVS_COMMON_API int32_t qv_TreeItemMoveUp(TreeItem* item);
QVS_COMMON_API int32_t qv_TreeItemMoveDown(TreeItem* item);
QVS_COMMON_API int32_t qv_TreeItemIsFirstChild(const TreeItem* item);
QVS_COMMON_API int32_t qv_TreeItemIsLastChild(const TreeItem* item);
// The last child (walking from the first); NULL when none.
QVS_COMMON_API TreeItem* qv_GetTreeItemLastChild(const TreeItem* item);
// 1 for a root, the parent's level + 1 otherwise; 0 for NULL.
QVS_COMMON_API int32_t qv_GetTreeLevel(const TreeItem* item);
// Clears TREEITEM_LINKED; 0.
QVS_COMMON_API int32_t qv_MarkTreeItemDeleted(TreeItem* item);
QVS_COMMON_API void* qv_GetTreeItemBuffer(const TreeItem* item);
// Frees the old buffer and takes block (no copy) when block != NULL and length > 0. Returns the
// new buffer; NULL when the block was not taken (the caller still owns it).
QVS_COMMON_API void* qv_SetTreeItemBuffer(TreeItem* item, void* block, uint32_t length);
// Frees the old buffer and takes the qv_Malloc text itself as the buffer (empty text: none).
QVS_COMMON_API char16_t* qv_SetTreeItemText(TreeItem* item, char16_t* text);
// Walks the subtree: order 1 pre-order, 0 post-order (other orders: -1, no call). Returns the last
// callback result, or the -1/-2 that ended the walk; 0 for a NULL root.
QVS_COMMON_API int32_t qv_ProcessTree(TreeItem* root, void* data, int32_t order,
                                      QV_TREEPROC callback);

// ---- Snapshots ---------------------------------------------------------------------------------
// Rows and columns count from 1; row 0 stands for the column names, column 0 for the row number.
// A cell text points into the snapshot's one locked block and stays valid until a row of another
// block is read or the snapshot is released; the row-number text lives in the calling thread's
// scratch block until that thread asks for another. Readers change the snapshot (lock, quotes of
// stored names), so one thread reads a snapshot at a time.

QVS_COMMON_API int32_t qv_SnapShotGetNbRows(const SnapShot* snapshot);
QVS_COMMON_API int32_t qv_SnapShotGetNbCols(const SnapShot* snapshot);
QVS_COMMON_API int32_t qv_SnapShotGetIsAdo(const SnapShot* snapshot);
// The column's name, its surrounding double quotes removed in place; "" without a descriptor;
// NULL out of range.
QVS_COMMON_API const char16_t* qv_SnapShotGetColName(SnapShot* snapshot, int32_t column);
// The first column named name without regard to case or surrounding double quotes; 0 when none.
// The caller's text is not changed.
QVS_COMMON_API int32_t qv_SnapShotGetColNumber(SnapShot* snapshot, const char16_t* name);
QVS_COMMON_API ColDesc* qv_SnapShotGetColDesc(const SnapShot* snapshot, int32_t column);
// max(columnSize, name length), at most 30; 0 out of range or without a descriptor.
QVS_COMMON_API int32_t qv_SnapShotGetColWidth(SnapShot* snapshot, int32_t column);
// The cell's text ("" for NULL values and rows or columns past the end; NULL for negative ones or
// a NULL snapshot); for a binary column held beside the row, a pointer to its bytes.
QVS_COMMON_API const char16_t* qv_SnapShotGetItem(SnapShot* snapshot, int32_t row, int32_t column);
// Row 0: length of the name; column 0: digits of the row number; a binary cell: its byte size;
// else 0.
QVS_COMMON_API int32_t qv_SnapShotGetItemSize(SnapShot* snapshot, int32_t row, int32_t column);
// The first row from max(start, 1) whose cell in the named column equals text without regard to
// case; 0 when none.
QVS_COMMON_API int32_t qv_SnapShotScan(SnapShot* snapshot, int32_t start, const char16_t* column,
                                       const char16_t* text);
// Finds the row as qv_SnapShotScan does and copies its result-column text into output (at most
// outputSize units with the terminator; output emptied first). Returns the row, or 0.
QVS_COMMON_API int32_t qv_SnapShotLookUp(SnapShot* snapshot, int32_t start,
                                         const char16_t* keyColumn, const char16_t* keyText,
                                         const char16_t* resultColumn, char16_t* output,
                                         int32_t outputSize);
// New qv_Malloc array of the column numbers of a comma-separated name list (0 for an unknown
// name) ending with -1; NULL for a NULL or empty list or no memory.
QVS_COMMON_API int32_t* qv_SnapShotGetDispColNumList(SnapShot* snapshot, const char16_t* list);
// Builder side: reserves n bytes for the row being built (rowOffset -1 before its first
// reservation) in the block being filled, moving the row's bytes to a new block of at least
// blockSize (<= 2: 32000) bytes when they do not fit. The address of the space; NULL when no block
// can be allocated. Record offsets relative to the row start: the row may move on any call.
QVS_COMMON_API void* qv_GetSpace(SnapShot* snapshot, SnapShotRow* row, int32_t n, int32_t blockSize);
// Frees the snapshot and everything it owns; 1, or 0 for NULL.
QVS_COMMON_API int32_t qv_SnapShotRelease(SnapShot* snapshot);
QVS_COMMON_API void qv_FreeDBList(DBList* snapshot);

// ---- View definition entry records -------------------------------------------------------------

// A new entry (qv_NewTreeItem of sizeof(tagDEF_ENTRY)) with the default values; NULL when out of
// memory. Released with DEF_ReleaseEntries.
QVS_COMMON_API tagDEF_ENTRY* DEF_NewEntry();
// Writes the default values over the fields after the TreeItem header; frees nothing.
QVS_COMMON_API tagDEF_ENTRY* DEF_InitEntry(tagDEF_ENTRY* entry);
// Writes the initial header values; frees nothing.
QVS_COMMON_API tagDEF_Header* DEF_InitLVFHeader(tagDEF_Header* header);
// Frees the entry's texts and resets its reserved fields, SiblingIndex, Level and LeafNode; ID,
// ParentID, Type, FillMethod and the links stay. Returns -1.
QVS_COMMON_API int32_t DEF_ReleaseEntry(tagDEF_ENTRY* entry);
// Releases the texts of every entry of the subtree, then the items (the root unlinked first).
QVS_COMMON_API void DEF_ReleaseEntries(tagDEF_ENTRY* root);
// Numbers the subtree 1..n in pre-order; returns n (0 for NULL).
QVS_COMMON_API int32_t DEF_ResetIDs(tagDEF_ENTRY* root);
// Sets every ParentID to the parent's ID (0 without a parent).
QVS_COMMON_API void DEF_ResetParentIDs(tagDEF_ENTRY* root);
// Element comparison of an array of tagDEF_ENTRY pointers: by ParentID, then ID; NULL last.
QVS_COMMON_API int32_t DEF_EntrySortCompare(const void* a, const void* b);
QVS_COMMON_API int32_t GetEntryProp_ID(const tagDEF_ENTRY* entry);
QVS_COMMON_API int32_t GetEntryProp_ParentID(const tagDEF_ENTRY* entry);
QVS_COMMON_API int32_t GetEntryProp_Type(const tagDEF_ENTRY* entry);
QVS_COMMON_API int32_t GetEntryProp_FillMethod(const tagDEF_ENTRY* entry);
// 2 table entry (Type 32), 1 label entry (Type 1024 or FillMethod 1), else 0 (also for NULL).
QVS_COMMON_API int32_t GetEntryTypeID(const tagDEF_ENTRY* entry);

// ---- SQL identifier text -----------------------------------------------------------------------
// Every returned text is a new qv_Malloc block that the caller frees with qv_Free; NULL for NULL
// or empty input or no memory. Characters (separators, quote pairs) are passed as int32.
// Functions that trim or split a name work on a copy: the caller's text is never changed unless
// the comment says "in place".

// In place: takes the next token off text (first != 0: before the first separator, the trimmed
// rest stays in text; first = 0: after the last one, the part before stays); without a separator
// the whole trimmed text, text emptied. NULL for NULL/empty text and, splitting at the first
// separator, for an empty token (which is consumed).
QVS_COMMON_API char16_t* ParseTokens(char16_t* text, int32_t separator, int32_t first);
// The trimmed part before (Type) or after (Name) the separator's last (last != 0) or first
// occurrence. Extract_AttrType: NULL without a separator; Extract_AttrName: the whole text then.
QVS_COMMON_API char16_t* Extract_AttrType(const char16_t* text, int32_t separator, int32_t last);
QVS_COMMON_API char16_t* Extract_AttrName(const char16_t* text, int32_t separator, int32_t last);
// Trimmed copy without a leading open and a trailing close quote (texts longer than one unit).
QVS_COMMON_API char16_t* Remove_Quotations(const char16_t* text, int32_t open, int32_t close);
QVS_COMMON_API char16_t* RemoveQuotations(const char16_t* text, int32_t open, int32_t close);
// Trimmed copy enclosed in the quote pair where not already there; one unit stays bare.
QVS_COMMON_API char16_t* Add_Quotations(const char16_t* text, int32_t open, int32_t close);
// A new one-unit text.
QVS_COMMON_API char16_t* ConvertToString(int32_t character);
// owner.[name]: the part after the first '.' quoted, the owner kept.
QVS_COMMON_API char16_t* Add_TableName_Quotations(const char16_t* name, int32_t open, int32_t close);
// owner.name: the part after the last '.' unquoted.
QVS_COMMON_API char16_t* Remove_TableName_Quotations(const char16_t* name, int32_t open,
                                                     int32_t close);
// [table].[column]: the part after the last '.' quoted, the part before quoted as a table name.
QVS_COMMON_API char16_t* Add_ColumnName_Quotations(const char16_t* name, int32_t open,
                                                   int32_t close);
QVS_COMMON_API char16_t* Remove_ColumnName_Quotations(const char16_t* name, int32_t open,
                                                      int32_t close);
// Each item of a comma list unquoted, the non-empty ones joined by ", ".
QVS_COMMON_API char16_t* Remove_QuotationsFromIdentifierList(const char16_t* list, int32_t open,
                                                             int32_t close);
// 1 for a letter or digit below 256, '#', '$' or '_'.
QVS_COMMON_API int32_t Char_IsSQL(int32_t character);
// 1 when every unit passes Char_IsSQL (also for NULL or empty).
QVS_COMMON_API int32_t String_IsSQL(const char16_t* text);
QVS_COMMON_API int32_t String_HasSpecialChar(const char16_t* text);
// 1 when the text holds a blank.
QVS_COMMON_API int32_t String_HasSpace(const char16_t* text);
// In place: 1 when the text holds a '.', the first of which becomes a blank; else 0.
QVS_COMMON_API int32_t String_HasDotChar(char16_t* text);
// The type of a "name:type" item (NULL when there is none or no name).
QVS_COMMON_API char16_t* ExtractDataType(const char16_t* item, int32_t separator, int32_t open,
                                         int32_t close);
// The name of a "name:type" item, quoted when it is not plain.
QVS_COMMON_API char16_t* ExtractColumnType(const char16_t* item, int32_t separator, int32_t open,
                                           int32_t close);
QVS_COMMON_API char16_t* ExtractColumnName(const char16_t* item, int32_t separator, int32_t open,
                                           int32_t close);
// Names (or types) of a "name:type" column list joined by ", "; NULL when none.
QVS_COMMON_API char16_t* ExtractColumnNameList(const char16_t* list);
QVS_COMMON_API char16_t* ExtractColumnTypeList(const char16_t* list);
QVS_COMMON_API char16_t* GetNames_DisplayColumns(const tagDEF_ENTRY* entry);
QVS_COMMON_API char16_t* GetNames_KeyColumns(const tagDEF_ENTRY* entry);
QVS_COMMON_API char16_t* GetNames_OutputColumns(const tagDEF_ENTRY* entry);
QVS_COMMON_API char16_t* GetTypes_OutputColumns(const tagDEF_ENTRY* entry);
// The entry's OutputFields with " AS [name]" where the output column's name differs; NULL when
// empty.
QVS_COMMON_API char16_t* GenerateAliasOutputFields(const tagDEF_ENTRY* entry, int32_t quote);
// In place: each "@[Name : Type]" becomes "{?Name}"; 1 when a marker was found, else 0.
QVS_COMMON_API int32_t ReplaceParam(char16_t* text);

// ---- Module start and stop, cursors and small utilities ----------------------------------------

class QCursor;

// Starts the library: the program's main and the test mains call it once before anything else
// (nothing runs at load). module is any non-NULL value naming the caller; the other three are
// ignored. 1 when started, 0 for a NULL module.
QVS_COMMON_API int32_t LibMain(void* module, uint32_t reserved1, uint32_t reserved2,
                               void* reserved3);
// Stops the library: destroys the cursors and bitmaps and the calling thread's scratch block.
// Call it while the QApplication still exists. Returns 1.
QVS_COMMON_API int32_t WEP(int32_t reserved);
// The library's cursor of a kind (1-17, 30-32); the library owns it. NULL for another kind, before
// LibMain or while no QApplication exists.
QVS_COMMON_API const QCursor* qv_GetCursor(uint32_t kind);
// Nested wait cursor (+1 begin, -1 end): the hourglass while the count is above 0. Returns the
// Qt::CursorShape that was showing before the call (Qt::ArrowCursor when none was set).
QVS_COMMON_API int32_t qv_DoWaitCursor(int32_t step);
// Colours of the screen by its depth (16 bits: 65535; 24 and 32 bits: 24 and 32); 0 when unknown.
QVS_COMMON_API int32_t qv_GetNumberOfSysColors();
// ILC_COLOR24 (24) on a 24-bit screen, else ILC_COLOR16 (16).
QVS_COMMON_API uint32_t qv_Get_ILC_COLOR_Flag();
// A fixed answer: an NT-line system above 3.51 (Windows 10.0 build 19045). The outputs may be
// NULL. Returns the version as the system packs it (minor << 8 | major, build in the high word).
QVS_COMMON_API uint32_t GetWindowsVersion(int32_t* isNT, int32_t* isWin95, int32_t* isNewShell);
// prefix + hexadecimal time + extension, lower-cased for ".qvs", not yet present in folder. path
// and name must hold QV_MAX_PATH units. 1, or 0 after 100 names in use or when it does not fit.
QVS_COMMON_API int32_t qv_GetUniqueFileName(const char16_t* folder, const char16_t* prefix,
                                            const char16_t* extension, char16_t* path,
                                            char16_t* name);
// Reads a profile value; section and key by string-table id when not 0, else by text (both 0 or
// NULL: list the sections / keys). Returns the units copied into buffer (emptied first).
QVS_COMMON_API uint32_t qv_GetPrivateProfileValue(void* module, const char16_t* file,
                                                  uint32_t sectionId, uint32_t keyId,
                                                  const char16_t* section, const char16_t* key,
                                                  const char16_t* def, char16_t* buffer,
                                                  uint32_t size);
// Writes (NULL value: deletes the key; no key: deletes the section); 0 for an empty section name
// or a failed write, else 1.
QVS_COMMON_API int32_t qv_WritePrivateProfileValue(void* module, const char16_t* file,
                                                   uint32_t sectionId, uint32_t keyId,
                                                   const char16_t* section, const char16_t* key,
                                                   const char16_t* value);
// Copies existing to newFile unless newFile exists (then 1 and nothing done); the copy's success.
QVS_COMMON_API int32_t qv_MoveFile(const char16_t* existing, const char16_t* newFile);
// The file's size (low 32 bits); 1, or 0 with size 0 when it cannot be opened.
QVS_COMMON_API int32_t qv_GetFileSize(const char16_t* file, int32_t* size);
// The file's last-write time; 1, or 0 when it cannot be opened.
QVS_COMMON_API int32_t qv_GetFileTime(const char16_t* file, FILETIME* time);
// The local date and time.
QVS_COMMON_API void qv_GetCurrentDateTime(SYSTEMTIME* time);
// ODBC kinds of date and time values.
enum : int32_t { QV_ODBC_DATE = 9, QV_ODBC_TIME = 10, QV_ODBC_TIMESTAMP = 11 };
// "yyyy-mm-dd", "hh:mm:ss" or both (".fraction" from wMilliseconds with fraction set) into text of
// 64 units. 1, or 0 for a date with a zero year, month or day.
QVS_COMMON_API int32_t qv_DateTimeToODBC(const SYSTEMTIME* time, char16_t* text, int32_t fraction,
                                         int32_t kind);
// Parses an ODBC text into the zeroed record; 1, or 0 for an empty text or missing separators.
QVS_COMMON_API int32_t qv_ODBCToDateTime(const char16_t* text, SYSTEMTIME* time, int32_t kind);
// The record in the user's locale format (short date, time or both) into text of 64 units; 1, or
// 0 for another kind or when it does not fit.
QVS_COMMON_API int32_t qv_DateTimeToString(const SYSTEMTIME* time, char16_t* text, int32_t kind);
QVS_COMMON_API int32_t qv_ODBCToString(const char16_t* odbc, char16_t* text, int32_t kind);

// ---- Distinguished names -----------------------------------------------------------------------

// Names of workspace-tree nodes: a relative name (Rdn) "name=value" or "name=value {key}", and a
// distinguished name (Dn) of relative names joined by "," from the node up to the root. Every
// text or record returned is a new qv_Malloc block that the caller frees with qv_Free.

// The three parts of a relative name in one block; the buffer of every workspace-tree node. A part
// lies at the record's address plus its offset counted in 16-bit units.
struct RdnKey {
    int32_t recordLength;  // the three texts' lengths added, plus 23; the node's buffer length
    int32_t nameOffset;    // always 8: the name follows these four fields
    int32_t valueOffset;
    int32_t keyOffset;
    // name, value and key follow, each NUL-terminated (empty when absent)
};

// "name=value" with every white-space character removed from the name and a NULL value written as
// one blank; NULL when nothing is left of the name or memory runs out.
QVS_COMMON_API char16_t* qv_RdnStr_Create(const char16_t* name, const char16_t* value);
// "name=value {key}"; without a key the same as qv_RdnStr_Create.
QVS_COMMON_API char16_t* qv_RdnKeyStr_Create(const char16_t* name, const char16_t* value,
                                            const char16_t* key);
// Record of the name (white space removed), the value and the key (NULL ones empty); NULL when the
// name is empty after removal or memory runs out.
QVS_COMMON_API RdnKey* qv_RdnKey_Create(const char16_t* name, const char16_t* value, const char16_t* key);
// Record parsed from "name = value {key}" (each part trimmed); NULL for NULL or empty text, text
// without "=", or no memory.
QVS_COMMON_API RdnKey* qv_Rdn_Extract(const char16_t* rdn);
// Names, then values, then keys compared (case-sensitive / -insensitive): -1, 0 or 1. A NULL record
// sorts after every record.
QVS_COMMON_API int32_t qv_Rdn_Compare(const RdnKey* a, const RdnKey* b);
QVS_COMMON_API int32_t qv_Rdn_ICompare(const RdnKey* a, const RdnKey* b);
// 1 when text is not NULL and equals the record's name / value / key without regard to case.
QVS_COMMON_API BOOL qv_Rdn_ValidateName(const RdnKey* rdn, const char16_t* text);
QVS_COMMON_API BOOL qv_Rdn_ValidateValue(const RdnKey* rdn, const char16_t* text);
QVS_COMMON_API BOOL qv_Rdn_ValidateKey(const RdnKey* rdn, const char16_t* text);
// Copy of the name without any white space; NULL for NULL or empty input or no memory.
QVS_COMMON_API char16_t* qv_Attr_Normalize(const char16_t* name);
// In place: removes white space, then turns a leading "PV" into "pv".
QVS_COMMON_API void qv_OC_Normalize(char16_t* text);
// The Dn with "," and the Rdn appended / the Rdn and "," put in front. The Dn block is reallocated:
// use the result instead of it. A NULL or empty Rdn returns the Dn unchanged; a NULL or empty Dn
// gives the Rdn alone. NULL when memory runs out; the Dn then stays valid and the caller's.
QVS_COMMON_API char16_t* qv_Dn_Append(char16_t* dn, const char16_t* rdn);
QVS_COMMON_API char16_t* qv_Dn_Insert(char16_t* dn, const char16_t* rdn);
// The Rdn of a node showing that snapshot row (1-based): the entry's name, the row's display
// value and its container key; NULL when nothing can be built.
QVS_COMMON_API char16_t* qv_BuildRdnFromSnapShot(const tagDEF_ENTRY* entry, SnapShot* snapshot, int32_t row);
// The row's Rdn in front of a copy of parentDn (NULL or empty: the Rdn alone); NULL when the Rdn
// cannot be built.
QVS_COMMON_API char16_t* qv_BuildDnFromSnapShot(const tagDEF_ENTRY* entry, const char16_t* parentDn,
                                                SnapShot* snapshot, int32_t row);

// ---- User settings -----------------------------------------------------------------------------

// The reader's settings between runs, one value each, kept in the user's settings file (the
// stand-in for the registry key SOFTWARE\Versehall\Settings). Every call opens and closes the
// store, so any thread may call them.

// Characters a caller's buffer must hold for a text getter: the longest text a setter accepts
// plus the terminator. A text that a setter saved is always read back whole.
constexpr int QV_SETTING_TEXT_SIZE = 156;

// Text getters: 1 with the value copied into buffer (QV_SETTING_TEXT_SIZE characters); 0 with an
// empty buffer when the value is missing, not text or too long; 0 for a NULL buffer.
QVS_COMMON_API BOOL qv_GetFontName(char16_t* buffer);
QVS_COMMON_API BOOL qv_GetBigFont(char16_t* buffer);
QVS_COMMON_API BOOL qv_GetLanguage(char16_t* buffer);
QVS_COMMON_API BOOL qv_GetColorName(char16_t* buffer);
QVS_COMMON_API BOOL qv_GetTreeViewPaneStatus(char16_t* buffer);
QVS_COMMON_API BOOL qv_GetCurrentURL(char16_t* buffer);
QVS_COMMON_API BOOL qv_GetAudioState(char16_t* buffer);
QVS_COMMON_API BOOL qv_GetIndex2(char16_t* buffer);

// Number getters: 1 with the value stored; 0 with *value 0 when it is missing or not a number;
// 0 for NULL.
QVS_COMMON_API BOOL qv_GetFontSize(int32_t* value);
QVS_COMMON_API BOOL qv_GetUseSystemFont(int32_t* value);

// Text setters (NULL stores an empty text): 1 when written; 0 when the store cannot be written
// or the text has more than QV_SETTING_TEXT_SIZE - 1 characters (the old value then stays).
QVS_COMMON_API BOOL qv_SetFontName(const char16_t* text);
QVS_COMMON_API BOOL qv_SetBigFont(const char16_t* text);
QVS_COMMON_API BOOL qv_SetLanguage(const char16_t* text);
QVS_COMMON_API BOOL qv_SetColorName(const char16_t* text);
QVS_COMMON_API BOOL qv_SetTreeViewPaneStatus(const char16_t* text);
QVS_COMMON_API BOOL qv_SetCurrentURL(const char16_t* text);
QVS_COMMON_API BOOL qv_SetAudioState(const char16_t* text);
QVS_COMMON_API BOOL qv_SetIndex2(const char16_t* text);

// Number setters: 1 when written, 0 when the store cannot be written.
QVS_COMMON_API BOOL qv_SetFontSize(int32_t value);
QVS_COMMON_API BOOL qv_SetUseSystemFont(int32_t value);

// Settings saved together: after qv_BeginSettings the setters of the calling thread only collect
// their values (and answer 1 unless a text is too long), and qv_EndSettings writes them all in one
// replacement of the settings file, so a failure or a crash leaves the old values or the new
// ones, never a part of them or a cut file. qv_EndSettings returns 1 when written (or nothing was
// begun), 0 when the file cannot be written (it then keeps its old values). A second
// qv_BeginSettings before the end adds to the same batch.
QVS_COMMON_API void qv_BeginSettings();
QVS_COMMON_API BOOL qv_EndSettings();

// ---- Tree-view wrappers ------------------------------------------------------------------------

}  // extern "C++"

#include <QIcon>
#include <QList>
#include <QSize>

class QWidget;
class QTreeWidgetItem;

extern "C++" {

// Plain functions over a tree pane (a QTreeWidget), so that the program's tree control and the
// workspace-tree functions work with window and item handles. Items are those the wrappers make
// (TreeViewInsertNode, TreeViewInitRoot). A window that is not a tree, a NULL item, an item of
// another tree or one already deleted gives the function's failure value (0 unless said
// otherwise). Call them on the thread that owns the tree.
using HWND = QWidget*;
using HTREEITEM = QTreeWidgetItem*;
using LPARAM = intptr_t;

// An image list: the images a tree shows, by index. Its maker owns it; a tree only points to it.
struct qvs_image_list {
    QList<QIcon> icons;  // image i is icons[i]
    QSize imageSize;     // size the tree shows the images in; invalid: the tree's default
};
using HIMAGELIST = qvs_image_list*;

// Places of an insertion and the root of a tree.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
// An item text that the tree asks its owner for whenever it shows the item.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<char16_t*>(static_cast<intptr_t>(-1)))
// An item image that the tree asks its owner for whenever it shows the item.
constexpr int32_t I_IMAGECALLBACK = -1;

enum : uint32_t {
    TVSIL_NORMAL = 0,  // image list kinds
    TVSIL_STATE = 2,
    TVGN_FIRSTVISIBLE = 0x5,  // TreeViewSelectNode flags
    TVGN_DROPHILITE = 0x8,
    TVGN_CARET = 0x9,
    TVIS_SELECTED = 0x2,  // item state bits
    TVIS_STATEIMAGEMASK = 0xF000,
    TVIF_TEXT = 0x1,  // what a display request asks for
    TVIF_IMAGE = 0x2,
    TVIF_SELECTEDIMAGE = 0x20,
    TVHT_NOWHERE = 0x1,  // hit-test flags
    TVHT_ONITEMICON = 0x2,
    TVHT_ONITEMLABEL = 0x4,
    TVHT_ONITEMINDENT = 0x8,
    TVHT_ONITEMBUTTON = 0x10,
    TVHT_ONITEMRIGHT = 0x20,
    TVHT_ONITEMSTATEICON = 0x40,
    TVHT_ABOVE = 0x100,
    TVHT_BELOW = 0x200,
    TVHT_TORIGHT = 0x400,
    TVHT_TOLEFT = 0x800,
};

// A display request: the tree shows an item whose text or image is a callback and asks its owner.
struct TreeViewDispInfo {
    HTREEITEM item;         // the item shown
    LPARAM param;           // its application value
    uint32_t mask;          // TVIF_TEXT, TVIF_IMAGE, TVIF_SELECTEDIMAGE: what is asked
    uint32_t state;         // TVIS_SELECTED while the item is selected
    const char16_t* text;   // answer to TVIF_TEXT, read at once; NULL shows no text
    int32_t image;          // answer to TVIF_IMAGE
    int32_t selectedImage;  // answer to TVIF_SELECTEDIMAGE
};
using TreeViewDispInfoProc = void (*)(HWND tree, TreeViewDispInfo* info, void* context);

// Installs the owner's answer to display requests (NULL: callback items show no text and no
// image). The procedure must not ask the tree for the text or image of the item it answers for.
QVS_COMMON_API void TreeViewSetDispInfoProc(HWND tree, TreeViewDispInfoProc proc, void* context);

// Image of a tree level: level folded into 1..n, then base + 2k - 2 (base + 2k - 1 when selected).
QVS_COMMON_API int32_t TreeViewLevelToImageIndex(int32_t level, BOOL selected, int32_t levelsPerCycle,
                                                 int32_t base);
// Gives the tree an image list of kind TVSIL_NORMAL or TVSIL_STATE; the previous list, 0 for
// another kind.
QVS_COMMON_API HIMAGELIST TreeViewSetImageList(HWND tree, HIMAGELIST list, int32_t kind);
// Takes the list of that kind away from the tree.
QVS_COMMON_API void TreeViewRemoveImageList(HWND tree, int32_t kind);

// Related items: the selected item, first child, parent (0 for a top item), next and previous
// sibling; 0 when there is none.
QVS_COMMON_API HTREEITEM TreeViewGetCurrentNode(HWND tree);
QVS_COMMON_API HTREEITEM TreeViewGetFirstChild(HWND tree, HTREEITEM item);
QVS_COMMON_API HTREEITEM TreeViewGetParent(HWND tree, HTREEITEM item);
QVS_COMMON_API HTREEITEM TreeViewGetNextSibling(HWND tree, HTREEITEM item);
QVS_COMMON_API HTREEITEM TreeViewGetPrevSibling(HWND tree, HTREEITEM item);

// TVGN_CARET selects the item (0 clears the selection) and scrolls it into view; TVGN_DROPHILITE
// marks it as drop target; TVGN_FIRSTVISIBLE scrolls it to the top. 1 when done, else 0.
QVS_COMMON_API BOOL TreeViewSelectNode(HWND tree, HTREEITEM item, uint32_t flag);
// Deletes the item and its subtree (TVI_ROOT: every item); 1 when done.
QVS_COMMON_API BOOL TreeViewDeleteNode(HWND tree, HTREEITEM item);
// Collapses the item and deletes its children; 1 when done.
QVS_COMMON_API BOOL TreeViewDeleteChildNodes(HWND tree, HTREEITEM item);
// Collapses the item; returns it.
QVS_COMMON_API HTREEITEM TreeViewCollapseNode(HWND tree, HTREEITEM item);
// Expands the item (0: the selected one) when it has a child; returns it even when it has none,
// 0 when no item is given and none is selected.
QVS_COMMON_API HTREEITEM TreeViewExpandNode(HWND tree, HTREEITEM item);
// Expands the item's ancestors and scrolls it into view; 1 when the tree scrolled and nothing had
// to be expanded, else 0.
QVS_COMMON_API BOOL TreeViewEnsureVisible(HWND tree, HTREEITEM item);
// The item's whole-row rectangle (textOnly 0) or text rectangle, in the tree's client (viewport)
// coordinates; 1 when obtained, 0 when the item is hidden under a collapsed parent.
QVS_COMMON_API BOOL TreeViewGetItemRect(HWND tree, HTREEITEM item, RECT* rect, BOOL textOnly);
// The first visible item whose whole-row rectangle holds the client point; 0 when none.
QVS_COMMON_API HTREEITEM TreeViewGetItemFromPoint(HWND tree, int32_t x, int32_t y);
// The item under the mouse cursor, also when the cursor is right of the item's text; the TVHT_*
// flags of the position go to *flags (when not NULL). 0 when no item is there.
QVS_COMMON_API HTREEITEM TreeViewHitTest(HWND tree, int32_t* flags);
// Deletes every item of the tree.
QVS_COMMON_API void TreeViewEmpty(HWND tree);
// Empties the tree, inserts one top item and selects it; the item, or 0. A negative image becomes
// I_IMAGECALLBACK; stateBits are the TVIS_STATEIMAGEMASK part of the item state.
QVS_COMMON_API HTREEITEM TreeViewInitRoot(HWND tree, LPARAM value, const char16_t* text, int32_t image,
                                          uint32_t stateBits);
// Inserts an item under parent (0 or TVI_ROOT: at the top) after insertAfter (0 or TVI_LAST: at
// the end; TVI_FIRST: first); text may be LPSTR_TEXTCALLBACK. The new item, or 0.
QVS_COMMON_API HTREEITEM TreeViewInsertNode(HWND tree, HTREEITEM parent, HTREEITEM insertAfter, LPARAM value,
                                            const char16_t* text, int32_t image, uint32_t stateBits);
// Sets the state-image bits; 0 when accepted, 1 when refused.
QVS_COMMON_API BOOL TreeViewSetNodeState(HWND tree, HTREEITEM item, uint32_t stateBits);
// The item's state-image bits.
QVS_COMMON_API uint32_t TreeViewGetNodeState(HWND tree, HTREEITEM item);
// Sets the text (LPSTR_TEXTCALLBACK allowed, NULL empties it); 0 when accepted, 1 when refused.
QVS_COMMON_API BOOL TreeViewSetNodeText(HWND tree, HTREEITEM item, const char16_t* text);
// Copies the item's text, cut to size - 1 characters; nonzero when copied.
QVS_COMMON_API BOOL TreeViewGetNodeText(HWND tree, HTREEITEM item, char16_t* buffer, int32_t size);
// Sets the application value; 0 when accepted, 1 when refused.
QVS_COMMON_API BOOL TreeViewSetNodeParam(HWND tree, HTREEITEM item, LPARAM value);
// The application value (the ViewTreeNode a workspace-tree item shows); 0 when none.
QVS_COMMON_API LPARAM TreeViewGetNodeParam(HWND tree, HTREEITEM item);
// The item's normal image; -1 for a NULL tree or item.
QVS_COMMON_API int32_t TreeViewGetNodeImage(HWND tree, HTREEITEM item);
// First item, from the item itself on, whose text equals text case-insensitively: direction 1
// along next siblings, 2 along previous siblings, 4 among the item's children. 0 when none.
QVS_COMMON_API HTREEITEM TreeViewFindText(HWND tree, HTREEITEM item, const char16_t* text, int32_t direction,
                                          int32_t ignored);
// Removes the state and normal image lists, then deletes the tree widget (made with new).
QVS_COMMON_API void TreeViewDestroy(HWND tree);
// The item's ancestor at the wanted level (the item's own level given); 0 out of range.
QVS_COMMON_API HTREEITEM TreeViewGetLevelParent(HWND tree, int32_t wantedLevel, int32_t itemLevel,
                                                HTREEITEM item);
// The item's depth: 1 for a top item.
QVS_COMMON_API int32_t TreeViewGetLevel(HWND tree, HTREEITEM item);
// bold set: 1, nothing changed; bold 0: the state-image bits are written back unchanged and
// TreeViewSetNodeState's result returned.
QVS_COMMON_API BOOL TreeViewSetBoldText(HWND tree, HTREEITEM item, BOOL bold);

// ---- View nodes and view-tree nodes ------------------------------------------------------------

// View nodes: TreeItems of a view definition entry's size whose numbers follow the entry's and
// whose texts are set by the qvwn_Set* family. Every function does nothing for a NULL node.
struct ViewNode : TreeItem {
    int32_t ID;
    int32_t ParentID;
    int32_t Type;
    int32_t FillMethod;
    int32_t Reserved1;  // -1 initially
    int32_t Reserved2;  // 0 initially
    int32_t Reserved3;  // -1 initially
    int32_t Reserved4;  // 0 initially
    int32_t Reserved5;  // -1 initially
    int32_t SiblingIndex;
    int32_t Level;  // 1 initially
    // Owned qv_Malloc texts, NULL when absent.
    char16_t* Name;
    char16_t* DispAttr;
    char16_t* ExtraAttr;
    char16_t* KeyAttr;
    char16_t* KeyAttrType;
    char16_t* Table;
    char16_t* SQLSelect;
    char16_t* SQLInsert;
    char16_t* SQLDelete;
    char16_t* SQLUpdate;
    char16_t* Module;
    char16_t* NodeClass;
    char16_t* Spare[25];  // no function sets them; freed on release when set
};
static_assert(sizeof(ViewNode) == sizeof(tagDEF_ENTRY), "a view node has the entry record's size");

// A new view node with the defaults (qvwn_InitNode); released with qvwn_ReleaseNode. NULL when out
// of memory.
QVS_COMMON_API ViewNode* qvwn_NewNode();
// Writes the defaults (numbers 0, reserved -1 0 -1 0 -1, Level 1, texts NULL) without freeing.
QVS_COMMON_API ViewNode* qvwn_InitNode(ViewNode* node);
// Frees the texts of every node of the subtree (children first), then releases the items.
QVS_COMMON_API void qvwn_ReleaseNode(ViewNode* node);
// Releases every child subtree as qvwn_ReleaseNode does.
QVS_COMMON_API void qvwn_ReleaseAllChildItems(ViewNode* node);
// Replace one text with a copy; NULL or empty clears it.
QVS_COMMON_API void qvwn_SetName(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetDispAttr(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetExtraAttr(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetKeyAttr(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetKeyAttrType(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetTable(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetSQLSelect(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetSQLInsert(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetSQLDelete(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetSQLUpdate(ViewNode* node, const char16_t* text);
QVS_COMMON_API void qvwn_SetModule(ViewNode* node, const char16_t* text);
// As the other setters, the copy then normalised with qv_OC_Normalize.
QVS_COMMON_API void qvwn_SetNodeClass(ViewNode* node, const char16_t* text);
// Flags 0 or bit 0x1000: 1; bit 0x2000: Module is "Discussion"; bit 0x4000: Module is "Document"
// (without regard to case); else 0.
QVS_COMMON_API BOOL qvwn_VerifyNodeType(const ViewNode* node, uint32_t flags);
// Element comparison of two tagDEF_ENTRY pointers (NULL last): ParentID, leaf entries first,
// entries with DisplayColumns first, then Name without regard to case when both have one, else ID.
QVS_COMMON_API int32_t qvwn_ViewNodeSortCompare(const void* a, const void* b);
// Depth-first search (the given entry first) for the entry with that ID; NULL when none.
QVS_COMMON_API tagDEF_ENTRY* qvwn_GetViewNode(tagDEF_ENTRY* tree, int32_t id);
// The first child entry named name (without regard to case) whose ID in decimal equals idText;
// NULL when none or idText is NULL.
QVS_COMMON_API tagDEF_ENTRY* qvwn_SearchChild(tagDEF_ENTRY* entry, const char16_t* name, const char16_t* idText);
// The first child entry named name without regard to case; NULL when none.
QVS_COMMON_API tagDEF_ENTRY* qvwn_SearchChildNode(tagDEF_ENTRY* entry, const char16_t* name);
// Container key of a snapshot row (1-based): a label entry's Definition, else the row's non-empty
// key-column cells, trimmed and joined by ","; new text, NULL when none. One function, two names.
QVS_COMMON_API char16_t* qvwt_GetContainerKeyFromSnapShot(const tagDEF_ENTRY* entry, SnapShot* snapshot,
                                                          int32_t row);
QVS_COMMON_API char16_t* qvwn_GetContainerKey(const tagDEF_ENTRY* entry, SnapShot* snapshot, int32_t row);

// Workspace-tree nodes: one per shown entry of a view and one per row of an entry filled by a
// query. A kind-1 node holds its rows' snapshot; its children are the row nodes. The TreeItem
// buffer holds the node's RdnKey. Every function does nothing and gives 0 or NULL for a NULL node.
struct ViewTreeNode : TreeItem {
    tagDEF_ENTRY* entry;    // the entry the node stands for; not owned
    SnapShot* snapshot;     // rows of a kind-1 node; owned, released with the node
    int32_t kind;           // 1: holds a snapshot of rows; 0: root or row node
    int32_t containerStatus;
    int32_t containerId;    // -1 when none
    int32_t row;            // row in the parent's snapshot (from 1); -1 for no row, 0 for a group
    void* displayItem;      // HTREEITEM, or a display TreeItem in tree-item mode; 0 when not shown
};

// A new node of size bytes (raised to sizeof(ViewTreeNode)); released with qvwt_ReleaseNode.
QVS_COMMON_API ViewTreeNode* qvwt_NewNode(tagDEF_ENTRY* entry, int32_t kind, int32_t row, uint32_t size);
// Entry, kind and row set; no snapshot, status 0, container id -1, no display item.
QVS_COMMON_API ViewTreeNode* qvwt_InitNode(ViewTreeNode* node, tagDEF_ENTRY* entry, int32_t kind, int32_t row);
// Releases the subtree, children first: display links cleared, snapshots released, items freed.
QVS_COMMON_API void qvwt_ReleaseNode(ViewTreeNode* node);
// Releases every child subtree as qvwt_ReleaseNode does.
QVS_COMMON_API void qvwt_ReleaseAllChildItems(ViewTreeNode* node);
// Releases the node's snapshot and clears its entry link (a node being let go).
QVS_COMMON_API void qvwt_ReleaseNodeSnapShot(ViewTreeNode* node);
// A kind-1 node takes the snapshot (NULL too), releasing the one it held: 1. Other kinds: 0, and
// the snapshot stays the caller's.
QVS_COMMON_API BOOL qvwt_SetNodeSnapShot(ViewTreeNode* node, SnapShot* snapshot);
// The snapshot of the node's rows: its own (kind 1) or its parent's (kind-1 parent); else 0.
QVS_COMMON_API SnapShot* qvwt_GetNodeSnapShot(const ViewTreeNode* node);
// A cell of the node's snapshot (valid as qv_SnapShotGetItem says); NULL out of range.
QVS_COMMON_API const char16_t* qvwt_GetItemWithColumnID(const ViewTreeNode* node, int32_t row, int32_t column);
QVS_COMMON_API const char16_t* qvwt_GetItemWithColumnName(const ViewTreeNode* node, int32_t row,
                                                          const char16_t* column);
// The column's number in the node's snapshot; 0 when none.
QVS_COMMON_API int32_t qvwt_GetColumnIDFromName(const ViewTreeNode* node, const char16_t* column);
// Entry array of int32 column numbers shown for the node's rows (a last "*" means every column);
// NULL when none. Freed with qv_EntryFree.
QVS_COMMON_API Entry* qvwt_GetDispColumnIDs(const ViewTreeNode* node);
// The row's non-empty cells of those columns joined by " :: "; new text, NULL when none.
QVS_COMMON_API char16_t* qvwt_GetDispValue(const ViewTreeNode* node, const Entry* columns, int32_t row);
// The first child whose display value is not below text without regard to case; NULL when none.
QVS_COMMON_API ViewTreeNode* qvwt_GetChildNodeGTE(const ViewTreeNode* node, const Entry* columns,
                                                  const char16_t* text);
// The node's RdnKey and the value (the label) and key texts inside it; NULL without one.
QVS_COMMON_API RdnKey* qvwt_GetRDN(const ViewTreeNode* node);
QVS_COMMON_API const char16_t* qvwt_GetLabel(const ViewTreeNode* node);
QVS_COMMON_API const char16_t* qvwt_GetKey(const ViewTreeNode* node);
// The node's relative name as text; new text, NULL when the name is empty.
QVS_COMMON_API char16_t* qvwt_BuildRDN_Str(const ViewTreeNode* node);
// Container key of the node's row: its RdnKey's key, a label entry's Definition, or the row's key
// cells joined by "~" with DN separators neutralised; new text, NULL when none.
QVS_COMMON_API char16_t* qvwt_GetContainerKey(const ViewTreeNode* node);
QVS_COMMON_API ViewTreeNode* qvwt_SetContainerStatus(ViewTreeNode* node, int32_t status);
QVS_COMMON_API ViewTreeNode* qvwt_SetContainerID(ViewTreeNode* node, int32_t id);
// Trims text in place; when it is a decimal number with an optional sign, stores it as the
// container id (also accepted without a node) and gives 1, else 0.
QVS_COMMON_API BOOL qvwt_SetContainerIDFromStr(ViewTreeNode* node, char16_t* text);
// Clears the display links of the node and its descendants.
QVS_COMMON_API ViewTreeNode* qvwt_ResetTreeItem(ViewTreeNode* node);
// Removes the display items of the node's children and of their descendants (deleted from the
// tree window, or released in tree-item mode); the nodes stay.
QVS_COMMON_API void qvwt_Collapse(ViewTreeNode* node, HWND tree, BOOL treeItemMode);
// Adds display items for the node's children and their descendants: a kind-1 node's rows go under
// its parent's item right after its own, other children under its own item.
QVS_COMMON_API void qvwt_Expand(ViewTreeNode* node, HWND tree, int32_t ignored, BOOL treeItemMode);
// Expands the kind-1 node an item shows (the item's value, or its user pointer in tree-item mode)
// unless its rows are shown already.
QVS_COMMON_API void qvwt_ExpandTableNode(HWND tree, void* item, int32_t ignored, BOOL treeItemMode);
QVS_COMMON_API void qvwt_ToggleExpand(ViewTreeNode* node, HWND tree);
QVS_COMMON_API void qvwt_TraceViewNode(const ViewTreeNode* node, int32_t depth);
// Level of the node's entry; 0 without one.
QVS_COMMON_API int32_t qvwt_GetTreeLevel(const ViewTreeNode* node);
// (Level - 1) modulo count; 0 when count or Level is 0 or less.
QVS_COMMON_API int32_t qvwt_GetIconIndex(const tagDEF_ENTRY* entry, int32_t count);
// The node's entry for index -1, else the index-th child entry that is a leaf with DisplayColumns.
QVS_COMMON_API tagDEF_ENTRY* qvwt_GetViewNode(const ViewTreeNode* node, int32_t index);
// The first leaf child entry of a "Discussion" or "Document" kind after previous (NULL: the first).
QVS_COMMON_API tagDEF_ENTRY* qvwt_GetDocumentViewNode(const ViewTreeNode* node, const tagDEF_ENTRY* previous);
// As qvwn_VerifyNodeType, on the entry's DocumentKind.
QVS_COMMON_API BOOL qvwt_VerifyNodeType(const tagDEF_ENTRY* entry, uint32_t flags);
// The entry's level number for the tree images: 1 for the root, SiblingIndex + 2 below it, deeper
// SiblingIndex + 1 + the level of the grandparent's last child.
QVS_COMMON_API int32_t qvwt_GetNodeLevel(const tagDEF_ENTRY* entry);
// Sets Level of every entry in pre-order; the last level set.
QVS_COMMON_API int32_t qvwt_UpdateNodeLevels(tagDEF_ENTRY* root);
// Sets SiblingIndex of every child entry: the number of earlier non-leaf siblings.
QVS_COMMON_API void qvwt_UpdateNodeIndexes(tagDEF_ENTRY* root);
// Depth-first search (the given item first): the entry with that ID, or the node of that entry.
QVS_COMMON_API tagDEF_ENTRY* qvwt_GetViewDefNode(tagDEF_ENTRY* tree, int32_t id);
QVS_COMMON_API ViewTreeNode* qvwt_GetViewDefNode(ViewTreeNode* tree, const tagDEF_ENTRY* entry);

// ---- Drawing -----------------------------------------------------------------------------------

}  // extern "C++"

#include "platform/winmsg.h"

#include <QtCore/qcontainerfwd.h>
#include <QtGui/qrgb.h>

class QBrush;
class QEvent;
class QFont;
class QImage;
class QPainter;

extern "C++" {

// Handles of the drawing, tracking, bitmap and rollup families:
// - a window (HWND) is the QWidget; its control id is platform::windowId (property "qvWindowId");
// - a device context (HDC) is the QPainter that is painting on the target, with its world
//   transform; its background colour (QPainter::background) is the DC's background colour;
// - a bitmap is a QImage (functions that make one return it new: the caller deletes it);
// - a brush is a QBrush, a font a QFont, a palette a QList<QRgb> (empty: no palette);
// - colours are COLORREF values; raster operations keep their 32-bit codes;
// - the system colours come from the application's palette: button face QPalette::Button,
//   highlight QPalette::Light, shadow QPalette::Dark, window frame QPalette::Shadow, window
//   QPalette::Base, selection QPalette::Highlight.
// Frames that the system draws straight onto a window outside painting (solid and rolling frames
// without a DC, moving frames, zoom effects, grid cells) go to a transparent overlay child of the
// window that keeps what was drawn; drawing a XOR frame twice erases it.
using HDC = QPainter*;
using HBITMAP = QImage*;

// Replaces every pixel of oldColor by newColor in place (colour-table entries of an indexed
// bitmap). 1, also for equal colours; 0 for no bitmap.
QVS_COMMON_API BOOL ChangeBitmapColor(HBITMAP bitmap, COLORREF oldColor, COLORREF newColor);
// A new copy of cell index (cellWidth 0: the whole bitmap) at full height; NULL for no bitmap.
// The caller deletes it.
QVS_COMMON_API HBITMAP DuplicateBitmap(const QImage* bitmap, int32_t index, int32_t cellWidth);
// Draws the whole bitmap at (x, y); 0 for no DC or bitmap.
QVS_COMMON_API BOOL DrawBitmap(HDC dc, const QImage* bitmap, int32_t x, int32_t y);
// Draws the bitmap's top-left width x height part at (x, y), unstretched; 0 for no DC or bitmap.
QVS_COMMON_API BOOL DrawBitmapX(HDC dc, const QImage* bitmap, int32_t x, int32_t y, int32_t width,
                                int32_t height);
// Draws a cell leaving the pixels of the transparent colour untouched; 0 (nothing drawn) when
// the target lies outside the DC's clip box.
QVS_COMMON_API BOOL DrawTransparentBitmap(HDC dc, const QImage* bitmap, int32_t index,
                                          int32_t cellWidth, int32_t x, int32_t y,
                                          COLORREF transparent);
// Draws a copy of a cell with oldColor replaced; 0 when the target lies outside the clip box.
QVS_COMMON_API BOOL DrawBitmapWithColorChanged(HDC dc, const QImage* bitmap, int32_t index,
                                               int32_t cellWidth, int32_t x, int32_t y,
                                               COLORREF oldColor, COLORREF newColor);
// A new width x height bitmap filled with the colour: 1 bit mono (black or white, whichever is
// nearer), 4 and 8 bits indexed (16 or 256 table entries, the colour first), 16 bits RGB555,
// 24 bits RGB888, 32 bits RGB32; any other bit count counts as 4. The DC is not needed. NULL for
// a width or height of 0 or below. The caller deletes it.
QVS_COMMON_API HBITMAP CreateSolidBitmap(HDC dc, int32_t width, int32_t height, COLORREF color,
                                         int32_t bitCount);
// Copies source into the middle of destination; 0 when it is wider or taller, else 1.
QVS_COMMON_API BOOL CenterBitmapOnAnother(HBITMAP destination, const QImage* source);
// Fills the rectangle with the library's checked pattern (its light grey as the button face)
// XORed onto the destination and inverted.
QVS_COMMON_API void CheckRect(HDC dc, const RECT* rect);

// Sets every second pixel from the start along y1 (horizontal) or x1; with skipEnds not the start
// or end coordinate itself. Returns the start coordinate (x1 or y1).
QVS_COMMON_API int32_t DrawDottedLine(HDC dc, COLORREF color, int32_t x1, int32_t y1, int32_t x2,
                                      int32_t y2, BOOL horizontal, BOOL skipEnds);
// Dotted top and bottom edges, then left and right edges; right and bottom included.
QVS_COMMON_API void DrawDottedRect(HDC dc, COLORREF color, const RECT* rect, BOOL skipEnds);
// One-pixel outline of a screen rectangle (in the window's client coordinates when a window is
// given), NOT-XOR with the pen when xorMode is set. Without a DC it goes to the window's overlay.
QVS_COMMON_API void DrawSolidFrame(HDC dc, HWND window, const RECT* rect, COLORREF color,
                                   BOOL xorMode);
// The dotted focus frame of a screen rectangle on the window's overlay; drawing it twice erases it.
QVS_COMMON_API void DrawMovingFrame(HWND window, const RECT* rect);
// Marching-ants outline of a screen rectangle: dashes of the colour (0: black) and white, the
// given runs starting each train, along the path of the direction (1-5, other: clockwise from
// the top-left). Without a DC it goes to the window's overlay and returns 1; else 0.
QVS_COMMON_API int32_t DrawRollingFrame(HDC dc, HWND window, const RECT* rect, COLORREF color,
                                        int32_t dashLength, int32_t whiteRun, int32_t colorRun,
                                        int32_t direction, BOOL xorMode);
// One animation step: advances *whiteRun and *colorRun through (0,1)..(0,n),(1,n)..(n,n) and
// draws the frame with the old and then the new runs, so that in XOR mode the dashes move on.
QVS_COMMON_API int32_t DrawRollingFrame_2(HDC dc, HWND window, const RECT* rect, COLORREF color,
                                          int32_t dashLength, int32_t* whiteRun,
                                          int32_t* colorRun, int32_t direction, BOOL xorMode);
// One-pixel frame: top and left highlight when raised (else shadow), bottom and right the other;
// the bottom-right colour owns the top-right and bottom-left corners. 0 for an empty rectangle.
QVS_COMMON_API BOOL Frame2DBorder(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  BOOL raised);
// Two-line 3-D frame in the system colours (style 2: the button look); 0 for an empty rectangle.
QVS_COMMON_API BOOL Frame3DBorder(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  BOOL raised, int32_t style);
QVS_COMMON_API void FillRectWithColor(HDC dc, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom, COLORREF color);
// Fills the four bands of a border inside the rectangle (negative sizes as 0).
QVS_COMMON_API void FillBorder(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t borderWidth, int32_t borderHeight, COLORREF color);
// Fills the parts of outer left of, above, right of and below page with the brush.
QVS_COMMON_API void PaintPageMargin(HDC dc, const RECT* outer, const RECT* page,
                                    const QBrush& brush);
// Fills the margin bands inside rect (clipped to clip when given), framed in black when asked;
// when the margins leave no inner area the whole rectangle is filled and 0 returned, else 1.
QVS_COMMON_API BOOL DrawMargin(HDC dc, const RECT* rect, const RECT* clip, COLORREF color,
                               int32_t left, int32_t top, int32_t right, int32_t bottom,
                               BOOL framed);
// Schedules a repaint of the rectangle's four one-pixel edges (at once with updateNow).
QVS_COMMON_API void InvalidateFrame(HWND window, const RECT* rect, BOOL updateNow);
// A filled triangle in the DC's background colour centred in rect: 0 up, 1 down, 3 left,
// 4 right, other values a two-headed up-and-down arrow.
QVS_COMMON_API void DrawArrow(HDC dc, const RECT* rect, int32_t direction);
// A button face with a black arrow and a raised (pressed: sunken) 3-D frame of style 2.
QVS_COMMON_API void DrawArrowButton(HDC dc, const RECT* rect, int32_t direction, BOOL pressed);
// A grid of columns x rows cells: horizontal dividers a white line above a shadow line, vertical
// dividers a shadow line.
QVS_COMMON_API void ScrollGrid_Draw(HDC dc, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom, int32_t columns, int32_t rows);
// The 1-based cell under (x, y): *columns and *rows give the grid and receive the cell. 1, or 0
// outside the grid.
QVS_COMMON_API BOOL ScrollGrid_GetCell(const RECT* rect, int32_t x, int32_t y, int32_t* columns,
                                       int32_t* rows);
// Paints one cell on the window's overlay: black when selected, else the button face.
QVS_COMMON_API void ScrollGrid_SetCell(BOOL selected, HWND window, int32_t left, int32_t top,
                                       int32_t right, int32_t bottom, int32_t columns,
                                       int32_t rows, int32_t column, int32_t row);
// A zoom animation from start (or startRect) to target, screen coordinates, inverted outlines on
// the owner window's overlay, each step held for delay ms and erased. A corner straight above its
// target moves straight. Nothing without a target, a start, or an owner.
QVS_COMMON_API void PlayZoomEffect(POINT start, const RECT* startRect, const RECT* target,
                                   int32_t steps, BOOL reverse, int32_t delay, HWND owner);

// Centres the window on other (NULL: the screen), kept inside the screen; 1, or 0 for no window.
QVS_COMMON_API BOOL CenterWindow(HWND window, HWND other);
QVS_COMMON_API void UnionOfRects(RECT* out, const RECT* a, const RECT* b);
QVS_COMMON_API void ClientToScreenRect(HWND window, RECT* rect);
QVS_COMMON_API void ScreenToClientRect(HWND window, RECT* rect);
// Posts WM_COMMAND (id, code) with the window as lParam to its parent; 0 without a parent.
QVS_COMMON_API BOOL InformParent(HWND window, int32_t code);
// 1 when other is in control's dialog group, 0 when not, -1 when control has no parent. A group
// starts at a sibling whose property "qvGroup" is true (the first sibling starts one too).
QVS_COMMON_API int32_t IsSameGroup(HWND control, HWND other);

// ---- Mouse tracking and sizing -----------------------------------------------------------------

// Messages are passed by number (WM_LBUTTONDOWN 513, WM_MOUSEMOVE 512, WM_LBUTTONUP 514), points
// in the window's client coordinates; feed them from the widget's mouse events. Capture is the
// Qt mouse grab. One drag of each kind runs at a time (user-interface thread only).
enum : int32_t { BORDER_NONE = 0, BORDER_TOP, BORDER_BOTTOM, BORDER_LEFT, BORDER_RIGHT,
                 BORDER_TOPLEFT, BORDER_TOPRIGHT, BORDER_BOTTOMLEFT, BORDER_BOTTOMRIGHT };

using TrackButtonProc = void (*)(HWND window, uint32_t message, BOOL inside, BOOL redraw,
                                 BOOL pressed);
// code 513 (pair: the window's top-left), 3 (pair: the delta, may be changed; 0 refuses the
// move), 512 (pair: the delta), 514 (pair: the outline's final top-left); screen coordinates.
using MoveWindowNotifyProc = int32_t (*)(HWND window, int32_t code, int32_t* pair);
using MoveWindowDrawProc = void (*)(HWND drawWindow, RECT rect);
using TrackRectProc = int32_t (*)(RECT* rect, int32_t* delta, uint32_t message, intptr_t user);
using SelectRectProc = int32_t (*)(intptr_t user, RECT rect);

// Tracks a press on a button rectangle; 1 when the point is inside it, else 0.
QVS_COMMON_API BOOL TrackMouseOnButton(HWND window, const RECT* button, uint32_t message, int32_t x,
                                       int32_t y, TrackButtonProc callback);
// Drags the window's outline (bound in screen coordinates, NULL: unbounded). On button up the
// notify callback's answer (0 without one); other results carry no meaning.
QVS_COMMON_API int32_t MouseMoveWindow(MoveWindowNotifyProc notify, MoveWindowDrawProc draw,
                                       HWND window, uint32_t message, int32_t x, int32_t y,
                                       HWND drawWindow, const RECT* bound, int32_t threshold);
// Follows the drag of a rectangle and reports each step to the callback, which draws; no
// capture, no button up. The callback's answer, 0 when nothing moved.
QVS_COMMON_API int32_t MouseTrackRect(TrackRectProc callback, HWND window, const RECT* rect,
                                      uint32_t message, int32_t x, int32_t y, const RECT* bound,
                                      int32_t threshold, intptr_t user, BOOL screen);
// Rubber-band selection inside bound (client coordinates); on button up the callback's answer
// for the last frame in screen coordinates.
QVS_COMMON_API int32_t MouseSelectRect(SelectRectProc callback, HWND window, uint32_t message,
                                       int32_t x, int32_t y, const RECT* bound, intptr_t user);
// Shows the library's sizing cursor of a border code on the window (1-8; others: the default
// cursor, NULL: the window's own); returns the cursor shown.
QVS_COMMON_API QCursor SetSizeBorderCursor(int32_t code, const QCursor* defaultCursor, HWND window);
QVS_COMMON_API int32_t GetBorderSizingDirection(const RECT* client, int32_t x, int32_t y,
                                                int32_t borderWidth);
// 1 when sizing the border of code to (x, y) would bring it within the minimum size of the
// opposite border.
QVS_COMMON_API BOOL CrossOppositeBorder(const RECT* rect, int32_t x, int32_t y, int32_t code,
                                        int32_t minWidth, int32_t minHeight);
// rect with the edges of code moved by -dx and -dy, never closer than a pixel to the opposite edge.
QVS_COMMON_API void GetSizingRect(RECT* out, const RECT* rect, int32_t code, int32_t dx, int32_t dy);
// The border code whose edges differ between the rectangles; 0 when they are equal.
QVS_COMMON_API int32_t GetBorderSizeDirection(const RECT* oldRect, const RECT* newRect);
// rect with the edges of code set to x and y.
QVS_COMMON_API void GetReSizedRect(RECT* out, const RECT* rect, int32_t code, int32_t x, int32_t y);
QVS_COMMON_API void MovePointToBorder(const RECT* rect, int32_t code, POINT* point);
// 1 when, from rect to other, the edges of code move inwards or stay; 0 when one moves outwards.
QVS_COMMON_API BOOL SizeBorderTowards(const RECT* rect, const RECT* other, int32_t code);
// The normalised rectangle spanned by two points (right and bottom one past the larger
// coordinate; equal coordinates give an empty side).
QVS_COMMON_API void SetRectFromTwoPoints(RECT* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Shrinks rect by the margins (negative as 0); 1 when not empty, else rect collapses to its
// centre and 0.
QVS_COMMON_API BOOL InflateMargin(RECT* rect, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom);
// Puts LabelEditProc in front of an edit's events (an event filter; property "PrProc" marks it).
// 0 for no edit.
QVS_COMMON_API BOOL SubclassLabelEdit(HWND edit);
// The label edit's event handling: the text cursor over the edit; a key press without Shift or
// Ctrl sends WM_COMMAND (256, virtual key) to the parent and is swallowed when it answers 0.
// true when the event was swallowed.
QVS_COMMON_API BOOL LabelEditProc(HWND edit, QEvent* event);
// Scrolls a scroll area so that the object's top-left maps onto the ranges; the previous
// horizontal position (0 for a window without scroll bars).
QVS_COMMON_API int32_t ScrollToObjectPos(HWND window, const RECT* object, int32_t minX,
                                         int32_t maxX, int32_t minY, int32_t maxY, BOOL redraw);
// The text's extent in font (NULL: the window's); 1, or 0 for no window or output.
QVS_COMMON_API BOOL ComputeWindowTextExtent(HWND window, const char16_t* text, SIZE* extent,
                                            const QFont* font);

// ---- Device-independent bitmaps ----------------------------------------------------------------

// A DIB is a movable global-memory block (platform/globalmem.h) holding a BITMAPINFOHEADER, its
// colour table and the pixel bits; the caller frees it with platform::globalFree. Files are read
// with their sizes checked first: a truncated or inconsistent file gives NULL.
struct BITMAPINFOHEADER {
    uint32_t biSize;          // 40
    int32_t biWidth;          // pixels
    int32_t biHeight;         // pixels; negative: rows top-down
    uint16_t biPlanes;        // 1
    uint16_t biBitCount;      // 1, 4, 8, 16, 24 or 32
    uint32_t biCompression;   // BI_RGB, BI_RLE8 or BI_RLE4
    uint32_t biSizeImage;     // bytes of the bits
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;       // colour-table entries; 0: by the bit count
    uint32_t biClrImportant;
};
struct BITMAPCOREHEADER {
    uint32_t bcSize;  // 12
    uint16_t bcWidth;
    uint16_t bcHeight;
    uint16_t bcPlanes;
    uint16_t bcBitCount;
};
struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2 };
enum : uint32_t { SRCCOPY = 0x00CC0020, PATCOPY = 0x00F00021, PATINVERT = 0x005A0049,
                  DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062 };

// The DIB of a bitmap file (with or without file header); NULL when it cannot be opened or read.
QVS_COMMON_API HGLOBAL Dib_Open(const char16_t* path);
// Reads a file header (when there is one), the bitmap header and the colour table from the file
// descriptor's position into a new block; the position then stands at the bits. NULL on failure.
QVS_COMMON_API HGLOBAL Dib_ReadBitmapInfo(int fd);
// The info header of a file (biSizeImage and biClrUsed filled in); 1, or 0 on failure.
QVS_COMMON_API BOOL Dib_GetBitmapInfo(const char16_t* path, BITMAPINFOHEADER* info);
// The DIB's header with biSizeImage and biClrUsed filled in; 1, or 0 for no DIB.
QVS_COMMON_API BOOL Dib_Info(HGLOBAL dib, BITMAPINFOHEADER* info);
// Bytes of the colour table of an info or core header (biSize 12).
QVS_COMMON_API uint32_t Dib_PaletteSize(const void* header);
// The colours of an info header's table (a 256-colour ramp for 24 bits without a table); empty
// for other headers or no colours.
QVS_COMMON_API QList<QRgb> Dib_CreateBIPalette(const BITMAPINFOHEADER* header);
QVS_COMMON_API QList<QRgb> Dib_CreatePalette(HGLOBAL dib);
// A new block: the header and a table of 16-bit palette indexes 0, 1, 2...; NULL for a bit count
// without a table.
QVS_COMMON_API HGLOBAL Dib_MakeIndexHeader(const BITMAPINFOHEADER* header);
// A bottom-up BI_RGB DIB of the bitmap (bitCount 0: by the bitmap's depth), indexed depths
// mapped onto palette (NULL or empty: a default palette); NULL on failure or for compression.
QVS_COMMON_API HGLOBAL Dib_FromBitmap(const QImage* bitmap, uint32_t compression, int32_t bitCount,
                                      const QList<QRgb>* palette);
// Draws the DIB's width x height part from (srcX, srcY), counted from its top-left, at (x, y);
// without a DIB fills the rectangle with the DC's brush by the raster operation. 1, or 0 for no DC.
QVS_COMMON_API BOOL Dib_Blt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HGLOBAL dib,
                            int32_t srcX, int32_t srcY, uint32_t rop);

// ---- Global-memory buffers ---------------------------------------------------------------------

// Zero-filled global-memory blocks handed out as locked addresses; resize and free them through
// the same address. An address that is no such block is ignored, never read.
QVS_COMMON_API void* AllocateMemory(uint32_t bytes);
// As AllocateMemory, marked shareable (nothing is shared between processes).
QVS_COMMON_API void* AllocateSharedMemory(uint32_t bytes);
QVS_COMMON_API void FreeMemory(void* buffer);
// Resizes a buffer (new bytes zero): below 65535 bytes in place, else into a new buffer with
// oldLength bytes copied (bounded by both sizes) and the old one freed. NULL for a NULL or
// unknown buffer, a new length of 0 or no memory; the old buffer then stays valid.
QVS_COMMON_API void* ReAllocateMemory(void* buffer, uint32_t oldLength, uint32_t newLength);
// Copies the bytes forward one by one; the destination, or NULL (nothing copied) for a count of 0.
QVS_COMMON_API void* CopyHugeBuffer(void* destination, const void* source, uint32_t count);
QVS_COMMON_API void* CopySmallBuffer(void* destination, const void* source, uint32_t count);
// Copies size x count bytes forward; the destination, or NULL for a product of 0.
QVS_COMMON_API void* CopyBuffer(void* destination, const void* source, uint32_t size, uint32_t count);
QVS_COMMON_API void InitBuffer(void* buffer, uint32_t bytes);
// Decimal value modulo 65536; a character other than 0-9 counts as the digit 0.
QVS_COMMON_API uint16_t StrToWord(const char16_t* text);
// Copies source to destination without every occurrence of ch, terminated.
QVS_COMMON_API void lstrchrcut(char16_t* destination, const char16_t* source, char16_t ch);

// ---- Rollup windows ----------------------------------------------------------------------------

// A rollup is a QWidget with a caption bar of its own that rolls up to the caption and down again.
// WS_CHILD gives a child of parent, WS_POPUP a frameless tool window owned by parent, any other
// style a plain window with the system's caption. Its first child is the view. Commands,
// notifications and WM_USER messages that reach it as platform::WindowMessage go on to the owner;
// a close request only posts WM_COMMAND (id, SC_CLOSE) to the owner.
enum : uint32_t { WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                  WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000 };

struct RollupInfo {
    HWND owner;                // receives forwarded messages; NULL when none
    HWND view;                 // the first child, refreshed on layout and state changes
    HWND listView;             // optional list view inside the view
    int32_t reserved;
    int32_t listExtraWidth;    // room left beside the list view, pixels
    int32_t listExtraHeight;   // room left below the list view, pixels
    int32_t viewTop;           // margins of the view area in the client area, pixels
    int32_t viewLeft;
    int32_t viewRight;
    int32_t viewBottom;
    int32_t closeCommand;      // command id of the close button; 0: (id, SC_CLOSE)
    char16_t title[100];       // the window text
    int32_t captionHeight;     // height of the caption text; 0 in the plain form
    COLORREF backColor;        // background of the view area
    QBrush* backBrush;         // solid brush of backColor, owned by the record
    int32_t rolledUp;          // 1 while rolled up to the caption
    uint32_t style;            // the window style as created
    int32_t shown;             // 1 while shown
    int32_t openHeight;        // client height to roll down to
    int32_t rolling;           // 1 while a roll-up resizes the window
};

// Registers the rollup class once (the library's start does it); 1.
QVS_COMMON_API BOOL RollupRegister(void* module);
// Releases the caption font and unregisters the class (the library's stop does it); 1.
QVS_COMMON_API BOOL RollupUnRegister(void* module);
// A new rollup (x and y kept on the screen, at least 20 x 20; colour 0: the system window
// colour); NULL when the class is not registered or a child has no parent. Its parent owns it.
QVS_COMMON_API HWND RollupCreate(uint32_t style, HWND owner, HWND parent, const char16_t* title,
                                 int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t closeCommand, COLORREF background);
// The rollup's record; NULL for a window that is no rollup.
QVS_COMMON_API RollupInfo* RollupGetInfo(HWND window);
QVS_COMMON_API BOOL RollupSetListView(HWND window, HWND listView, int32_t extraWidth,
                                      int32_t extraHeight);
// The view area in client coordinates (empty for a window that is no rollup).
QVS_COMMON_API void RollupGetViewRect(HWND window, RECT* rect);
// Shows the rollup on top and focuses its view unless rolled up; 1, or 0 for no rollup.
QVS_COMMON_API BOOL RollupBringToTop(HWND window);
QVS_COMMON_API BOOL RollupShow(HWND window, int32_t show);
QVS_COMMON_API void RollupSetBackgroundColor(HWND window, COLORREF color);
// Starts rolling up (animated); 1 when it was already rolled up and shown, else 0.
QVS_COMMON_API BOOL RollupHideView(HWND window);
// Starts rolling down (animated) to the last open height; 1 when it was already open and shown.
QVS_COMMON_API BOOL RollupShowView(HWND window);
// Lays the rollup out for its current client height.
QVS_COMMON_API void RollupResize(HWND window);
// The rollup's handling of a message by number (mouse points packed in lParam, client
// coordinates; WM_NCHITTEST in screen coordinates; WM_PAINT and WM_CTLCOLOR* with the QPainter
// in wParam); 0 for a window that is no rollup.
QVS_COMMON_API platform::LRESULT RollupWndProc(HWND window, uint32_t message,
                                               platform::WPARAM wParam, LPARAM lParam);

}  // extern "C++"
