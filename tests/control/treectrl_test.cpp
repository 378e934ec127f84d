// The tree pane: the keys it reports to its parent (exactly one TVN_KEYDOWN per key), the focus it
// takes back from its parent, the selection notification and item labels.
#include "app/control/cworkspacetreectrl.h"
#include "platform/treenotify.h"
#include "platform/winmsg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A parent that records the tree's notifications.
class NotifySink : public QWidget {
public:
    struct Note {
        UINT code;
        uint16_t key;
    };
    std::vector<Note> notes;

protected:
    // Handles only WM_NOTIFY window messages: lParam is read as the NMHDR header, and for
    // TVN_KEYDOWN the same pointer is read as NMTVKEYDOWN to take wVKey. Every other code is
    // stored with key 0. Returning true keeps the message from reaching QWidget::event.
    bool event(QEvent* e) override
    {
        if (auto* m = platform::WindowMessage::from(e); m && m->message == platform::WM_NOTIFY) {
            auto* hdr = reinterpret_cast<platform::NMHDR*>(m->lParam);
            uint16_t key = 0;
            if (hdr->code == platform::TVN_KEYDOWN)
                key = reinterpret_cast<platform::NMTVKEYDOWN*>(hdr)->wVKey;
            notes.push_back({hdr->code, key});
            return true;
        }
        return QWidget::event(e);
    }
};

// The tree is created as a child of sink, so its WM_NOTIFY messages arrive at the recorder and
// Qt's parent ownership deletes it along with the fixture.
class TreeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = new CWorkspaceTreeCtrl(&sink);
        for (const char16_t* t : {u"Alpha", u"Beta", u"Gamma"})
            tree->InsertNode(nullptr, TVI_LAST, 0, t, 0, 0);
        // Alpha is made the current item so that every test starts from the first of the three
        // items.
        tree->SelectNode(tree->topLevelItem(0), TVGN_CARET);
        sink.show();
        tree->setFocus();
        // Inserting, selecting and focusing can already notify the parent, so the record is
        // emptied here and tests see only what they cause.
        sink.notes.clear();
    }

    // Key-down and key-up of one key; the notifications each of them produced.
    std::pair<std::vector<NotifySink::Note>, std::vector<NotifySink::Note>> press(int qtKey,
                                                                                   QString text)
    {
        // sendEvent delivers synchronously, so the notes read right after each send belong to that
        // event alone: press(Qt::Key_Space, " ") yields {} for the key-down and one VK_SPACE note
        // for the key-up.
        QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(tree, &down);
        auto afterDown = keyNotes();
        sink.notes.clear();
        QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(tree, &up);
        auto afterUp = keyNotes();
        sink.notes.clear();
        return {afterDown, afterUp};
    }

    // Keeps only TVN_KEYDOWN notes, so selection changes caused by a key press do not count
    // against the one-per-key rule.
    std::vector<NotifySink::Note> keyNotes() const
    {
        std::vector<NotifySink::Note> out;
        for (const auto& n : sink.notes)
            if (n.code == platform::TVN_KEYDOWN)
                out.push_back(n);
        return out;
    }

    NotifySink sink;
    CWorkspaceTreeCtrl* tree = nullptr;
};

TEST_F(TreeCtrlTest, EnterSpaceAndDeleteGiveOneNotificationEach)
{
    struct Case {
        const char* what;
        int qtKey;
        QString text;
        int onDown;  // key expected on key-down (0: none)
        int onUp;
    } cases[] = {
        {"Enter on key-down", Qt::Key_Return, "\r", platform::VK_RETURN, 0},
        {"keypad Enter on key-down", Qt::Key_Enter, "\r", platform::VK_RETURN, 0},
        {"Space on key-up", Qt::Key_Space, " ", 0, platform::VK_SPACE},
        {"Delete on key-down", Qt::Key_Delete, "", platform::VK_DELETE, 0},
        {"period gives none", Qt::Key_Period, ".", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [down, up] = press(c.qtKey, c.text);
        // These sizes are asserted rather than expected, so a missing note stops the case before
        // down[0] or up[0] is read, and a second note for the same key fails it.
        ASSERT_EQ(down.size(), c.onDown ? 1u : 0u);
        ASSERT_EQ(up.size(), c.onUp ? 1u : 0u);
        if (c.onDown) {
            EXPECT_EQ(down[0].key, c.onDown);
        }
        if (c.onUp) {
            EXPECT_EQ(up[0].key, c.onUp);
        }
    }
}

TEST_F(TreeCtrlTest, SwallowedCharactersStartNoIncrementalSearch)
{
    HTREEITEM before = tree->GetCurrentNode();
    // With Alpha current, "g" moves the tree's own incremental search to Gamma at index 2; this
    // shows that unswallowed keys still reach the search.
    press(Qt::Key_G, "g");
    EXPECT_EQ(tree->GetCurrentNode(), tree->topLevelItem(2)) << "other keys keep the tree's search";
    // Alpha is restored so that any move caused by period or space would be visible.
    tree->SelectNode(before, TVGN_CARET);
    for (auto [key, text] : {std::pair{int(Qt::Key_Period), QString(".")},
                             std::pair{int(Qt::Key_Space), QString(" ")}}) {
        press(key, text);
        EXPECT_EQ(tree->GetCurrentNode(), before) << text.toStdString();
    }
}

TEST_F(TreeCtrlTest, HeldSpaceReportsOneKeyUp)
{
    // The fifth argument marks this release as auto-repeat; held Space produces such releases, and
    // none of them may be reported.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(tree, &repeat);
    EXPECT_TRUE(keyNotes().empty());
}

TEST_F(TreeCtrlTest, SelectionReachesTheParent)
{
    // sink.notes is read unfiltered here, because the selection notification is not a key note.
    tree->SelectNode(tree->topLevelItem(1), TVGN_CARET);
    ASSERT_FALSE(sink.notes.empty());
    EXPECT_EQ(sink.notes.back().code, platform::TVN_SELCHANGEDW);
}

TEST_F(TreeCtrlTest, FocusPassingToTheParentComesBack)
{
    auto* other = new QLineEdit(&sink);
    other->show();
    // The window is activated and events are processed so that setFocus takes effect and focus
    // events are delivered before hasFocus is checked.
    sink.activateWindow();
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());

    // Without a focus policy, sink.setFocus would not move the focus at all, and the check below
    // would pass without the tree doing anything.
    sink.setFocusPolicy(Qt::StrongFocus);
    sink.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(tree->hasFocus()) << "the tree takes the focus back from its parent";

    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(other->hasFocus()) << "a move to another window is let through";
}

TEST(TreeCtrl, ItemLabels)
{
    // No parent here, so no notifications are involved; with FALSE the stored text comes back
    // unchanged, "=" included.
    CWorkspaceTreeCtrl tree;
    HTREEITEM named = tree.InsertNode(nullptr, TVI_LAST, 0, u"Book=Genesis", 0, 0);
    char16_t buffer[64];
    ASSERT_TRUE(tree.GetItemLabel(named, buffer, 64, FALSE));
    EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("Book=Genesis"))
        << "without an owner showing node names the text stays";
    // Asking for the node form (TRUE) fails for an item inserted without a node and leaves an
    // empty string in the buffer.
    EXPECT_FALSE(tree.GetItemLabel(named, buffer, 64, TRUE)) << "an item without a node";
    EXPECT_EQ(buffer[0], 0);
}

}  // namespace
