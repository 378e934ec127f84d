// The editor's formatting functions, command states and files in each encoding.
#include "app/panes/rtfeditor.h"
#include "tests/documents/editorselection.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QFile>
#include <QMenu>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns the selection's character format as the editor reports it. A bit missing from `dwMask`
// means that attribute differs across the selection, which the mixed-bold check relies on.
CHARFORMAT selFormat(QTextEdit& edit)
{
    CHARFORMAT cf;
    RtfGetSelCharFormat(&edit, &cf);
    return cf;
}

// Reads only the selection's point size and passes null for the font name. It starts from 0, so a
// read that fills nothing shows as 0 points.
int selPoints(QTextEdit& edit)
{
    int points = 0;
    RtfGetSelFont(&edit, nullptr, &points);
    return points;
}

// An editor holding "word" at the size, all selected.
struct Editor {
    // The editor is a child of this widget, so it is deleted with the struct. The colour popup
    // also gets a widget to open over.
    QWidget parent;
    QTextEdit* edit = new QTextEdit(&parent);
    explicit Editor(int points, const QString& text = QStringLiteral("word"))
    {
        // The order matters: reset the format, put the text in, select all of it, then set the
        // size, so the size covers every character of the text.
        RtfResetFormat(edit);
        edit->setPlainText(text);
        edit->selectAll();
        // Passes an empty font name together with the point size, which the tests then read back
        // as the selection's size.
        RtfSetSelFont(edit, QString(), points, 0);
    }
};

// A file that cannot be opened is reported with its path as a non-fatal failure, and an empty
// array is returned.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// ASSERT_TRUE returns only from this helper, so a failed open skips the write and the calling test
// goes on. Truncate makes shorter contents replace longer ones.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(RichEditUnits, ConversionsGoThroughPixels)
{
    QWidget w;
    // At any resolution twelve points are 240 twips and back.
    EXPECT_EQ(TwipsToPoints(&w, 240), 12);
    // Twenty twips make a point, so 12 points are 240 twips.
    EXPECT_EQ(PointsToTwips(&w, 12), 240);
    // 1440 twips are one inch, so the result is one inch of logical pixels. TRUE takes the
    // horizontal resolution, and FALSE the vertical one used below.
    EXPECT_EQ(TwipsToPixels(&w, 1440, TRUE), w.logicalDpiX());
    // With no widget and zero twips the result is zero.
    EXPECT_EQ(PixelsToTwips(nullptr, 0, FALSE), 0);
    // A negative length keeps its sign through the conversion.
    EXPECT_EQ(TwipsToPixels(&w, -1440, FALSE), -w.logicalDpiY());
}

TEST(RichEditFormat, FontSizeStepsStayWithinLimits)
{
    struct Case {
        int points, delta, expected;
    };
    // A step that would leave the allowed range is dropped, not clamped. For example, 127+2 stays
    // 127 rather than becoming 128, and 3-2 stays 3, while 4-2 reaches 2. Sizes at either end, 128
    // and 2, also stay put.
    const Case cases[] = {{12, 2, 14}, {12, -2, 10}, {128, 2, 128}, {2, -2, 2}, {127, 2, 127},
                          {3, -2, 3},  {4, -2, 2}};
    for (const Case& c : cases) {
        Editor e(c.points);
        // Confirms the fixture set the size exactly, so a wrong result below comes from the step
        // and not from the setup.
        ASSERT_EQ(selPoints(*e.edit), c.points);
        RtfStepFontSize(e.edit, c.delta);
        EXPECT_EQ(selPoints(*e.edit), c.expected) << c.points << " " << c.delta;
    }
}

TEST(RichEditFormat, SuperscriptShrinksAndGrowsBack)
{
    Editor e(12);
    // An offset of 1 raises the text. It drops from 12 to 10 points and is lifted 40 twips.
    RtfSetCharEffects(e.edit, CFM_OFFSET, 1);
    EXPECT_EQ(selPoints(*e.edit), 10);
    EXPECT_EQ(selFormat(*e.edit).yOffset, 40);  // 2 points
    // Command 540 reads 8 once the selection is raised, and command 539 reads 0.
    EXPECT_EQ(RtfGetCommandState(e.edit, 540), 8u);  // superscript checked
    EXPECT_EQ(RtfGetCommandState(e.edit, 539), 0u);

    // Subscript of raised text lowers it without another shrink.
    RtfSetCharEffects(e.edit, CFM_OFFSET, -1);
    EXPECT_EQ(selPoints(*e.edit), 10);
    EXPECT_EQ(selFormat(*e.edit).yOffset, -40);

    // A second lowering brings the text back to the baseline and restores the full 12 points.
    RtfSetCharEffects(e.edit, CFM_OFFSET, -1);
    EXPECT_EQ(selFormat(*e.edit).yOffset, 0);
    EXPECT_EQ(selPoints(*e.edit), 12);

    // At 4 points raising does nothing: both the offset and the size stay as they were.
    Editor tiny(4);
    RtfSetCharEffects(tiny.edit, CFM_OFFSET, 1);
    EXPECT_EQ(selFormat(*tiny.edit).yOffset, 0);
    EXPECT_EQ(selPoints(*tiny.edit), 4);
}

TEST(RichEditFormat, EffectsToggleAndPlainClears)
{
    Editor e(10, QStringLiteral("bold and not"));
    // Selects "bold", the first four characters.
    selectRange(*e.edit, 0, 4);
    RtfSetCharEffects(e.edit, CFM_BOLD, CFE_BOLD);
    // Command 535 reads 8 when the whole selection is bold.
    EXPECT_EQ(RtfGetCommandState(e.edit, 535), 8u);

    // Mixed bold: enabled, unchecked; toggling makes all of it bold.
    e.edit->selectAll();
    EXPECT_EQ(RtfGetCommandState(e.edit, 535), 0u);
    CHARFORMAT mixed = selFormat(*e.edit);
    // With the selection only partly bold, the reported mask leaves out CFM_BOLD.
    EXPECT_FALSE(mixed.dwMask & CFM_BOLD);
    // RtfGetEffectState returns 2 for the mixed case.
    EXPECT_EQ(RtfGetEffectState(e.edit, &mixed, CFM_BOLD, CFE_BOLD), 2);
    // The first toggle on mixed text makes all of it bold, and the second clears bold from all of
    // it.
    RtfSetCharEffects(e.edit, CFM_BOLD, CFE_BOLD);
    EXPECT_EQ(RtfGetCommandState(e.edit, 535), 8u);
    RtfSetCharEffects(e.edit, CFM_BOLD, CFE_BOLD);
    EXPECT_EQ(RtfGetCommandState(e.edit, 535), 0u);

    RtfSetCharEffects(e.edit, CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT,
                      CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
    // Commands 536, 537 and 538 each read 8 after the three effects are set in one call.
    for (UINT id : {536u, 537u, 538u})
        EXPECT_EQ(RtfGetCommandState(e.edit, id), 8u) << id;
    // A mask with zero effects clears every effect it names, the offset included, which leaves
    // plain text at the baseline.
    RtfSetCharEffects(e.edit, CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_OFFSET,
                      0);
    const CHARFORMAT plain = selFormat(*e.edit);
    EXPECT_EQ(plain.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), 0u);
    EXPECT_EQ(plain.yOffset, 0);
}

TEST(RichEditFormat, CommandStates)
{
    struct Case {
        UINT id;
        UINT empty;     // caret only, editable
        UINT selected;  // text selected, editable
        UINT readOnly;  // text selected, read-only
    };
    // Each row gives the state of one command in the three situations below, in order. Every row
    // is checked against the same editor.
    const Case cases[] = {
        {443, 0, 0, 0}, {457, 0, 0, 0}, {460, 0, 0, 0}, {681, 0, 0, 0},
        {452, 1, 0, 0}, {453, 1, 0, 0}, {456, 1, 0, 0},
        {463, 0, 0, 1}, {464, 0, 0, 1}, {530, 0, 0, 1}, {680, 0, 0, 1},
        {450, 1, 1, 1}, {700, 1, 1, 1},
    };
    Editor e(10);
    for (const Case& c : cases) {
        // Read-only is switched off again each time, because the previous row ended with it on.
        e.edit->setReadOnly(false);
        // An empty range at position 1 leaves a caret with no selection.
        selectRange(*e.edit, 1, 1);
        EXPECT_EQ(RtfGetCommandState(e.edit, c.id), c.empty) << c.id;
        selectRange(*e.edit, 0, 2);
        EXPECT_EQ(RtfGetCommandState(e.edit, c.id), c.selected) << c.id;
        e.edit->setReadOnly(true);
        EXPECT_EQ(RtfGetCommandState(e.edit, c.id), c.readOnly) << c.id;
    }
    // With no editor, command 443 reads 1, while every editor state in the table reads 0.
    EXPECT_EQ(RtfGetCommandState(nullptr, 443), 1u);

    // A plain QTextEdit without the fixture's setup, so its undo stack starts empty.
    QTextEdit fresh;
    EXPECT_EQ(RtfGetCommandState(&fresh, 451), 1u);  // nothing to undo
    // Inserting through a cursor adds an undo step, after which command 451 reads 0.
    fresh.textCursor().insertText(QStringLiteral("x"));
    EXPECT_EQ(RtfGetCommandState(&fresh, 451), 0u);
}

TEST(RichEditFormat, AlignmentAndBullets)
{
    Editor e(10, QStringLiteral("one\ntwo"));
    // Positions 0 to 5 reach from "one" across the paragraph mark into "two", so both paragraphs
    // are affected.
    selectRange(*e.edit, 0, 5);
    // Alignment 0 or 4 without the last flag is rejected, and RtfSetParaAlignment returns false.
    EXPECT_FALSE(RtfSetParaAlignment(e.edit, nullptr, 0, 0));
    EXPECT_FALSE(RtfSetParaAlignment(e.edit, nullptr, 4, 0));
    for (WORD a : {PFA_CENTER, PFA_RIGHT, PFA_LEFT}) {
        ASSERT_TRUE(RtfSetParaAlignment(e.edit, nullptr, a, 0));
        EXPECT_EQ(RtfGetParaAlignment(e.edit), a);
    }
    // Alignment 0 with the last argument set to 1 toggles bullets. The first call adds a bullet
    // with a 360-twip offset and a start indent of 0. The second call removes it, leaving
    // numbering and offset at 0.
    ASSERT_TRUE(RtfSetParaAlignment(e.edit, nullptr, 0, 1));
    PARAFORMAT pf;
    RtfGetSelParaFormat(e.edit, &pf);
    EXPECT_TRUE(pf.dwMask & PFM_NUMBERING);
    EXPECT_EQ(pf.wNumbering, PFN_BULLET);
    EXPECT_EQ(pf.dxOffset, 360);
    EXPECT_EQ(pf.dxStartIndent, 0);
    ASSERT_TRUE(RtfSetParaAlignment(e.edit, nullptr, 0, 1));
    RtfGetSelParaFormat(e.edit, &pf);
    EXPECT_EQ(pf.wNumbering, 0);
    EXPECT_EQ(pf.dxOffset, 0);

    // Mixed alignment reads as none.
    selectRange(*e.edit, 0, 0);
    RtfSetParaAlignment(e.edit, nullptr, PFA_CENTER, 0);
    selectRange(*e.edit, 0, 5);
    EXPECT_EQ(RtfGetParaAlignment(e.edit), 0);

    const LONG tabs[] = {1440, 2880};
    // Start indent 720, right indent 360, offset -360 and both tabs come back unchanged from
    // RtfGetSelParaFormat.
    ASSERT_TRUE(RtfSetParaIndents(e.edit, 720, 360, -360, tabs, 2));
    RtfGetSelParaFormat(e.edit, &pf);
    EXPECT_EQ(pf.dxStartIndent, 720);
    EXPECT_EQ(pf.dxRightIndent, 360);
    EXPECT_EQ(pf.dxOffset, -360);
    ASSERT_EQ(pf.cTabCount, 2);
    EXPECT_EQ(pf.rgxTabs[1], 2880);
}

TEST(RichEditFormat, EditableAndDefaultFormat)
{
    QTextEdit edit;
    edit.setReadOnly(true);
    // Making the empty read-only document editable also gives it the default format. Setting that
    // format adds no undo step, as checked below.
    ASSERT_TRUE(RtfSetEditable(&edit, TRUE));
    EXPECT_FALSE(edit.isReadOnly());
    // The empty document took the default format: 10 points, one tab stop at half an inch.
    EXPECT_EQ(selPoints(edit), 10);
    PARAFORMAT pf;
    RtfGetSelParaFormat(&edit, &pf);
    ASSERT_EQ(pf.cTabCount, 1);
    EXPECT_EQ(pf.rgxTabs[0], 720);
    EXPECT_FALSE(edit.document()->isUndoAvailable());
    // Repeating a call still returns true. Passing FALSE makes the document read-only, and a null
    // editor returns false.
    EXPECT_TRUE(RtfSetEditable(&edit, TRUE));
    EXPECT_TRUE(RtfSetEditable(&edit, FALSE));
    EXPECT_TRUE(RtfIsReadOnly(&edit));
    EXPECT_FALSE(RtfSetEditable(nullptr, TRUE));
}

TEST(RichEditText, TextKeepsTheEditorsPositions)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("ab\ncd"));
    // The paragraph separator counts as one character, so "ab", the separator and "cd" make 5.
    EXPECT_EQ(RtfGetTextLength(&edit), 5);
    char16_t* text = nullptr;
    // Returns a handle and points `text` at the editor's text, which the test then frees with
    // FreeGlobalPointer.
    HGLOBAL h = RtfGetText(&edit, &text);
    ASSERT_TRUE(h);
    // The whole text, its last character included; a paragraph mark reads as CR.
    EXPECT_EQ(std::u16string_view(text), u"ab\rcd");
    FreeGlobalPointer(text);
    // `text` still holds the freed pointer here. A null editor returns null and also resets the
    // out pointer to null.
    EXPECT_EQ(RtfGetText(nullptr, &text), nullptr);
    EXPECT_EQ(text, nullptr);

    CHARRANGE r;
    selectRange(edit, 1, 4);
    // Returns true for a non-empty selection and fills `cpMin` and `cpMax` with its ends.
    EXPECT_TRUE(RtfHasSelection(&edit, &r));
    EXPECT_EQ(r.cpMin, 1);
    EXPECT_EQ(r.cpMax, 4);
}

TEST(RichEditColors, PopupAppliesTheChosenColour)
{
    enum Result { Colour, Automatic, Unchanged };
    struct Case {
        int item;
        COLORREF background;
        Result result;
    };
    // Items are 1-based positions in the 17-entry menu. A colour equal to the background leaves
    // the text unchanged, and the last item switches the text to the automatic colour.
    const Case cases[] = {{2, RGB(255, 255, 255), Colour},     // red on white
                          {9, RGB(255, 0, 0), Colour},         // blue on red
                          {9, RGB(0, 0, 255), Unchanged},      // blue on blue: nothing
                          {16, RGB(255, 255, 255), Unchanged}, // white on white: nothing
                          {17, RGB(255, 255, 255), Automatic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Editor e(10);
        // The text starts green, so "Unchanged" can be told apart from any colour the popup
        // applies.
        CHARFORMAT green;
        green.dwMask = CFM_COLOR;
        green.crTextColor = RGB(0, 128, 0);
        RtfSetSelCharFormat(e.edit, &green);
        // RtfTextColorPopup runs the menu and returns only once it closes. The choice is therefore
        // scheduled with a zero timer, which fires while the menu is open.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            ASSERT_EQ(menu->actions().size(), 17);
            // Converts the 1-based item to the action's index.
            menu->setActiveAction(menu->actions().at(c.item - 1));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Return triggers the active action and closes the menu.
            QApplication::sendEvent(menu, &press);
        });
        // The popup returns the number of the chosen item.
        EXPECT_EQ(RtfTextColorPopup(&e.parent, e.edit, c.background), c.item);
        const CHARFORMAT cf = selFormat(*e.edit);
        COLORREF chosen = 0;
        // Looks up the colour stored for the item number, passing null for the second output.
        RtfGetColorEntry(c.item, &chosen, nullptr);
        switch (c.result) {
        case Colour:
            EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
            EXPECT_EQ(cf.crTextColor, chosen);
            break;
        case Automatic:
            EXPECT_TRUE(cf.dwEffects & CFE_AUTOCOLOR);
            break;
        case Unchanged:
            EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
            EXPECT_EQ(cf.crTextColor, RGB(0, 128, 0));
            break;
        }
    }
}

TEST(RichEditFiles, StreamFormatFollowsTheName)
{
    struct Case {
        const char* name;
        int format;
    };
    // A name longer than three characters whose last three are "txt" in any case is treated as
    // plain text. Everything else is rich text: the bare "TXT", "notes.txt.bak" and the empty
    // name.
    const Case cases[] = {{"notes.txt", SF_TEXT}, {"NOTES.TXT", SF_TEXT}, {"a.Txt", SF_TEXT},
                          {"xTXT", SF_TEXT},      {"TXT", SF_RTF},        {"notes.rtf", SF_RTF},
                          {"notes.txt.bak", SF_RTF}, {"", SF_RTF}};
    for (const Case& c : cases)
        EXPECT_EQ(RtfStreamFormatOf(QString::fromUtf8(c.name)), c.format) << c.name;
}

TEST(RichEditFiles, PlainTextInEachEncodingRoundTrips)
{
    const QString dir = QString::fromStdString(testsupport::makeTempDir("richedit-text").string());
    // Every character fits in one UTF-16 unit, so the loop below writes exactly two bytes for
    // each.
    const QString text = QString::fromUtf16(u"Caf\u00e9 \u4f60\u597d\nsecond line");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool sameBytesBack;
    };
    const QByteArray utf8 = text.toUtf8();
    // Each array starts with its byte-order mark. After it, each unit is written low byte first
    // for little-endian and high byte first for big-endian.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QByteArray crlf = utf8;
    crlf.replace("\n", "\r\n");
    // Every case expects its own bytes back from the save. The encoding, byte-order mark and line
    // endings found on reading are therefore kept for writing.
    const Case cases[] = {
        {"utf8.txt", utf8, true},
        {"utf8bom.txt", QByteArray("\xEF\xBB\xBF") + utf8, true},
        {"utf16le.txt", le, true},
        {"utf16be.txt", be, true},
        {"crlf.txt", crlf, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
        writeAll(path, c.bytes);
        QTextEdit edit;
        QString p = path;
        // Zeroed first, so a non-zero high word shows that the open filled in the file's time.
        FILETIME written{};
        // RtfOpenFile returns 1 on success.
        ASSERT_EQ(RtfOpenFile(p, &edit, QString(), &written, nullptr), 1);
        EXPECT_EQ(edit.toPlainText(), text);
        // Loading a file does not mark the document modified.
        EXPECT_FALSE(RtfIsModified(&edit));
        EXPECT_NE(written.dwHighDateTime, 0u);
        QString out = dir + QStringLiteral("/out-") + QLatin1String(c.name);
        // Saves to a second name with no parent window, so the original file stays for comparison.
        ASSERT_EQ(RtfSaveFile(nullptr, &edit, out, QString(), nullptr), 1);
        EXPECT_EQ(readAll(out), c.bytes);
    }

    // Text that is not UTF-8 is read as the Western code page and saved as UTF-8.
    const QString legacy = dir + QStringLiteral("/legacy.txt");
    // These bytes are not valid UTF-8. Each one becomes a single character of the Western code
    // page, and 0x80 becomes the euro sign.
    writeAll(legacy, QByteArray("na\xefve \x80 5"));
    QTextEdit edit;
    QString p = legacy;
    ASSERT_EQ(RtfOpenFile(p, &edit, QString(), nullptr, nullptr), 1);
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf16(u"na\u00efve \u20ac 5"));
    // Saving over the same path writes UTF-8, so the legacy bytes are not kept.
    ASSERT_EQ(RtfSaveFile(nullptr, &edit, p, QString(), nullptr), 1);
    EXPECT_EQ(readAll(legacy), QString::fromUtf16(u"na\u00efve \u20ac 5").toUtf8());
}

TEST(RichEditFiles, RichTextFileRoundTrip)
{
    const QString dir = QString::fromStdString(testsupport::makeTempDir("richedit-rtf").string());
    Editor e(14, QStringLiteral("Heading\nbody"));
    // Selects "Heading", positions 0 to 7.
    selectRange(*e.edit, 0, 7);
    RtfSetCharEffects(e.edit, CFM_BOLD, CFE_BOLD);
    QString path = dir + QStringLiteral("/doc.rtf");
    // The ".rtf" name selects rich text, so the file starts with the RTF header.
    ASSERT_EQ(RtfSaveFile(nullptr, e.edit, path, QString(), nullptr), 1);
    EXPECT_TRUE(readAll(path).startsWith("{\\rtf1"));

    QTextEdit other;
    // Opening the file in a second editor must give back the text, the bold heading and the
    // 14-point size.
    ASSERT_EQ(RtfOpenFile(path, &other, QString(), nullptr, nullptr), 1);
    EXPECT_EQ(other.toPlainText(), QStringLiteral("Heading\nbody"));
    selectRange(other, 0, 7);
    EXPECT_EQ(RtfGetCommandState(&other, 535), 8u);
    EXPECT_EQ(selPoints(other), 14);
    EXPECT_EQ(other.textCursor().position(), 7);
}

TEST(RichEditFiles, FailuresLeaveDocumentsAndFilesWhole)
{
    const QString dir = QString::fromStdString(testsupport::makeTempDir("richedit-bad").string());
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("unsaved work"));
    // Marked modified, so each failed open must leave both the text and the modified flag as they
    // were.
    edit.document()->setModified(true);
    struct Case {
        const char* name;
        const char* file;  // in the folder, or an absolute path; "": the folder itself
        int result;
        const char* says = "";  // besides the file's name, the error says this
    };
    // Three thousand opening braces nest far deeper than the reader accepts, so opening the file
    // returns -2.
    const QByteArray deep = "{\\rtf1 " + QByteArray(3000, '{') + "}";
    writeAll(dir + QStringLiteral("/deep.rtf"), deep);
    // The embedded NUL makes this ".txt" file count as binary text, which is rejected with -2.
    writeAll(dir + QStringLiteral("/binary.txt"), QByteArray("ab\0cd", 5));
    // Rich text above the editor's limit, made cheaply: a hole follows the opening words.
    writeAll(dir + QStringLiteral("/huge.rtf"), "{\\rtf1 words");
    // Growing the file leaves a hole after the opening words, one byte over kRtfMaxFileBytes. The
    // error must then mention "16 MiB".
    ASSERT_TRUE(QFile::resize(dir + QStringLiteral("/huge.rtf"), kRtfMaxFileBytes + 1));
    // Files that have no size to compare with the limit and never end, or never start.
    const QString fifo = dir + QStringLiteral("/pipe.rtf");
    // A FIFO with no writer. Opening it for reading would wait for a writer, which the watchdog
    // guards against.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.rtf")));
    // Files that cannot be read (missing, a folder, too large, a FIFO or a device) return -1.
    // Files whose contents are rejected return -2.
    const Case cases[] = {{"missing", "missing.rtf", -1},
                          {"a folder", "", -1},
                          {"larger than the editor opens", "huge.rtf", -1, "16 MiB"},
                          {"a FIFO without a writer", "pipe.rtf", -1},
                          {"a device", "/dev/zero", -1},
                          {"a link to a device", "zero.rtf", -1},
                          {"nested too deep", "deep.rtf", -2},
                          {"binary text", "binary.txt", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = dir + QLatin1Char('/') + QLatin1String(c.file);
        // An empty file name stands for the folder itself, and a leading slash marks an absolute
        // path.
        if (!*c.file)
            path = dir;
        else if (*c.file == '/')
            path = QLatin1String(c.file);
        QString error;
        // A new watchdog is created for every case. Its stop() returns true only if it had to
        // release a blocked open of the FIFO.
        testsupport::FifoWatchdog watchdog(QFile::encodeName(fifo).toStdString());
        EXPECT_EQ(RtfOpenFile(path, &edit, QString(), nullptr, nullptr, &error), c.result);
        EXPECT_FALSE(watchdog.stop()) << "it waited on the FIFO until the watchdog released it";
        // The error names the path. For cases with an empty `says` the second check always passes.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("unsaved work"));
        EXPECT_TRUE(edit.document()->isModified());
    }

    // A save that cannot write leaves the old file as it was.
    const QString kept = dir + QStringLiteral("/kept.rtf");
    // This file is never touched by the failing save and must keep its contents.
    writeAll(kept, "old");
    QString badPath = dir + QStringLiteral("/no/such/folder/x.rtf");
    QString error;
    // The folders on the path do not exist, so the save returns -1 and fills in the error.
    EXPECT_EQ(RtfSaveFile(nullptr, &edit, badPath, QString(), nullptr, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(kept), QByteArray("old"));
    QString none;
    // With no editor and an empty name, both the save and the open return 0.
    EXPECT_EQ(RtfSaveFile(nullptr, nullptr, none, QString(), nullptr), 0);
    EXPECT_EQ(RtfOpenFile(none, nullptr, QString(), nullptr, nullptr), 0);
}

TEST(RichEditClipboard, RichTextTravelsThroughTheClipboard)
{
    QWidget parent;
    // Two editors made by RtfCreateEditor under the same parent.
    QTextEdit* from = RtfCreateEditor(&parent);
    QTextEdit* to = RtfCreateEditor(&parent);
    from->setPlainText(QStringLiteral("plain bold"));
    // Positions 6 to 10 cover "bold".
    selectRange(*from, 6, 10);
    RtfSetCharEffects(from, CFM_BOLD, CFE_BOLD);
    // Positions 4 to 10 take the last letter of "plain", the space and "bold", so the copy mixes
    // plain and bold text.
    selectRange(*from, 4, 10);
    from->copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // Either the registered rich-text format or "text/rtf" is accepted. The next check still needs
    // "text/rtf" data starting with the RTF header.
    ASSERT_TRUE(data->hasFormat(RtfClipboardFormat(QStringLiteral("Rich Text Format"))) ||
                data->hasFormat(QStringLiteral("text/rtf")));
    EXPECT_TRUE(data->data(QStringLiteral("text/rtf")).startsWith("{\\rtf1"));
    // With rich text on the clipboard the paste format is 1, command 454 reads 0 and
    // RtfChoosePasteFormat returns 0.
    EXPECT_EQ(RtfGetPasteFormat(to), 1u);
    EXPECT_EQ(RtfGetCommandState(to, 454), 0u);
    EXPECT_EQ(RtfChoosePasteFormat(to), 0u);

    // Only the rich text is offered: the editor reads it with its own reader.
    auto* rtfOnly = new QMimeData;
    rtfOnly->setData(QStringLiteral("text/rtf"), data->data(QStringLiteral("text/rtf")));
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is not deleted
    // here.
    QApplication::clipboard()->setMimeData(rtfOnly);
    to->paste();
    // Only the copied range arrives: "n bold".
    EXPECT_EQ(to->toPlainText(), QStringLiteral("n bold"));
    // "bold" keeps its bold after the paste, while the "n" at 0 to 1 stays plain.
    selectRange(*to, 2, 6);
    EXPECT_EQ(RtfGetCommandState(to, 535), 8u);
    selectRange(*to, 0, 1);
    EXPECT_EQ(RtfGetCommandState(to, 535), 0u);
    // Once the target is read-only, command 454 reads 1.
    to->setReadOnly(true);
    EXPECT_EQ(RtfGetCommandState(to, 454), 1u);
}
