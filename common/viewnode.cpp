// View nodes (qvwn_): records of a view definition entry's size with texts set by a family of
// setters, and the searches, comparisons and row keys over tagDEF_ENTRY trees.
#include "common/qvs_common.h"

#include "common/viewkeys.h"

#include "platform/u16.h"

#include <iterator>
#include <string>

namespace {

// Every text field of a view node, the named ones and the spare ones.
char16_t** textsBegin(ViewNode* node)
{
    // The walk from Name to the end of Spare treats every field laid between them as one run of
    // char16_t* texts, so any field in that range must be a text pointer, or it would be freed and
    // nulled as one.
    return &node->Name;
}

char16_t** textsEnd(ViewNode* node)
{
    return std::end(node->Spare);
}

// The old text is freed before the new one is stored. A null or empty text leaves the field null
// rather than holding an empty copy, so setting u"" clears the field. A null node does nothing.
void setText(ViewNode* node, char16_t* ViewNode::*field, const char16_t* text)
{
    if (!node)
        return;
    qv_Free(node->*field);
    node->*field = text && *text ? qv_ConcatStr(text, nullptr, 0) : nullptr;
}

// Per-item callback for qv_ProcessTree that frees every text of the item and then resets the item
// to its initial values, so no freed pointer stays behind in it.
int32_t releaseTexts(TreeItem* item, void*)
{
    auto* node = static_cast<ViewNode*>(item);
    for (char16_t** text = textsBegin(node); text != textsEnd(node); ++text)
        qv_Free(*text);
    qvwn_InitNode(node);
    return 0;
}

bool isEmpty(const char16_t* s)
{
    return !s || !*s;
}

tagDEF_ENTRY* asEntry(TreeItem* item)
{
    return static_cast<tagDEF_ENTRY*>(item);
}

}  // namespace

ViewNode* qvwn_NewNode()
{
    // The item is allocated with room for a whole ViewNode. Init then sets the defaults, including
    // null texts, which the setters rely on when they free the old value.
    auto* node = static_cast<ViewNode*>(qv_NewTreeItem(sizeof(ViewNode)));
    return node ? qvwn_InitNode(node) : nullptr;
}

ViewNode* qvwn_InitNode(ViewNode* node)
{
    if (!node)
        return nullptr;
    node->ID = 0;
    node->ParentID = 0;
    node->Type = 0;
    node->FillMethod = 0;
    // Reserved1, Reserved3 and Reserved5 start at -1, and the other Reserved fields start at 0.
    node->Reserved1 = -1;
    node->Reserved2 = 0;
    node->Reserved3 = -1;
    node->Reserved4 = 0;
    node->Reserved5 = -1;
    node->SiblingIndex = 0;
    // Level starts at 1.
    node->Level = 1;
    for (char16_t** text = textsBegin(node); text != textsEnd(node); ++text)
        *text = nullptr;
    return node;
}

void qvwn_ReleaseNode(ViewNode* node)
{
    if (!node)
        return;
    // The texts are freed through the tree walk before the item itself is released.
    qv_ProcessTree(node, nullptr, 0, releaseTexts);
    qv_ReleaseTreeItem(node);
}

void qvwn_ReleaseAllChildItems(ViewNode* node)
{
    if (!node)
        return;
    // The loop ends only when releasing a child takes it out of node's child list and firstChild
    // becomes null.
    while (node->firstChild)
        qvwn_ReleaseNode(static_cast<ViewNode*>(node->firstChild));
    // The hint is cleared so that it does not keep pointing at a released child.
    node->lastChildHint = nullptr;
}

void qvwn_SetName(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::Name, text); }
void qvwn_SetDispAttr(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::DispAttr, text); }
void qvwn_SetExtraAttr(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::ExtraAttr, text); }
void qvwn_SetKeyAttr(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::KeyAttr, text); }
void qvwn_SetKeyAttrType(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::KeyAttrType, text); }
void qvwn_SetTable(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::Table, text); }
void qvwn_SetSQLSelect(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::SQLSelect, text); }
void qvwn_SetSQLInsert(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::SQLInsert, text); }
void qvwn_SetSQLDelete(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::SQLDelete, text); }
void qvwn_SetSQLUpdate(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::SQLUpdate, text); }
void qvwn_SetModule(ViewNode* node, const char16_t* text) { setText(node, &ViewNode::Module, text); }

void qvwn_SetNodeClass(ViewNode* node, const char16_t* text)
{
    setText(node, &ViewNode::NodeClass, text);
    // The copy is normalized in place after it is stored. An empty or null text leaves NodeClass
    // null.
    if (node)
        qv_OC_Normalize(node->NodeClass);
}

BOOL qvwn_VerifyNodeType(const ViewNode* node, uint32_t flags)
{
    return node ? viewkeys::verifyKind(node->Module, flags) : 0;
}

// qsort-style comparator over an array of tagDEF_ENTRY pointers. Null entries sort last, then
// entries sort by ParentID ascending, then leaves before non-leaves, then entries with
// DisplayColumns before those without. Next comes the name, case-insensitively, when both names
// are set, and otherwise the ID. For example, two sibling leaves named "b" and "A" order as "A",
// "b".
int32_t qvwn_ViewNodeSortCompare(const void* a, const void* b)
{
    const auto* pa = static_cast<const tagDEF_ENTRY* const*>(a);
    const auto* pb = static_cast<const tagDEF_ENTRY* const*>(b);
    const tagDEF_ENTRY* ea = pa ? *pa : nullptr;
    const tagDEF_ENTRY* eb = pb ? *pb : nullptr;
    if (!ea || !eb)
        return (ea ? 0 : 1) - (eb ? 0 : 1);
    if (ea->ParentID != eb->ParentID)
        return ea->ParentID < eb->ParentID ? -1 : 1;
    const bool leafA = ea->LeafNode != 0, leafB = eb->LeafNode != 0;
    if (leafA != leafB)
        return leafA ? -1 : 1;
    const bool shownA = !isEmpty(ea->DisplayColumns), shownB = !isEmpty(eb->DisplayColumns);
    if (shownA != shownB)
        return shownA ? -1 : 1;
    // Equal names compare as 0 here without falling back to the ID.
    if (!isEmpty(ea->Name) && !isEmpty(eb->Name))
        return qv_StrICompare(ea->Name, eb->Name);
    return ea->ID == eb->ID ? 0 : (ea->ID < eb->ID ? -1 : 1);
}

// Depth-first preorder search. The tree's own root is checked first, and the first entry whose ID
// matches is returned.
tagDEF_ENTRY* qvwn_GetViewNode(tagDEF_ENTRY* tree, int32_t id)
{
    if (!tree)
        return nullptr;
    if (tree->ID == id)
        return tree;
    for (TreeItem* child = tree->firstChild; child; child = child->next) {
        if (tagDEF_ENTRY* found = qvwn_GetViewNode(asEntry(child), id))
            return found;
    }
    return nullptr;
}

// Only direct children are searched. A child matches when its name equals name and its ID, written
// as decimal text, equals idText, both compared case-insensitively. ID 42 matches "42" but not
// "042".
tagDEF_ENTRY* qvwn_SearchChild(tagDEF_ENTRY* entry, const char16_t* name, const char16_t* idText)
{
    if (!entry || !idText)
        return nullptr;
    for (TreeItem* item = entry->firstChild; item; item = item->next) {
        tagDEF_ENTRY* child = asEntry(item);
        const std::u16string id = platform::format16(u"%ld", long(child->ID));
        if (qv_StrICompare(child->Name, name) == 0 && qv_StrICompare(id.c_str(), idText) == 0)
            return child;
    }
    return nullptr;
}

tagDEF_ENTRY* qvwn_SearchChildNode(tagDEF_ENTRY* entry, const char16_t* name)
{
    if (!entry)
        return nullptr;
    for (TreeItem* item = entry->firstChild; item; item = item->next) {
        if (qv_StrICompare(asEntry(item)->Name, name) == 0)
            return asEntry(item);
    }
    return nullptr;
}

// Rows are taken as numbered from 1, so 0 or a negative row gives NULL. An entry of type ID 1 uses
// a copy of its Definition as the key. Any other entry joins the row's key cells with ","; for
// example, cells " x " and "y" give "x,y".
char16_t* qvwt_GetContainerKeyFromSnapShot(const tagDEF_ENTRY* entry, SnapShot* snapshot, int32_t row)
{
    if (!entry || !snapshot || row <= 0)
        return nullptr;
    if (GetEntryTypeID(entry) == 1)
        return isEmpty(entry->Definition) ? nullptr : qv_ConcatStr(entry->Definition, nullptr, 0);
    return viewkeys::joinKeyCells(entry, snapshot, row, u",");
}

char16_t* qvwn_GetContainerKey(const tagDEF_ENTRY* entry, SnapShot* snapshot, int32_t row)
{
    return qvwt_GetContainerKeyFromSnapShot(entry, snapshot, row);
}

namespace viewkeys {

BOOL verifyKind(const char16_t* kind, uint32_t flags)
{
    // Flags of 0, or any flags with bit 0x1000 set, accept every kind. For flags 0x6000, the kind
    // "document" passes through the case-insensitive test.
    if (flags == 0 || (flags & 0x1000))
        return 1;
    if ((flags & 0x2000) && qv_StrICompare(kind, u"Discussion") == 0)
        return 1;
    if ((flags & 0x4000) && qv_StrICompare(kind, u"Document") == 0)
        return 1;
    return 0;
}

char16_t* joinKeyCells(const tagDEF_ENTRY* entry, SnapShot* snapshot, int32_t row, const char16_t* separator)
{
    char16_t* names = GetNames_KeyColumns(entry);
    // The bracket-stripped list is a separate text, so the column names can be freed right away.
    char16_t* list = names ? Remove_QuotationsFromIdentifierList(names, u'[', u']') : nullptr;
    qv_Free(names);
    if (!list)
        return nullptr;
    std::u16string joined;
    bool any = false;
    char16_t word[256];
    for (const char16_t* at = list; at && *at;) {
        // Each word is copied into word with at most 255 characters, and the returned pointer is
        // where the next word starts. A null result ends the loop.
        const char16_t* next = qv_StrGetWord(at, word, 255, u",");
        if (!next)
            break;
        qv_StrRmLeadEndSpaces(word);
        // A column number of 0 means the snapshot has no such column, and that name is skipped.
        if (int32_t column = qv_SnapShotGetColNumber(snapshot, word)) {
            const char16_t* text = qv_SnapShotGetItem(snapshot, row, column);
            std::u16string cell = text ? text : u"";
            // The trim works in the string's own buffer, so the length is cut back to the new
            // terminator afterwards.
            qv_StrRmLeadEndSpaces(cell.data());
            cell.resize(size_t(qv_StrLen(cell.c_str())));
            // Empty cells are skipped before any separator is added, so cells "x", "", "y" give
            // "x,y" and not "x,,y".
            if (!cell.empty()) {
                if (any)
                    joined += separator;
                joined += cell;
                any = true;
            }
        }
        at = next;
    }
    qv_Free(list);
    // NULL, not an empty text, when no cell was taken.
    return any ? qv_ConcatStr(joined.c_str(), nullptr, 0) : nullptr;
}

}  // namespace viewkeys
