// Find and replace in the editor: searches in both directions, whole words, case, replacing one
// and all, the not-found message and the modeless dialogs talking to their owner.
#include "app/panes/findreplace.h"
#include "app/panes/findreplacedialog.h"
#include "app/panes/rtfeditor.h"
#include "tests/documents/editorselection.h"
#include "platform/winmsg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Closes the next message box and keeps its text.
void catchMessage(QString* text)
{
    // The check is queued with a zero timer, so it runs once the event loop turns, which happens
    // inside the message box's own modal loop. Until a modal box is active it re-arms itself for
    // the next turn. It must therefore be armed before the call that shows the box, and the
    // QString must outlive that call.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            catchMessage(text);
            return;
        }
        *text = box->text();
        box->accept();
    });
}

// The document pane's part: it receives the dialogs' message and runs it on its editor.
class Owner : public QWidget {
public:
    FindReplaceState state;
    QTextEdit* edit = new QTextEdit(this);
    int messages = 0;

    // FindReplaceStateInit must run before any FindReplaceOpen uses the state. The dialogs test
    // shows it leaves FR_DOWN | FR_MATCHCASE set, the find text empty and no dialog.
    Owner() { FindReplaceStateInit(&state); }

protected:
    bool event(QEvent* e) override
    {
        // Only the registered find/replace message is taken here, and every other event still
        // reaches QWidget::event. lParam carries the FINDREPLACE record and FindReplaceOnMessage's
        // return goes back through m->result. The counter lets a test check that one button click
        // arrives as exactly one message.
        if (auto* m = platform::WindowMessage::from(e); m && m->message == g_nFindReplaceMessage) {
            ++messages;
            m->result = FindReplaceOnMessage(&state, edit, nullptr,
                                             reinterpret_cast<FINDREPLACE*>(m->lParam));
            return true;
        }
        return QWidget::event(e);
    }
};

}  // namespace

// The fourth argument picks the direction (TRUE searches down), the fifth matching case and the
// sixth whole words, as the cases below show.
TEST(FindNext, CaseAndDirection)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("cat Cat"));
    selectRange(edit, 0, 3);
    EXPECT_TRUE(RtfFindNext(&edit, nullptr, u"cat", TRUE, FALSE, FALSE, TRUE));
    // Searching down starts after the selection, so the selected "cat" at 0..3 is passed over and
    // the case-insensitive match "Cat" at 4..7 is taken.
    EXPECT_EQ(selection(edit), std::make_pair(4, 7));

    selectRange(edit, 0, 3);
    // With case matched the only "cat" is the selected one, so the search fails and the selection
    // is left at 0..3.
    EXPECT_FALSE(RtfFindNext(&edit, nullptr, u"cat", TRUE, TRUE, FALSE, TRUE));
    EXPECT_EQ(selection(edit), std::make_pair(0, 3));

    // Upwards from the end: the last match first, then the one before it.
    selectRange(edit, 7, 7);
    EXPECT_TRUE(RtfFindNext(&edit, nullptr, u"CAT", FALSE, FALSE, FALSE, TRUE));
    EXPECT_EQ(selection(edit), std::make_pair(4, 7));
    EXPECT_TRUE(RtfFindNext(&edit, nullptr, u"CAT", FALSE, FALSE, FALSE, TRUE));
    EXPECT_EQ(selection(edit), std::make_pair(0, 3));
    // Nothing lies before 0..3 and the search does not wrap round, so the third upward search
    // fails.
    EXPECT_FALSE(RtfFindNext(&edit, nullptr, u"CAT", FALSE, FALSE, FALSE, TRUE));

    // A match that ends the text is found.
    selectRange(edit, 1, 1);
    EXPECT_TRUE(RtfFindNext(&edit, nullptr, u"Cat", TRUE, TRUE, FALSE, TRUE));
    EXPECT_EQ(selection(edit), std::make_pair(4, 7));

    // An empty pattern, a pattern longer than the text and a null editor each give FALSE.
    EXPECT_FALSE(RtfFindNext(&edit, nullptr, u"", TRUE, FALSE, FALSE, TRUE));
    EXPECT_FALSE(RtfFindNext(&edit, nullptr, u"longer than the text", TRUE, FALSE, FALSE, TRUE));
    EXPECT_FALSE(RtfFindNext(nullptr, nullptr, u"cat", TRUE, FALSE, FALSE, TRUE));
}

TEST(FindNext, WholeWords)
{
    struct Case {
        const char* text;
        // found is the expected start offset of the match.
        int found;  // -1 none
    };
    // "tomcat\ncat." gives 7 because the "cat" inside "tomcat" has a letter before it, while a
    // newline counts as a word break. "cats cat\tx" gives 5 because "cats" has a letter after the
    // match, while a tab counts as a break.
    const Case cases[] = {
        {"The cat, sat.", 4},        {"concatenate", -1},      {"cat", 0},
        {"a concatenate cat", 14},   {"tomcat\ncat.", 7},      {"cats cat\tx", 5},
        {"scat", -1},
    };
    for (const Case& c : cases) {
        QTextEdit edit;
        edit.setPlainText(QString::fromUtf8(c.text));
        selectRange(edit, 0, 0);
        const BOOL found = RtfFindNext(&edit, nullptr, u"cat", TRUE, FALSE, TRUE, TRUE);
        EXPECT_EQ(bool(found), c.found >= 0) << c.text;
        if (found) {
            EXPECT_EQ(selection(edit).first, c.found) << c.text;
        }
    }
    const char16_t text[] = u"a cat.";
    // The arguments are the match, the start and end of the text, and the pattern length. The end
    // pointer text + 6 excludes the terminator. At text + 3 the match begins after the letter 'c',
    // so it is not a whole word.
    EXPECT_TRUE(IsWholeWordAt(text + 2, text, text + 6, 3));
    EXPECT_FALSE(IsWholeWordAt(text + 3, text, text + 6, 3));
    EXPECT_FALSE(IsWholeWordAt(text + 5, text, text + 6, 3));  // runs past the end
}

TEST(Replace, AllCountsAndRestoresTheSelection)
{
    struct Case {
        const char* text;
        const char16_t* find;
        const char16_t* with;
        BOOL matchCase, wholeWord;
        int count;
        const char* result;
    };
    // "a banana" gives four matches and "aa baanaanaa" because inserted text is not searched
    // again. "aaaaxyz" with "aa" gives two matches, not three overlapping ones. An empty
    // replacement deletes the matches.
    const Case cases[] = {
        {"a banana", u"a", u"aa", FALSE, FALSE, 4, "aa baanaanaa"},
        {"Cat cat cAT", u"cat", u"dog", FALSE, FALSE, 3, "dog dog dog"},
        {"Cat cat cAT", u"cat", u"dog", TRUE, FALSE, 1, "Cat dog cAT"},
        {"cat concat cat.", u"cat", u"x", FALSE, TRUE, 2, "x concat x."},
        {"aaaaxyz", u"aa", u"b", FALSE, FALSE, 2, "bbxyz"},
        {"none here", u"zz", u"y", FALSE, FALSE, 0, "none here"},
        {"line one\nline two", u"line", u"", FALSE, FALSE, 2, " one\n two"},
    };
    for (const Case& c : cases) {
        QTextEdit edit;
        edit.setPlainText(QString::fromUtf8(c.text));
        selectRange(edit, 2, 3);
        EXPECT_EQ(RtfReplaceAll(&edit, nullptr, c.find, c.with, c.matchCase, c.wholeWord), c.count)
            << c.text;
        EXPECT_EQ(edit.toPlainText(), QString::fromUtf8(c.result)) << c.text;
        // The selection comes back as the same offsets 2..3 even when the text grew or shrank
        // around it.
        EXPECT_EQ(selection(edit), std::make_pair(2, 3)) << c.text;
    }
    // One replace-all is one undo step.
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("x x x"));
    // Clearing the stacks makes the replace-all the only undo step, so a single undo() must bring
    // back all three x's.
    edit.document()->clearUndoRedoStacks();
    RtfReplaceAll(&edit, nullptr, u"x", u"y", TRUE, FALSE);
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("x x x"));
}

TEST(Replace, OneThenTheNextMatch)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("one two one"));
    selectRange(edit, 0, 3);
    // The selected "one" is replaced and the next match is selected. In "1 two one" that match is
    // at 6..9.
    EXPECT_EQ(FindReplaceRun(&edit, nullptr, nullptr, FR_REPLACE | FR_DOWN, u"one", u"1"), 1);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("1 two one"));
    EXPECT_EQ(selection(edit), std::make_pair(6, 9));
    EXPECT_EQ(FindReplaceRun(&edit, nullptr, nullptr, FR_REPLACE | FR_DOWN, u"one", u"1"), 1);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("1 two 1"));
    // No selection: replace behaves as find next, and says when nothing is found.
    QString message;
    catchMessage(&message);
    // With no match left, Replace finds nothing, shows the not-found box and returns 0.
    EXPECT_EQ(FindReplaceRun(&edit, nullptr, nullptr, FR_REPLACE | FR_DOWN, u"one", u"1"), 0);
    EXPECT_EQ(message, QStringLiteral("'one' not found."));
    // RtfReplaceSelection gives 0 here, with no selection to replace.
    EXPECT_EQ(RtfReplaceSelection(&edit, u"x"), 0);
}

TEST(Replace, ReadOnlyDocumentIsLeftAsItIs)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("one two one"));
    edit.setReadOnly(true);
    // Clearing the modified flag first lets the checks below show that no call wrote to the
    // document or left an undo step.
    edit.document()->setModified(false);
    selectRange(edit, 0, 3);
    EXPECT_EQ(RtfReplaceSelection(&edit, u"1"), 0);
    EXPECT_EQ(RtfReplaceAll(&edit, nullptr, u"one", u"1", FALSE, FALSE), 0);
    // The dialog's Replace still finds the next match; nothing is written.
    FindReplaceRun(&edit, nullptr, nullptr, FR_REPLACE | FR_DOWN, u"one", u"1");
    FindReplaceRun(&edit, nullptr, nullptr, FR_REPLACEALL, u"one", u"1");
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("one two one"));
    EXPECT_FALSE(edit.document()->isModified());
    EXPECT_FALSE(edit.document()->isUndoAvailable());
}

TEST(FindReplaceRun, NotFoundMessageNamesTheText)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("cat Cat"));
    selectRange(edit, 0, 3);
    QString message;
    catchMessage(&message);
    // From 0..3 with case matched there is no second "cat", so the box names the find text in
    // quotes and 0 comes back.
    EXPECT_EQ(FindReplaceRun(&edit, nullptr, nullptr, FR_FINDNEXT | FR_DOWN | FR_MATCHCASE, u"cat",
                             nullptr),
              0);
    EXPECT_EQ(message, QStringLiteral("'cat' not found."));
    // Without FR_MATCHCASE the same search from 0..3 reaches "Cat" at 4..7 and gives 1.
    EXPECT_EQ(FindReplaceRun(&edit, nullptr, nullptr, FR_FINDNEXT | FR_DOWN, u"cat", nullptr), 1);
    EXPECT_EQ(selection(edit), std::make_pair(4, 7));
}

TEST(FindReplaceDialogs, OpenSendAndClose)
{
    FindReplaceState fresh;
    FindReplaceStateInit(&fresh);
    EXPECT_EQ(fresh.fr.Flags, DWORD(FR_DOWN | FR_MATCHCASE));
    EXPECT_EQ(fresh.szFind[0], 0);
    EXPECT_FALSE(fresh.hDlg);

    Owner owner;
    owner.edit->setPlainText(QStringLiteral("red green red"));
    // A kind other than 460 or 463 is refused, and so is a null owner.
    EXPECT_EQ(FindReplaceOpen(&owner.state, &owner, 999), nullptr);
    EXPECT_EQ(FindReplaceOpen(&owner.state, nullptr, 460), nullptr);

    auto* find = dynamic_cast<FindReplaceDialog*>(FindReplaceOpen(&owner.state, &owner, 460));
    ASSERT_TRUE(find);
    EXPECT_EQ(owner.state.wKind, 460);
    // Asking again for the same kind returns the dialog already open rather than a new one. Kind
    // 460 has no replace field.
    EXPECT_EQ(FindReplaceOpen(&owner.state, &owner, 460), find);  // raised, not a second one
    EXPECT_FALSE(find->replaceEdit());

    find->findEdit()->setText(QStringLiteral("red"));
    find->matchCaseBox()->setChecked(false);
    // A click copies the field into state.szFind and sends one message, handled by Owner::event.
    // With match case cleared, "red" is found at 0..3.
    find->findNextButton()->click();
    EXPECT_EQ(owner.messages, 1);
    EXPECT_EQ(std::u16string_view(owner.state.szFind), u"red");
    EXPECT_EQ(selection(*owner.edit), std::make_pair(0, 3));
    find->findNextButton()->click();
    EXPECT_EQ(selection(*owner.edit), std::make_pair(10, 13));
    find->upButton()->setChecked(true);
    find->findNextButton()->click();
    EXPECT_EQ(selection(*owner.edit), std::make_pair(0, 3));
    // Choosing Up clears FR_DOWN in the shared flags, and the search from 10..13 goes back to
    // 0..3.
    EXPECT_FALSE(owner.state.fr.Flags & FR_DOWN);

    // Opening Replace closes Find; the Replace dialog keeps the texts and runs replace all.
    QPointer<QWidget> gone = find;
    auto* replace = dynamic_cast<FindReplaceDialog*>(FindReplaceOpen(&owner.state, &owner, 463));
    ASSERT_TRUE(replace);
    // The QPointer being null shows the Find dialog was deleted when Replace (kind 463) opened.
    EXPECT_FALSE(gone);
    EXPECT_EQ(replace->findEdit()->text(), QStringLiteral("red"));
    replace->replaceEdit()->setText(QStringLiteral("blue"));
    replace->replaceAllButton()->click();
    EXPECT_EQ(owner.edit->toPlainText(), QStringLiteral("blue green blue"));

    // Closing tells the owner, which forgets the dialog.
    replace->close();
    // processEvents delivers the close notification to the owner. Only after that is hDlg cleared
    // and FR_DIALOGTERM no longer left in the flags.
    QApplication::processEvents();
    EXPECT_FALSE(owner.state.hDlg);
    EXPECT_FALSE(owner.state.fr.Flags & FR_DIALOGTERM);

    QPointer<QWidget> slot = FindReplaceOpen(&owner.state, &owner, 460);
    ASSERT_TRUE(slot);
    // FindReplaceClose takes the address of hDlg so it can delete the dialog and null the handle.
    // A second call on a null handle does nothing.
    FindReplaceClose(&owner.state.hDlg);
    EXPECT_FALSE(owner.state.hDlg);
    EXPECT_FALSE(slot);
    FindReplaceClose(&owner.state.hDlg);  // nothing left to close
}
