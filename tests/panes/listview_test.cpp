// The list-view functions and the record list's keys: failure values for absent lists and for
// windows that are not lists, clearing, scrolling a page ahead, the row a click is about, image
// lists from missing bitmaps, and the keys the record list leaves to its owner.
#include "app/panes/crecordview2.h"
#include "app/panes/listviewfuncs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStandardItemModel>

#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

constexpr int kRowHeight = 20;
constexpr int kVisibleRows = 10;

// A shown report list of `rows` rows named "row N", each kRowHeight high, whose viewport holds
// exactly kVisibleRows rows.
class ListFixture : public testing::Test {
protected:
    void Fill(int rows, int columns = 2)
    {
        model.clear();
        model.setColumnCount(columns);
        for (int r = 0; r < rows; ++r)
            model.appendRow({new QStandardItem(QStringLiteral("row %1").arg(r)), new QStandardItem(QStringLiteral("x"))});
        list.setModel(&model);
        list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        list.verticalHeader()->setDefaultSectionSize(kRowHeight);
        list.horizontalHeader()->setDefaultSectionSize(100);
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list.move(100, 100);
        list.resize(300, 300);
        list.show();
        const int frame = list.height() - list.viewport()->height();
        list.resize(300, kVisibleRows * kRowHeight + frame);
        QApplication::processEvents();
    }
    int Top() { return ListViewItemFromPoint(&list, 1, 1); }
    void ScrollToTop(int row)
    {
        list.scrollTo(model.index(row, 0), QAbstractItemView::PositionAtTop);
    }
    void Focus(int row)
    {
        list.selectionModel()->setCurrentIndex(model.index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Puts the cursor at (x, y) of the viewport.
    void CursorAt(int x, int y) { QCursor::setPos(list.viewport()->mapToGlobal(QPoint(x, y))); }

    QStandardItemModel model;
    CListViewEx list;
};

// Every function on a null window, on a window that is not a list and on an empty list.
TEST_F(ListFixture, FailureValuesForNoListNotAListAndAnEmptyList)
{
    Fill(0);
    QLabel label;
    struct Case {
        const char* name;
        std::function<bool(QWidget*)> fails;
    };
    const Case cases[] = {
        {"SelectItem", [](QWidget* w) { return ListViewSelectItem(w, 0) == FALSE; }},
        {"GetFocusedItem",
         [](QWidget* w) {
             BOOL selected = TRUE;
             return ListViewGetFocusedItem(w, &selected) == -1 && selected == FALSE;
         }},
        {"ItemFromPoint", [](QWidget* w) { return ListViewItemFromPoint(w, 1, 1) == -1; }},
        {"HitTestCursor",
         [](QWidget* w) {
             UINT flags = 99;
             return ListViewHitTestCursor(w, &flags) == -1 && flags == 0;
         }},
        {"GetItemAtCursor",
         [](QWidget* w) {
             UINT flags = 99;
             return ListViewGetItemAtCursor(w, &flags, FALSE) == -1 && flags == 0;
         }},
        {"FindItem", [](QWidget* w) { return ListViewFindItem(w, QStringLiteral("row 0"), -1) == -1; }},
        {"ScrollAheadForward", [](QWidget* w) { return ListViewScrollAhead(w, -1, TRUE) == FALSE; }},
        {"ScrollAheadBack", [](QWidget* w) { return ListViewScrollAhead(w, 0, FALSE) == FALSE; }},
        {"LoadImageList", [](QWidget* w) { return ListViewLoadImageList(w, 22, 23, LVSIL_STATE, 2) == nullptr; }},
        {"GetImageList", [](QWidget* w) { return ListViewGetImageList(w, LVSIL_STATE) == nullptr; }},
    };
    CursorAt(5, 5);
    for (const Case& c : cases) {
        EXPECT_TRUE(c.fails(nullptr)) << c.name << " on null";
        EXPECT_TRUE(c.fails(&label)) << c.name << " on a label";
        EXPECT_TRUE(c.fails(&list)) << c.name << " on an empty list";
    }
    ListViewClear(nullptr, TRUE);
    ListViewClear(&label, TRUE);
    ListViewSyncFocusState(&label, FALSE);
}

TEST_F(ListFixture, SelectAndFindOutOfRangeAndFromTheStart)
{
    Fill(5);
    EXPECT_FALSE(ListViewSelectItem(&list, -1));
    EXPECT_FALSE(ListViewSelectItem(&list, 5));
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 0);
    struct Case {
        const char* text;
        int start;
        int expected;
    };
    const Case cases[] = {
        {"row 0", -1, 0},  // -1 searches from the first row
        {"row 0", 0, -1},  // only rows after start
        {"row 4", 2, 4},
        {"row", -1, -1},  // whole text only
        {"row 3", 10, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListViewFindItem(&list, QString::fromLatin1(c.text), c.start), c.expected) << c.text << " " << c.start;
}

// Without the focus a row is selected but not made current, so no focus rectangle is drawn;
// with the focus it is both.
TEST(ListSelect, CurrentRowOnlyWhenTheListHasTheFocus)
{
    for (const bool listFocused : {false, true}) {
        QWidget window;
        QStandardItemModel model(5, 1);
        auto* list = new CListViewEx(&window);
        list->setModel(&model);
        auto* other = new QLineEdit(&window);
        other->move(0, 150);
        window.resize(200, 200);
        window.show();
        QWidget* target = listFocused ? static_cast<QWidget*>(list) : other;
        // Activation and focus arrive through the event loop; wait for them rather than assume
        // one pass of it delivers both.
        QDeadlineTimer deadline(5000);
        while (target->hasFocus() != true && !deadline.hasExpired()) {
            window.activateWindow();
            QApplication::setActiveWindow(&window);
            target->setFocus();
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ASSERT_EQ(list->hasFocus(), listFocused);
        EXPECT_TRUE(ListViewSelectItem(list, 3));
        EXPECT_TRUE(list->selectionModel()->isRowSelected(3, QModelIndex())) << listFocused;
        EXPECT_EQ(list->selectionModel()->currentIndex().row() == 3, listFocused);
        if (listFocused) {
            BOOL selected = FALSE;
            EXPECT_EQ(ListViewGetFocusedItem(list, &selected), 3);
            EXPECT_TRUE(selected);
        }
    }
}

TEST_F(ListFixture, ClearRowsAndOptionallyColumns)
{
    struct Case {
        int rows;
        BOOL deleteColumns;
        int rowsAfter;
        int columnsAfter;
    };
    const Case cases[] = {
        {3, FALSE, 0, 2},
        {3, TRUE, 0, 0},
        {0, TRUE, 0, 0},  // an empty list still loses its columns
        {0, FALSE, 0, 2},
    };
    for (const Case& c : cases) {
        Fill(c.rows);
        ListViewClear(&list, c.deleteColumns);
        EXPECT_EQ(model.rowCount(), c.rowsAfter) << c.rows << " " << c.deleteColumns;
        EXPECT_EQ(model.columnCount(), c.columnsAfter) << c.rows << " " << c.deleteColumns;
    }
    QListWidget plain;
    plain.addItems({QStringLiteral("a"), QStringLiteral("b")});
    ListViewClear(&plain, FALSE);
    EXPECT_EQ(plain.count(), 0);
}

TEST_F(ListFixture, ScrollAheadKeepsTheSteppedToRowAwayFromTheEdge)
{
    struct Case {
        const char* name;
        int rows;
        int topBefore;
        int selected;  // -1: none
        int index;
        BOOL forward;
        BOOL scrolled;
        int topAfter;
    };
    const Case cases[] = {
        // The last full row going down: item 9 + 8 is brought to the bottom, row 9 is second.
        {"forward at bottom edge", 50, 0, -1, 9, TRUE, TRUE, 8},
        {"forward uses the selected row", 50, 0, 9, -1, TRUE, TRUE, 8},
        {"forward mid view", 50, 0, -1, 5, TRUE, FALSE, 0},
        {"forward at the last row", 50, 40, -1, 49, TRUE, FALSE, 40},
        // The top row going up: item 20 - 10 + 2 comes to the top, row 20 is near the bottom.
        {"back at top row", 50, 20, -1, 20, FALSE, TRUE, 12},
        {"back near the start", 50, 3, -1, 3, FALSE, TRUE, 0},
        {"back below the top row", 50, 20, -1, 21, FALSE, FALSE, 20},
        {"back at the first row", 50, 0, -1, 0, FALSE, FALSE, 0},
        {"no selection", 50, 0, -1, -1, TRUE, FALSE, 0},
        {"out of range", 50, 0, -1, 50, TRUE, FALSE, 0},
    };
    for (const Case& c : cases) {
        Fill(c.rows);
        ScrollToTop(c.topBefore);
        if (c.selected >= 0)
            list.selectionModel()->select(model.index(c.selected, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_EQ(Top(), c.topBefore) << c.name;
        EXPECT_EQ(ListViewScrollAhead(&list, c.index, c.forward), c.scrolled) << c.name;
        EXPECT_EQ(Top(), c.topAfter) << c.name;
    }
}

// Too few rows to page through: no scrolling in either direction.
TEST_F(ListFixture, ScrollAheadNeedsMoreThanTwoVisibleRows)
{
    Fill(50);
    const int frame = list.height() - list.viewport()->height();
    list.resize(300, 2 * kRowHeight + frame);
    QApplication::processEvents();
    ScrollToTop(10);
    EXPECT_FALSE(ListViewScrollAhead(&list, 11, TRUE));
    EXPECT_FALSE(ListViewScrollAhead(&list, 10, FALSE));
    EXPECT_EQ(Top(), 10);
}

TEST_F(ListFixture, ItemAtCursorPicksTheRowTheClickIsAbout)
{
    struct Case {
        const char* name;
        int rows;
        int focused;  // -1: none
        int x;
        int y;
        BOOL strict;
        int expected;
        UINT flags;
    };
    const int row3 = 3 * kRowHeight + kRowHeight / 2;
    const int below = 5 * kRowHeight + 5;
    const Case cases[] = {
        {"check box of a row", 5, 1, 4, row3, TRUE, 3, LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON},
        {"label with a focused selected row", 5, 1, 50, row3, TRUE, -1, LVHT_ONITEMLABEL},
        {"label without a focused row", 5, -1, 50, row3, TRUE, 3, LVHT_ONITEMLABEL},
        {"below the rows, strict", 5, 1, 50, below, TRUE, 1, 0},
        {"below the rows, not strict", 5, 1, 50, below, FALSE, 1, 0},
        {"below the rows, nothing focused", 5, -1, 50, below, FALSE, -1, 0},
    };
    for (const Case& c : cases) {
        Fill(c.rows);
        if (c.focused >= 0)
            Focus(c.focused);
        CursorAt(c.x, c.y);
        UINT flags = 99;
        EXPECT_EQ(ListViewGetItemAtCursor(&list, &flags, c.strict), c.expected) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

// Bitmap and mask make 16 x 16 images whose white mask pixels are transparent; a missing
// bitmap or mask (the resources hold no 6 and 7) or an unknown kind gives no image list.
TEST_F(ListFixture, ImageListFromBitmapResources)
{
    Fill(3);
    struct Case {
        UINT bitmap;
        UINT mask;
        int type;
        bool made;
    };
    const Case cases[] = {
        {2, 11, LVSIL_SMALL, true}, {4, 5, LVSIL_STATE, true}, {14, 15, LVSIL_NORMAL, true},
        {6, 7, LVSIL_STATE, true}, {22, 7, LVSIL_STATE, false}, {6, 23, LVSIL_STATE, false},
        {0, 0, LVSIL_SMALL, false}, {2, 11, 9, false},
    };
    for (const Case& c : cases) {
        QStandardItemModel fresh(1, 1);
        CListViewEx target;
        target.setModel(&fresh);
        std::unique_ptr<qvs_image_list> images(ListViewLoadImageList(&target, c.bitmap, c.mask, c.type, 1));
        EXPECT_EQ(images != nullptr, c.made) << c.bitmap << " " << c.type;
        EXPECT_EQ(ListViewGetImageList(&target, c.type), images.get()) << c.bitmap << " " << c.type;
        if (!images)
            continue;
        // One image per 16 pixels of the bitmap: two check boxes for 6, one image elsewhere.
        ASSERT_EQ(images->icons.size(), c.bitmap == 6 ? 2 : 1);
        EXPECT_EQ(images->imageSize, QSize(16, 16));
        const QImage image = images->icons[0].pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.bitmap;
        EXPECT_EQ(qAlpha(image.pixel(7, 7)), 255) << c.bitmap;
        if (c.type == LVSIL_SMALL) {
            EXPECT_EQ(target.iconSize(), QSize(16, 16));
        }
    }
}

// Tab and the paging keys go to the owner untouched; other keys move the current line.
TEST(RecordView, OwnerKeysAreReportedNotHandled)
{
    QStandardItemModel model(6, 2);
    CRecordView2 view;
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    QApplication::processEvents();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int reported;  // 0: handled by the list itself
    };
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, 9},     {Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {Qt::Key_Tab, Qt::ControlModifier, 9}, {Qt::Key_PageUp, Qt::NoModifier, 33},
        {Qt::Key_PageDown, Qt::NoModifier, 34}, {Qt::Key_End, Qt::NoModifier, 35},
        {Qt::Key_Home, Qt::NoModifier, 36},    {Qt::Key_Down, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        view.selectionModel()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
        int reportedKey = 0;
        UINT reportedFlags = 99;
        int reports = 0;
        auto connection = QObject::connect(&view, &CRecordView2::keyDown, [&](int key, UINT flags) {
            reportedKey = key;
            reportedFlags = flags;
            ++reports;
        });
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(&view, &press);
        QObject::disconnect(connection);
        if (c.reported) {
            EXPECT_EQ(reports, 1) << c.key;
            EXPECT_EQ(reportedKey, c.reported) << c.key;
            EXPECT_EQ(reportedFlags, 0u) << c.key;
            EXPECT_EQ(view.currentIndex().row(), 2) << c.key;
        } else {
            EXPECT_EQ(reports, 0) << c.key;
            EXPECT_EQ(view.currentIndex().row(), 3) << c.key;
        }
    }
}

}  // namespace
