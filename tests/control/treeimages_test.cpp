// The tree pane's images: level images of the built-in book tree, the caption image, the large
// and small lists with their state marks, and the images of entries that name an icon file.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/reader/cqvsbrowserapp.h"
#include "platform/qtstring.h"
#include "tests/support/sandbox.h"
#include "vdf/qvs_vdf.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

void ensureOdbcStarted()
{
    // Restarts the ODBC library only when it has no environment handle. Both SetUp and TearDown
    // call this, so every test starts with it running.
    if (!qv_SQLGetHENV()) {
        qv_SQLLibStop();
        qv_SQLLibStart();
    }
}

QImage imageOf(const QIcon& icon, QSize size)
{
    // Renders at the requested size and converts to ARGB32, so that images compared with == have
    // one pixel format.
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The image an item shows now, as the tree asks for it when painting.
QImage shownImage(QTreeWidget* tree, HTREEITEM item)
{
    // Reads column 0's DecorationRole icon at the tree's current icon size, so the result follows
    // large/small switching.
    return imageOf(item->data(0, Qt::DecorationRole).value<QIcon>(), tree->iconSize());
}

QImage listImage(const qvs_image_list& list, int index)
{
    // An out-of-range index gives a null image; a comparison then fails instead of QList::at
    // asserting.
    if (index < 0 || index >= list.icons.size())
        return QImage();
    return imageOf(list.icons.at(index), list.imageSize);
}

struct EntryTree {
    tagDEF_ENTRY* root = nullptr;
    // Releases the entries from root when the test returns, including when an ASSERT returns
    // early.
    ~EntryTree() { DEF_ReleaseEntries(root); }
};

tagDEF_ENTRY* newEntry(const char16_t* name, const QString& icon)
{
    // Each entry is a static label node; Icon is set only for a non-empty path, so an empty
    // QString gives an entry without an icon.
    tagDEF_ENTRY* e = DEF_NewEntry();
    e->Type = NODETYPE_LABELNODE;
    e->FillMethod = METHOD_STATIC;
    CViewDefinition::SetEntryPropString(e->Name, name);
    if (!icon.isEmpty())
        CViewDefinition::SetEntryPropString(e->Icon, platform::toU16(icon).c_str());
    return e;
}

void writeIcon(const fs::path& path, Qt::GlobalColor colour)
{
    // Writes a solid 32×32 PNG in one colour, so that a pixel read from any size the list scales
    // it to identifies the file. The ASSERT inside this void helper only returns from the helper.
    fs::create_directories(path.parent_path());
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    ASSERT_TRUE(pixmap.save(QString::fromStdString(path.string()), "PNG"));
}

class TreeImagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The database is made once for the whole suite. The function-local static keeps the same
        // directory if the suite is set up again.
        static const fs::path bibleDir = testsupport::makeTempDir("tibible");
        testsupport::sqliteExec(bibleDir / "zem.db", "CREATE TABLE IF NOT EXISTS Bible (ID INTEGER);");
        bibleDb = bibleDir / "zem.db";
    }
    void SetUp() override
    {
        ensureOdbcStarted();
        // Each test gets its own temporary directory, and the view file is pointed there before
        // the book tree is extracted.
        dir = testsupport::makeTempDir("treeimages");
        theApp.m_strZemViewFile = QString::fromStdString((dir / "zem.vdf").string());
        theApp.ExtractBookTree();
        top.resize(800, 600);
        // The control is created on an 800×600 top widget, so the pane rectangles used later have
        // a known size.
        ASSERT_TRUE(ctrl.Create(&top, 610));
        ctrl.setGeometry(0, 0, 800, 600);
        ws = ctrl.Workspace();
        ASSERT_NE(ws, nullptr);
        ASSERT_NE(ctrl.TreeCtrl(), nullptr);
    }
    void TearDown() override
    {
        ctrl.DestroyWindow();
        ensureOdbcStarted();
    }

    // inline static lets the suite setup fill a member that every test reads.
    static inline fs::path bibleDb;
    fs::path dir;
    QWidget top;
    CQuorvaneCtrl ctrl;
    CBrowserWorkspace* ws = nullptr;
};

TEST_F(TreeImagesTest, BookTreeItemsAndCaptionShowTheImagesOfTheirLevels)
{
    // The DSN points at the suite's database, which holds a Bible table, so that the default view
    // can open.
    testsupport::registerSqliteDsn("ZEM Access Bible", bibleDb);
    ws->OpenDefaultView();
    ASSERT_TRUE(ws->HasOpenView());
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM root = ctrl.ViewRootItem();
    ASSERT_NE(root, nullptr);
    HTREEITEM ot = tree->GetFirstChild(root);
    ASSERT_NE(ot, nullptr);
    HTREEITEM nt = tree->GetNextSiblingNode(ot);
    HTREEITEM genesis = tree->GetFirstChild(ot);
    HTREEITEM matthew = tree->GetFirstChild(nt);
    ASSERT_NE(genesis, nullptr);
    ASSERT_NE(matthew, nullptr);

    // The book tree names no icons: the level images start the lists.
    const int base = ws->GetImageBase();
    // No entry icons come before the level images, so the base is 0. The 24 images make twelve
    // plain/selected pairs.
    EXPECT_EQ(base, 0);
    const qvs_image_list& images = ctrl.TreeNormalImages();
    ASSERT_EQ(images.icons.size(), 24);

    // A level number stands for a place in the tree's shape: the root 1, the testaments 2 and 3,
    // the books of either testament 4, 5, ...; two images per level, plain then selected.
    HTREEITEM exodus = tree->GetNextSiblingNode(genesis);
    ASSERT_NE(exodus, nullptr);
    tree->setCurrentItem(root);
    ASSERT_TRUE(root->isSelected());
    struct Case {
        const char* what;
        HTREEITEM item;
        int level;
        bool selected;
    } cases[] = {
        {"root, selected", root, 1, true},
        {"Old Testament", ot, 2, false},
        {"New Testament", nt, 3, false},
        {"Genesis", genesis, 4, false},
        {"Exodus", exodus, 5, false},
        {"Matthew", matthew, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qvw_GetLevel(&ws->m_Workspace[0], tree->GetNodeParam(c.item)), c.level);
        const QImage shown = shownImage(tree, c.item);
        ASSERT_FALSE(shown.isNull());
        // Index = base + 2·(level−1) + selected. For example, Exodus at level 5 unselected gives
        // 0+8+0 = 8, and the selected root at level 1 gives 0+0+1 = 1.
        EXPECT_EQ(shown, listImage(images, base + 2 * (c.level - 1) + (c.selected ? 1 : 0)));
    }
    EXPECT_NE(shownImage(tree, ot), shownImage(tree, nt)) << "levels look apart";
    // Indexes 6 and 7 are level 4's plain and selected images, the pair used by Genesis and
    // Matthew.
    EXPECT_NE(listImage(images, base + 6), listImage(images, base + 7)) << "selection shows";

    // Selecting a book shows its plain level image in the caption and its selected one in the tree.
    tree->setCurrentItem(genesis);
    // Genesis is at level 4, so the caption gets the plain image 2·3 = 6 while the tree shows 7;
    // the root, no longer selected, drops to 0.
    EXPECT_EQ(ctrl.m_imlTreeLarge.GetCurrent(), base + 6);
    EXPECT_EQ(shownImage(tree, genesis), listImage(images, base + 7));
    EXPECT_EQ(shownImage(tree, root), listImage(images, base + 0));
    tree->setCurrentItem(nt);
    // The New Testament is at level 3, so the caption image becomes 2·2 = 4.
    EXPECT_EQ(ctrl.m_imlTreeLarge.GetCurrent(), base + 4);

    // A captioned tree's image area shows the current image (the layout refills the tree and
    // selects the root again).
    ctrl.LayoutPanes(0x1203 | PaneStyleStacked);
    ASSERT_EQ(ctrl.m_imlTreeLarge.GetCurrent(), base + 0);
    RECT area;
    ASSERT_TRUE(ctrl.GetTreeImageRect(RECT{0, 0, ctrl.width(), ctrl.height()}, area, TRUE));
    // The sample point is 16 pixels into the image area, or its centre if the area is smaller. The
    // same offset is then read from the list image.
    const QPoint middle(area.left + std::min(16, (area.right - area.left) / 2),
                        area.top + std::min(16, (area.bottom - area.top) / 2));
    const QImage drawn = ctrl.grab().toImage();
    ASSERT_TRUE(ctrl.m_imlTreeLarge.GetHandle());
    const QImage expected = ctrl.m_imlTreeLarge.GetHandle()->images.at(base + 0).toImage();
    const QColor want = expected.pixelColor(middle - QPoint(area.left, area.top));
    // An opaque pixel is drawn as it is whatever lies behind it, so its RGB can be compared
    // directly.
    ASSERT_EQ(want.alpha(), 255) << "the middle of a level image is opaque";
    // grab() returns device pixels, so the point is scaled by the device pixel ratio on high-DPI
    // screens.
    EXPECT_EQ(drawn.pixelColor(middle * drawn.devicePixelRatio()).rgb(), want.rgb());

    ws->CloseView(TRUE);
}

TEST_F(TreeImagesTest, LargeIconsSwitchListsSizesAndStateMarks)
{
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    struct Case {
        BOOL large;
        int size;
    } cases[] = {{TRUE, 32}, {FALSE, 16}, {TRUE, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(ctrl.SetLargeIcons(c.large));
        EXPECT_EQ(ctrl.IsLargeIcons(), c.large);
        EXPECT_EQ(tree->iconSize(), QSize(c.size, c.size));
        EXPECT_EQ(ctrl.TreeNormalImages().imageSize, QSize(c.size, c.size));
        ASSERT_EQ(ctrl.TreeNormalImages().icons.size(), 24);
        EXPECT_EQ(listImage(ctrl.TreeNormalImages(), 0).size(), QSize(c.size, c.size));
        // State marks as high as the items (a fitted list when no stock list matches).
        const int h = ctrl.MeasureTreeItemHeight();
        ASSERT_EQ(ctrl.TreeStateImages().icons.size(), 4);
        const int stateHeight = ctrl.TreeStateImages().imageSize.height();
        // The height is checked only where the outcome is fixed: small icons with items between 16
        // and 32 pixels get a fitted list of exactly h, and large icons with items up to 32 get
        // 32. Other heights are left unchecked.
        if (!c.large && h > 16 && h < 32) {
            EXPECT_EQ(stateHeight, h);
        } else if (c.large && h <= 32) {
            EXPECT_EQ(stateHeight, 32);
        }
        EXPECT_EQ(ctrl.TreeStateImages().imageSize.width(), 4);
    }
    ASSERT_TRUE(ctrl.SetLargeIcons(FALSE));
    // After the last switch back to small icons, the indentation is 17.
    EXPECT_EQ(tree->indentation(), 17);
}

TEST_F(TreeImagesTest, FittedStateMarksAreBuiltOncePerItemHeight)
{
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    QFont big = tree->font();
    // A 40-pixel font makes items taller than 32, so no stock list matches and the fitted list in
    // m_imlStateCustom is used.
    big.setPixelSize(40);
    tree->setFont(big);
    ASSERT_TRUE(ctrl.SetLargeIcons(FALSE));
    EXPECT_EQ(tree->indentation(), 17);
    const int h = ctrl.MeasureTreeItemHeight();
    ASSERT_GT(h, 32) << "a 40-pixel font makes high items";
    EXPECT_EQ(ctrl.TreeStateImages().imageSize, QSize(4, h));
    EXPECT_EQ(ctrl.m_imlStateCustom.Height(), h);
    const ImageListHandle fitted = ctrl.m_imlStateCustom.GetHandle();
    ASSERT_TRUE(fitted);

    ASSERT_TRUE(ctrl.SetLargeIcons(TRUE));
    // The item height has not changed, so the large switch reuses the fitted list instead of
    // building a new one: the handle is the same.
    EXPECT_EQ(ctrl.m_imlStateCustom.GetHandle(), fitted) << "same height: the list is kept";
    EXPECT_EQ(ctrl.TreeStateImages().imageSize, QSize(4, ctrl.MeasureTreeItemHeight()));

    // The marks sit centred: image 1's mark covers the middle row, not the first.
    const QImage mark = listImage(ctrl.TreeStateImages(), 1);
    ASSERT_FALSE(mark.isNull());
    // The mark is centred: column 1 is transparent at the top row and drawn at the middle row.
    EXPECT_EQ(qAlpha(mark.pixel(1, 0)), 0);
    EXPECT_GT(qAlpha(mark.pixel(1, mark.height() / 2)), 0);
}

TEST_F(TreeImagesTest, EntryIconsComeFirstAndAMissingFileFallsBackToTheLevelImage)
{
    const fs::path programDir = dir / "program";
    writeIcon(dir / "own.png", Qt::blue);
    writeIcon(programDir / "Icons" / "moved.png", Qt::green);
    const QString savedProgramFolder = theApp.m_strProgramFolder;
    // The trailing slash is appended to the folder, so "Icons/moved.png" can be joined to it
    // directly.
    theApp.m_strProgramFolder = QString::fromStdString(programDir.string()) + "/";

    EntryTree entries;
    entries.root = newEntry(u"Root", QString::fromStdString((dir / "own.png").string()));
    tagDEF_ENTRY* missing = newEntry(u"Missing", QString::fromStdString((dir / "gone.png").string()));
    // A path from another machine: found again under the program folder's Icons.
    tagDEF_ENTRY* moved = newEntry(u"Moved", QStringLiteral("D:\\Old\\Icons\\moved.png"));
    tagDEF_ENTRY* plain = newEntry(u"Plain", QString());
    // The preset 7 must become -1, because Plain names no icon.
    plain->Reserved1 = 7;  // an index from an earlier view is cleared
    qv_AddTreeItem(entries.root, nullptr, missing, 0);
    qv_AddTreeItem(entries.root, nullptr, moved, 0);
    qv_AddTreeItem(moved, nullptr, plain, 0);

    ASSERT_TRUE(ctrl.CreateNodeImageLists(24));
    ws->AssignEntryImages(entries.root);
    // Icons are numbered in tree order among the entries whose files load: Root gets 0 and Moved
    // gets 1. Missing, with no file, and Plain, with no icon, get -1. Both size lists then hold
    // the same two images.
    EXPECT_EQ(entries.root->Reserved1, 0);
    EXPECT_EQ(missing->Reserved1, -1);
    EXPECT_EQ(moved->Reserved1, 1);
    EXPECT_EQ(plain->Reserved1, -1);
    EXPECT_EQ(ctrl.m_imlTreeLarge.GetCount(), 2);
    EXPECT_EQ(ctrl.m_imlTreeSmall.GetCount(), 2);

    // Behind the entry icons the level images follow, so the base moves past them.
    const int base = ctrl.LoadNodeImages();
    // LoadNodeImages appends the level images after the two entry icons and returns 2, the base
    // that level indexes are offset by.
    EXPECT_EQ(base, 2);
    ASSERT_TRUE(ctrl.SetLargeIcons(FALSE));
    const QImage own = listImage(ctrl.TreeNormalImages(), 0);
    ASSERT_FALSE(own.isNull());
    // Pixel (8,8) lies inside the 16-pixel small image and shows the file's fill colour: blue for
    // Root's own file, green for the relocated one.
    EXPECT_EQ(QColor(own.pixel(8, 8)), QColor(Qt::blue));
    EXPECT_EQ(QColor(listImage(ctrl.TreeNormalImages(), 1).pixel(8, 8)), QColor(Qt::green));

    ASSERT_TRUE(ctrl.SetLargeIcons(TRUE));
    ctrl.SetCaptionIcon(1);
    EXPECT_EQ(ctrl.m_imlTreeLarge.GetCurrent(), 1);
    ctrl.SetCaptionIcon(99);
    // Index 99 lies past the list's end, so the caption keeps image 1 from the call before.
    EXPECT_EQ(ctrl.m_imlTreeLarge.GetCurrent(), 1) << "an index past the list is refused";
    theApp.m_strProgramFolder = savedProgramFolder;
}

}  // namespace
