// Tree-view wrappers on a real QTreeWidget (offscreen): structure, navigation, texts asked of the
// owner on display, images, geometry, and the failure values for windows that are not trees.
#include "common/qvs_common.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::u16string textOf(HWND tree, HTREEITEM item)
{
    char16_t buf[256];
    if (!TreeViewGetNodeText(tree, item, buf, 256))
        return u"<none>";
    return buf;
}

QIcon solidIcon(Qt::GlobalColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = new QTreeWidget;
        tree->setHeaderHidden(true);
        tree->resize(320, 240);
    }
    // tree is a QPointer, so when a test has already destroyed the widget this deletes null, which
    // does nothing.
    void TearDown() override { delete tree.data(); }

    HTREEITEM add(HTREEITEM parent, const char16_t* text, HTREEITEM after = nullptr, LPARAM value = 0)
    {
        // Items added here get image 0 and state 0; tests that need other values call
        // TreeViewInsertNode directly.
        return TreeViewInsertNode(tree, parent, after, value, text, 0, 0);
    }

    // Texts of the parent's children (0: the top items) in order.
    std::vector<std::u16string> childTexts(HTREEITEM parent)
    {
        std::vector<std::u16string> texts;
        // A null parent is turned into TVI_ROOT so that the top-level items can be listed the same
        // way as children.
        HTREEITEM item = parent ? TreeViewGetFirstChild(tree, parent) : TreeViewGetFirstChild(tree, TVI_ROOT);
        for (; item; item = TreeViewGetNextSibling(tree, item))
            texts.push_back(textOf(tree, item));
        return texts;
    }

    // Held as a QPointer so that the destroy test can see the widget being deleted.
    QPointer<QTreeWidget> tree;
};

TEST(TreeViewLevelImage, FoldsLevelsIntoPairsOfImages)
{
    struct Case {
        int32_t level, n, base, unselected, selected;
    } cases[] = {
        {1, 3, 0, 0, 1}, {4, 3, 0, 0, 1}, {0, 3, 0, 0, 1},   {-5, 3, 0, 0, 1},
        {6, 3, 0, 4, 5}, {7, 3, 0, 0, 1}, {2, 12, 24, 26, 27}, {13, 12, 24, 24, 25},
        {5, 1, 0, 0, 1},
    };
    // Every case fits this rule: pair index (level − 1) mod n, counted from base, unselected
    // first. For level 6 with 3 pairs, (6 − 1) mod 3 = 2, giving 4 and 5. Levels below 1 fall on
    // the first pair.
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " n " + std::to_string(c.n));
        EXPECT_EQ(TreeViewLevelToImageIndex(c.level, 0, c.n, c.base), c.unselected);
        EXPECT_EQ(TreeViewLevelToImageIndex(c.level, 1, c.n, c.base), c.selected);
    }
}

TEST_F(TreeViewTest, WindowsThatAreNotTreesAndForeignItemsGiveFailureValues)
{
    HTREEITEM mine = add(nullptr, u"mine");
    QTreeWidget other;
    // An item of a second tree, with param 7, used to show that one tree does not act on another
    // tree's items.
    HTREEITEM foreign = TreeViewInsertNode(&other, nullptr, nullptr, 7, u"foreign", 0, 0);
    ASSERT_TRUE(mine && foreign);
    // A plain widget that is not a tree, passed where the calls expect one.
    QWidget plain;  // the program's window where a tree was expected

    // These outputs are captured by reference in the lambdas below and stay alive for the whole
    // loop.
    RECT rect{};
    char16_t buf[8];
    int32_t flags = -1;
    struct Case {
        const char* call;
        std::function<intptr_t(HWND, HTREEITEM)> run;
        intptr_t failure;
        // Calls marked false ignore the item argument, so only the call with the plain window is
        // checked for them.
        bool takesItem = true;  // else only a window that is not a tree fails
    };
    const std::vector<Case> cases = {
        {"InsertNode", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewInsertNode(w, i, nullptr, 1, u"x", 0, 0)); }, 0},
        {"InitRoot", [](HWND w, HTREEITEM) { return intptr_t(TreeViewInitRoot(w, 1, u"x", 0, 0)); }, 0, false},
        {"GetFirstChild", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetFirstChild(w, i)); }, 0},
        {"GetParent", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetParent(w, i)); }, 0},
        {"GetNextSibling", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetNextSibling(w, i)); }, 0},
        {"GetPrevSibling", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetPrevSibling(w, i)); }, 0},
        {"GetNodeParam", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetNodeParam(w, i)); }, 0},
        {"SetNodeParam", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewSetNodeParam(w, i, 5)); }, 1},
        {"SetNodeText", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewSetNodeText(w, i, u"y")); }, 1},
        {"SetNodeState", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewSetNodeState(w, i, 0x1000)); }, 1},
        {"GetNodeState", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetNodeState(w, i)); }, 0},
        {"GetNodeText", [&](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetNodeText(w, i, buf, 8)); }, 0},
        {"GetNodeImage", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetNodeImage(w, i)); }, -1},
        {"GetLevel", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetLevel(w, i)); }, 0},
        {"GetLevelParent", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetLevelParent(w, 1, 1, i)); }, 0},
        {"SelectNode", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewSelectNode(w, i, TVGN_CARET)); }, 0},
        {"DeleteNode", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewDeleteNode(w, i)); }, 0},
        {"DeleteChildNodes", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewDeleteChildNodes(w, i)); }, 0},
        {"CollapseNode", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewCollapseNode(w, i)); }, 0},
        {"ExpandNode", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewExpandNode(w, i)); }, 0},
        {"EnsureVisible", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewEnsureVisible(w, i)); }, 0},
        {"GetItemRect", [&](HWND w, HTREEITEM i) { return intptr_t(TreeViewGetItemRect(w, i, &rect, 0)); }, 0},
        {"FindText", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewFindText(w, i, u"foreign", 1, 0)); }, 0},
        {"SetBoldText", [](HWND w, HTREEITEM i) { return intptr_t(TreeViewSetBoldText(w, i, 1)); }, 0},
        {"SetImageList", [](HWND w, HTREEITEM) { return intptr_t(TreeViewSetImageList(w, nullptr, 0)); }, 0, false},
        {"GetCurrentNode", [](HWND w, HTREEITEM) { return intptr_t(TreeViewGetCurrentNode(w)); }, 0, false},
        {"GetItemFromPoint", [](HWND w, HTREEITEM) { return intptr_t(TreeViewGetItemFromPoint(w, 1, 1)); }, 0, false},
        {"HitTest", [&](HWND w, HTREEITEM) { return intptr_t(TreeViewHitTest(w, &flags)); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Every call on the plain window must give its failure value, even though it is handed the
        // foreign item.
        EXPECT_EQ(c.run(&plain, foreign), c.failure) << "a window that is not a tree";
        if (c.takesItem) {
            // The real tree with an item of another tree must fail in the same way.
            EXPECT_EQ(c.run(tree, foreign), c.failure) << "an item of another tree";
        }
    }
    // A NULL tree or item sends nothing and gives 0, the "refused" setters included.
    EXPECT_EQ(TreeViewSetNodeText(nullptr, mine, u"z"), 0);
    // The setter whose failure value above is 1 gives 0 here, for a null item.
    EXPECT_EQ(TreeViewSetNodeParam(tree, nullptr, 1), 0);
    EXPECT_EQ(TreeViewGetNodeImage(tree, nullptr), -1);
    // The hit test on the plain window in the loop set flags from -1 to 0.
    EXPECT_EQ(flags, 0);

    // Nothing of this tree or the other one changed, and the plain window survives destruction.
    EXPECT_EQ(textOf(tree, mine), u"mine");
    // The calls made with the foreign item left its text and param intact.
    EXPECT_EQ(textOf(&other, foreign), u"foreign");
    EXPECT_EQ(TreeViewGetNodeParam(&other, foreign), 7);
    TreeViewEmpty(&plain);
    TreeViewDestroy(&plain);
    // Emptying and destroying the plain window must leave the widget in place, since it was never
    // a tree.
    EXPECT_EQ(plain.isWidgetType(), true);
}

TEST_F(TreeViewTest, InsertionPlacesAndRootReplacesEverything)
{
    // The new root becomes the current item and keeps the param, image and state it was given.
    HTREEITEM root = TreeViewInitRoot(tree, 100, u"View", 3, 0x1000);
    ASSERT_TRUE(root);
    EXPECT_EQ(TreeViewGetCurrentNode(tree), root);
    EXPECT_EQ(TreeViewGetNodeParam(tree, root), 100);
    EXPECT_EQ(TreeViewGetNodeImage(tree, root), 3);
    EXPECT_EQ(TreeViewGetNodeState(tree, root), 0x1000u);

    HTREEITEM b = add(root, u"B");               // 0: last
    // Appending after a null reference and after TVI_LAST both put the item at the end.
    HTREEITEM d = add(root, u"D", TVI_LAST);
    add(root, u"A", TVI_FIRST);
    add(root, u"C", b);                          // after B
    // Inserting after the last child, D, appends E.
    add(root, u"E", d);                          // after the last one
    EXPECT_EQ(childTexts(root), (std::vector<std::u16string>{u"A", u"B", u"C", u"D", u"E"}));
    // An insert-after item that is not a child of the parent appends.
    HTREEITEM elsewhere = add(nullptr, u"elsewhere");
    // The reference is a top-level item, not a child of root, so F is appended.
    add(root, u"F", elsewhere);
    EXPECT_EQ(childTexts(root), (std::vector<std::u16string>{u"A", u"B", u"C", u"D", u"E", u"F"}));
    HTREEITEM g = add(root, u"G", TVI_ROOT);
    // TVI_ROOT as the reference also appends: G comes right after F, which the forward text search
    // from B finds.
    EXPECT_EQ(TreeViewGetNextSibling(tree, TreeViewFindText(tree, b, u"F", 1, 0)), g);

    // A long run of inserts, each after the one before, then one into the middle of the run.
    HTREEITEM run = add(nullptr, u"run");
    HTREEITEM prev = nullptr;
    std::vector<std::u16string> expected;
    // Chains 500 inserts, each after the item added just before, so every insert lands behind the
    // previous one.
    for (int i = 0; i < 500; ++i) {
        // Text is the digit i % 10 and the letter i / 10 % 26; for i = 123 that gives "r3m". Texts
        // repeat after 260 items, which is harmless because the whole list is compared in order.
        std::u16string text = u"r" + std::u16string(1, char16_t(u'0' + i % 10)) + char16_t(u'a' + i / 10 % 26);
        prev = add(run, text.c_str(), prev);
        expected.push_back(text);
    }
    HTREEITEM tenth = TreeViewGetFirstChild(tree, run);
    // Ten steps from the first child reach the child at index 10, so the new item is expected at
    // index 11.
    for (int i = 0; i < 10; ++i)
        tenth = TreeViewGetNextSibling(tree, tenth);
    add(run, u"middle", tenth);
    expected.insert(expected.begin() + 11, u"middle");
    EXPECT_EQ(childTexts(run), expected);

    // A negative image becomes the callback image; the state keeps only its state-image bits.
    HTREEITEM neg = TreeViewInsertNode(tree, root, nullptr, 0, u"neg", -7, 0xFFFF);
    // -7 comes back as I_IMAGECALLBACK.
    EXPECT_EQ(TreeViewGetNodeImage(tree, neg), I_IMAGECALLBACK);
    EXPECT_EQ(TreeViewGetNodeState(tree, neg), 0xF000u);

    // A new root empties the tree.
    HTREEITEM again = TreeViewInitRoot(tree, 1, u"again", 0, 0);
    // One top-level item remains: every earlier item, including "run" and its 500 children, is
    // gone.
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(TreeViewGetCurrentNode(tree), again);
    // The new root starts without children.
    EXPECT_EQ(TreeViewGetFirstChild(tree, again), nullptr);
}

TEST_F(TreeViewTest, NavigationLevelsAndLevelParents)
{
    HTREEITEM top = add(nullptr, u"top");
    HTREEITEM mid = add(top, u"mid");
    HTREEITEM leaf = add(mid, u"leaf");
    HTREEITEM leaf2 = add(mid, u"leaf2");

    EXPECT_EQ(TreeViewGetParent(tree, top), nullptr);
    EXPECT_EQ(TreeViewGetParent(tree, leaf), mid);
    EXPECT_EQ(TreeViewGetNextSibling(tree, leaf), leaf2);
    EXPECT_EQ(TreeViewGetNextSibling(tree, leaf2), nullptr);
    EXPECT_EQ(TreeViewGetPrevSibling(tree, leaf2), leaf);
    EXPECT_EQ(TreeViewGetPrevSibling(tree, leaf), nullptr);

    EXPECT_EQ(TreeViewGetLevel(tree, top), 1);
    EXPECT_EQ(TreeViewGetLevel(tree, leaf), 3);
    struct Case {
        int32_t wanted, itemLevel;
        HTREEITEM expected;
    } cases[] = {
        {1, 3, top}, {2, 3, mid}, {3, 3, leaf}, {4, 3, nullptr}, {0, 3, nullptr}, {1, 0, nullptr},
        {1, 5, nullptr},  // a level deeper than the tree runs out of parents
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted) + " of " + std::to_string(c.itemLevel));
        EXPECT_EQ(TreeViewGetLevelParent(tree, c.wanted, c.itemLevel, leaf), c.expected);
    }
}

TEST_F(TreeViewTest, FindTextSearchesSiblingsBothWaysAndChildren)
{
    HTREEITEM parent = add(nullptr, u"Books");
    HTREEITEM genesis = add(parent, u"Genesis");
    HTREEITEM exodus = add(parent, u"Exodus");
    HTREEITEM leviticus = add(parent, u"Leviticus");
    HTREEITEM chapter = add(genesis, u"Chapter 1");

    struct Case {
        const char* label;
        HTREEITEM from;
        const char16_t* text;
        int32_t direction;
        HTREEITEM expected;
    } cases[] = {
        {"next, case-insensitive", genesis, u"LEVITICUS", 1, leviticus},
        {"next finds the item itself", exodus, u"exodus", 1, exodus},
        {"next does not look back", exodus, u"Genesis", 1, nullptr},
        {"previous", leviticus, u"genesis", 2, genesis},
        {"previous does not look ahead", exodus, u"Leviticus", 2, nullptr},
        {"children", parent, u"exodus", 4, exodus},
        {"children are not the item", parent, u"Books", 4, nullptr},
        {"no children", exodus, u"anything", 4, nullptr},
        {"grandchildren are not searched", parent, u"Chapter 1", 4, nullptr},
        {"unknown direction", genesis, u"Genesis", 3, nullptr},
        {"empty text", genesis, u"", 1, nullptr},
        {"NULL text", genesis, nullptr, 1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeViewFindText(tree, c.from, c.text, c.direction, 0), c.expected) << c.label;
    // A search for "chapter 1" from genesis finds its child, the same text that was not found from
    // the grandparent.
    EXPECT_EQ(TreeViewFindText(tree, genesis, u"chapter 1", 4, 0), chapter);
}

// The owner's answers to display requests, counted.
struct Owner {
    std::u16string label = u"first";
    int32_t image = 1;
    int32_t selectedImage = 2;
    int textRequests = 0;
    int imageRequests = 0;

    // Answers display requests the way a tree's owner would, counting how often each kind is
    // asked.
    static void answer(HWND, TreeViewDispInfo* info, void* context)
    {
        auto* owner = static_cast<Owner*>(context);
        if (info->mask & TVIF_TEXT) {
            ++owner->textRequests;
            // Only an item with param 42 gets a text; any other gets null.
            info->text = info->param == 42 ? owner->label.c_str() : nullptr;
        }
        if (info->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
            ++owner->imageRequests;
            // Fills both images at once, so the tree can pick by selection state.
            info->image = owner->image;
            info->selectedImage = owner->selectedImage;
        }
    }
};

TEST_F(TreeViewTest, CallbackTextAndImageAreAskedWhenShown)
{
    Owner owner;
    qvs_image_list images{{solidIcon(Qt::red), solidIcon(Qt::green), solidIcon(Qt::blue), solidIcon(Qt::yellow)},
                          QSize(16, 16)};
    // Returns the previous list, of which there was none.
    EXPECT_EQ(TreeViewSetImageList(tree, &images, TVSIL_NORMAL), nullptr);

    // Both text and image of this item are left to the owner: the text through LPSTR_TEXTCALLBACK
    // and the image through -1.
    HTREEITEM item = TreeViewInsertNode(tree, nullptr, nullptr, 42, LPSTR_TEXTCALLBACK, -1, 0);
    HTREEITEM fixed = TreeViewInsertNode(tree, nullptr, nullptr, 43, u"fixed", 3, 0);
    ASSERT_TRUE(item && fixed);

    // Without an owner a callback item shows nothing.
    EXPECT_EQ(textOf(tree, item), u"");

    TreeViewSetDispInfoProc(tree, &Owner::answer, &owner);
    const QModelIndex index = tree->model()->index(0, 0);
    EXPECT_EQ(tree->model()->data(index, Qt::DisplayRole).toString(), "first");
    EXPECT_EQ(textOf(tree, item), u"first");
    owner.label = u"second";
    // The model asks again on each read, so the changed label shows with no other update.
    EXPECT_EQ(tree->model()->data(index, Qt::DisplayRole).toString(), "second") << "asked again each time";
    EXPECT_GT(owner.textRequests, 0);

    auto shownIcon = [&](int row) {
        return tree->model()->data(tree->model()->index(row, 0), Qt::DecorationRole).value<QIcon>().cacheKey();
    };
    // While the item is not selected, the owner's image 1 is shown.
    EXPECT_EQ(shownIcon(0), images.icons[1].cacheKey());
    TreeViewSelectNode(tree, item, TVGN_CARET);
    EXPECT_EQ(shownIcon(0), images.icons[2].cacheKey()) << "the selected image while selected";
    EXPECT_GT(owner.imageRequests, 0);

    // A fixed text and image are not asked for.
    const int asked = owner.textRequests + owner.imageRequests;
    EXPECT_EQ(textOf(tree, fixed), u"fixed");
    EXPECT_EQ(shownIcon(1), images.icons[3].cacheKey());
    // Reading the fixed item's text and icon made no new requests of the owner.
    EXPECT_EQ(owner.textRequests + owner.imageRequests, asked);

    // Painting asks too.
    tree->show();
    // Showing the tree and processing events lays it out before the repaint is timed.
    QApplication::processEvents();
    const int beforePaint = owner.textRequests;
    tree->viewport()->repaint();
    EXPECT_GT(owner.textRequests, beforePaint);

    // A text set later may turn into a callback and back.
    EXPECT_EQ(TreeViewSetNodeText(tree, fixed, LPSTR_TEXTCALLBACK), 0);
    // Param 42 makes the owner answer for this item, which is why it now reads the label "second".
    TreeViewSetNodeParam(tree, fixed, 42);
    EXPECT_EQ(textOf(tree, fixed), u"second");
    EXPECT_EQ(TreeViewSetNodeText(tree, fixed, u"plain again"), 0);
    EXPECT_EQ(textOf(tree, fixed), u"plain again");
    // Clearing the owner before the test ends keeps the tree, which lives until TearDown, from
    // calling into the local Owner after it is gone.
    TreeViewSetDispInfoProc(tree, nullptr, nullptr);
}

TEST_F(TreeViewTest, ImageListsByKind)
{
    qvs_image_list normal{{solidIcon(Qt::red)}, QSize(32, 32)};
    qvs_image_list stateList{{solidIcon(Qt::black)}, QSize()};
    EXPECT_EQ(TreeViewSetImageList(tree, &normal, TVSIL_NORMAL), nullptr);
    // Setting a normal list takes on the list's icon size.
    EXPECT_EQ(tree->iconSize(), QSize(32, 32));
    EXPECT_EQ(TreeViewSetImageList(tree, &stateList, TVSIL_STATE), nullptr);
    EXPECT_EQ(TreeViewSetImageList(tree, &stateList, 1), nullptr) << "kind 1 is no kind";
    // Setting again returns the list that was replaced, which shows that kind 1 left the normal
    // list as it was.
    EXPECT_EQ(TreeViewSetImageList(tree, &normal, TVSIL_NORMAL), &normal) << "kind 1 changed nothing";
    EXPECT_EQ(TreeViewSetImageList(tree, &stateList, TVSIL_STATE), &stateList);

    HTREEITEM item = add(nullptr, u"x");
    const QModelIndex index = tree->model()->index(0, 0);
    EXPECT_FALSE(tree->model()->data(index, Qt::DecorationRole).value<QIcon>().isNull());
    TreeViewRemoveImageList(tree, TVSIL_NORMAL);
    // Removing the normal list takes the item's icon away.
    EXPECT_TRUE(tree->model()->data(index, Qt::DecorationRole).value<QIcon>().isNull());
    // With no normal list left there was nothing to replace.
    EXPECT_EQ(TreeViewSetImageList(tree, nullptr, TVSIL_NORMAL), nullptr);
    // The item's image index is still the 0 it was added with.
    EXPECT_EQ(TreeViewGetNodeImage(tree, item), 0);
}

TEST_F(TreeViewTest, ExpandCollapseDeleteAndSelect)
{
    HTREEITEM top = add(nullptr, u"top");
    HTREEITEM child = add(top, u"child");
    HTREEITEM grandchild = add(child, u"grandchild");
    HTREEITEM lone = add(nullptr, u"lone");

    // Null means the selected item, and nothing is selected yet.
    EXPECT_EQ(TreeViewExpandNode(tree, nullptr), nullptr) << "nothing given, nothing selected";
    EXPECT_EQ(TreeViewExpandNode(tree, lone), lone);
    // The call still returns the item, though it has no children to expand.
    EXPECT_FALSE(lone->isExpanded()) << "an item without children is not expanded";
    EXPECT_EQ(TreeViewExpandNode(tree, top), top);
    EXPECT_TRUE(top->isExpanded());
    TreeViewSelectNode(tree, child, TVGN_CARET);
    EXPECT_EQ(TreeViewExpandNode(tree, nullptr), child) << "0 expands the selected item";
    EXPECT_TRUE(child->isExpanded());
    EXPECT_EQ(TreeViewCollapseNode(tree, top), top);
    EXPECT_FALSE(top->isExpanded());

    EXPECT_EQ(TreeViewSelectNode(tree, lone, TVGN_DROPHILITE), 1);
    EXPECT_EQ(TreeViewSelectNode(tree, lone, TVGN_FIRSTVISIBLE), 1);
    // The drop-highlight and first-visible requests give 1, while an unrecognised code such as
    // 0x77 gives 0.
    EXPECT_EQ(TreeViewSelectNode(tree, lone, 0x77), 0);
    // Selecting null clears the selection and reports success.
    EXPECT_EQ(TreeViewSelectNode(tree, nullptr, TVGN_CARET), 1);
    EXPECT_EQ(TreeViewGetCurrentNode(tree), nullptr);

    // Selecting an item hidden in a collapsed subtree opens the way to it.
    EXPECT_EQ(TreeViewSelectNode(tree, grandchild, TVGN_CARET), 1);
    EXPECT_EQ(TreeViewGetCurrentNode(tree), grandchild);
    // The collapsed top was expanded again to reach its grandchild.
    EXPECT_TRUE(top->isExpanded());

    EXPECT_EQ(TreeViewDeleteChildNodes(tree, top), 1);
    EXPECT_EQ(TreeViewGetFirstChild(tree, top), nullptr);
    // Deleting all children of top also leaves it collapsed.
    EXPECT_FALSE(top->isExpanded());
    EXPECT_EQ(TreeViewDeleteNode(tree, lone), 1);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    // A handle kept after its item went is refused, not followed.
    EXPECT_EQ(TreeViewDeleteNode(tree, lone), 0);
    // grandchild went with top's children, so its handle is refused too and reads param 0.
    EXPECT_EQ(TreeViewGetNodeParam(tree, grandchild), 0);
    // child was deleted as well, so inserting under it gives null.
    EXPECT_EQ(TreeViewInsertNode(tree, child, nullptr, 0, u"orphan", 0, 0), nullptr);
    EXPECT_EQ(TreeViewSetBoldText(tree, top, 1), 1);
    TreeViewSetNodeState(tree, top, 0x2000);
    EXPECT_EQ(TreeViewSetBoldText(tree, top, 0), 0);
    // Turning bold off gives 0 and leaves the 0x2000 state as set just before.
    EXPECT_EQ(TreeViewGetNodeState(tree, top), 0x2000u) << "bold 0 writes the state back unchanged";
    TreeViewEmpty(tree);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    TreeViewEmpty(tree);  // an empty tree stays empty
}

TEST_F(TreeViewTest, GeometryFindsTheRowRightOfItsText)
{
    // A column narrower than the pane: the space right of it holds no cell.
    tree->header()->setStretchLastSection(false);
    // With the last section not stretched, column 0 ends at 90 while the viewport is wider.
    tree->setColumnWidth(0, 90);
    tree->show();
    QApplication::processEvents();

    HTREEITEM top = add(nullptr, u"Old");
    HTREEITEM genesis = add(top, u"Gen");
    HTREEITEM exodus = add(top, u"Exo");
    HTREEITEM hidden = add(exodus, u"hidden");
    TreeViewExpandNode(tree, top);
    // Expanding top and processing events gives the child rows their geometry before they are
    // measured.
    QApplication::processEvents();

    RECT row{}, text{};
    // A last argument of 0 asks for the whole row and 1 for the text alone.
    ASSERT_EQ(TreeViewGetItemRect(tree, genesis, &row, 0), 1);
    ASSERT_EQ(TreeViewGetItemRect(tree, genesis, &text, 1), 1);
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.right, tree->viewport()->width()) << "the whole row spans the pane";
    EXPECT_GT(text.left, row.left) << "the text is indented";
    // The text ends inside the 90-wide column.
    EXPECT_LT(text.right, 90);
    EXPECT_EQ(text.top, row.top);
    EXPECT_EQ(TreeViewGetItemRect(tree, hidden, &row, 0), 0) << "under a collapsed parent";

    RECT exodusRow{};
    TreeViewGetItemRect(tree, exodus, &exodusRow, 0);
    const int y = (exodusRow.top + exodusRow.bottom) / 2;
    const int rightOfText = 200;
    EXPECT_EQ(tree->itemAt(QPoint(rightOfText, y)), nullptr) << "no cell there";
    // At x = 200, right of the 90-wide column, Qt finds no cell, yet the wrapper still returns the
    // row at that height.
    EXPECT_EQ(TreeViewGetItemFromPoint(tree, rightOfText, y), exodus);
    EXPECT_EQ(TreeViewGetItemFromPoint(tree, 5, y), exodus);
    // 40 pixels below the last visible row lies no item.
    EXPECT_EQ(TreeViewGetItemFromPoint(tree, 5, exodusRow.bottom + 40), nullptr) << "below the last row";

    struct Case {
        const char* label;
        QPoint at;  // viewport point
        HTREEITEM item;
        int32_t flags;
    } cases[] = {
        {"on the label", QPoint((text.left + text.right) / 2, (text.top + text.bottom) / 2), genesis, TVHT_ONITEMLABEL},
        {"right of the column", QPoint(rightOfText, y), exodus, TVHT_NOWHERE},
        {"below every row", QPoint(5, exodusRow.bottom + 40), nullptr, TVHT_NOWHERE},
        {"left of the pane", QPoint(-20, y), nullptr, TVHT_TOLEFT},
        {"above the pane", QPoint(5, -30), nullptr, TVHT_ABOVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The hit test reads the cursor position, so the cursor is moved to each point first.
        QCursor::setPos(tree->viewport()->mapToGlobal(c.at));
        if (QCursor::pos() != tree->viewport()->mapToGlobal(c.at))
            SKIP_FOR_MISSING_PART("this platform does not move the cursor");
        int32_t flags = -1;
        EXPECT_EQ(TreeViewHitTest(tree, &flags), c.item);
        EXPECT_EQ(flags, c.flags);
    }
    // Making the hidden item visible expands exodus; 0 is what the call returns here.
    EXPECT_EQ(TreeViewEnsureVisible(tree, hidden), 0) << "its parent had to be expanded";
    EXPECT_TRUE(exodus->isExpanded());
}

TEST_F(TreeViewTest, DestroyDeletesTheTree)
{
    qvs_image_list images{{solidIcon(Qt::red)}, QSize()};
    TreeViewSetImageList(tree, &images, TVSIL_NORMAL);
    add(nullptr, u"x");
    // Destroy deletes the widget itself, which the QPointer then shows as null.
    TreeViewDestroy(tree);
    EXPECT_TRUE(tree.isNull());
    // The image list set on the tree is left intact, still holding its one icon.
    EXPECT_EQ(images.icons.size(), 1) << "the list belongs to its maker";
}

}  // namespace
