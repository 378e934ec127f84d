// Renders the control with the tree and the tab window with the table pane, captions on, into a
// PNG in the build folder for people to look at.
#include "app/control/cquorvanectrl.h"

#include "app/control/syscolors.h"

#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The control is created in a 900 by 560 parent, laid out with style 0x2683 and given captions and
// tree items before it is shown and grabbed.
TEST(ControlScreenshot, BothPanesWithCaptions)
{
    QWidget top;
    top.resize(900, 560);
    CQuorvaneCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(&top, 610));
    ctrl.setGeometry(0, 0, 900, 560);
    ctrl.LayoutPanes(0x2683);
    ctrl.SetTreeCaption(QStringLiteral("Holy Bible"));
    ctrl.SetTreeCaption2(QStringLiteral("Zemora"));
    ctrl.SetTablePaneCaption(QStringLiteral("Genesis 1"));

    // Items made with a parent item become its children; expandAll opens every level so the books
    // appear in the picture.
    auto* tree = static_cast<QTreeWidget*>(ctrl.TreeWindow());
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Holy Bible")});
    auto* oldTestament = new QTreeWidgetItem(root, {QStringLiteral("Old Testament")});
    for (const char* book : {"Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy"})
        new QTreeWidgetItem(oldTestament, {QString::fromLatin1(book)});
    new QTreeWidgetItem(root, {QStringLiteral("New Testament")});
    tree->expandAll();
    static_cast<QTabBar*>(ctrl.TabWindow())->setTabText(0, QStringLiteral("Genesis"));
    top.show();
    // Pending events are handled so that the control is laid out and painted before the grab.
    QApplication::processEvents();

    const QImage shot = ctrl.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The file goes into the parent of the stage folder.
    const std::filesystem::path out =
        std::filesystem::path(VERSEHALL_STAGE_DIR).parent_path() / "control_screenshot.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(out.string()))) << out;

    const RECT caption = ctrl.LeftCaptionRect();
    ASSERT_GT(caption.bottom - caption.top, 0);
    // Two pixels inside the left caption, near its top and its bottom, must differ.
    EXPECT_NE(shot.pixelColor(caption.left + 2, caption.top + 2),
              shot.pixelColor(caption.left + 2, caption.bottom - 2))
        << "the tree caption runs from light to dark";
    // One pixel inside the column band at row 300 must have the colour 0xFFE8C8.
    EXPECT_EQ(shot.pixelColor(ctrl.ColumnSplitter().left + 1, 300), ToQColor(0xFFE8C8));
}

}  // namespace
