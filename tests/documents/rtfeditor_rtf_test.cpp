// Rich text reading and writing: round trips of every format the editor keeps, files of other
// writers, and damaged or hostile input.
#include "app/panes/rtfeditor.h"
#include "app/panes/rtfeditor_formats.h"
#include "tests/documents/editorselection.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>
#include <QWidget>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// Reads a named fixture from the test data folder whole; when it cannot be opened the expectation
// fails with the name and the caller gets what reading an unopened file gives, an empty array, so
// the test goes on and fails on content.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(VERSEHALL_TEST_DATA_DIR "/documents/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Moves the editor's selection to [from, to) and reads back the record the editor itself reports
// for it, so checks go through the same getter the application uses; the selection stays changed
// after the call.
CHARFORMAT charsAt(QTextEdit& edit, int from, int to)
{
    selectRange(edit, from, to);
    CHARFORMAT cf;
    RtfGetSelCharFormat(&edit, &cf);
    return cf;
}

// An empty selection at pos makes the getter report the paragraph holding pos; the selection stays
// there afterwards.
PARAFORMAT paraAt(QTextEdit& edit, int pos)
{
    selectRange(edit, pos, pos);
    PARAFORMAT pf;
    RtfGetSelParaFormat(&edit, &pf);
    return pf;
}

// Reads the face name up to its first zero character, so the name must end with a zero within
// szFaceName.
QString face(const CHARFORMAT& cf)
{
    return QString::fromUtf16(cf.szFaceName);
}

// Only CFM_FACE is set in the mask, so the setter is asked to change the face and leave the
// selection's other attributes as they are.
CHARFORMAT withFace(const char16_t* name)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE;
    std::u16string_view v(name);
    std::copy(v.begin(), v.end(), cf.szFaceName);
    return cf;
}

// The editor's document written as rich text and read back into a second editor.
void roundTrip(QTextEdit& from, QTextEdit& to)
{
    // The whole document is written, not the selection, so the comparison below also covers the
    // text around any formatted run.
    const QByteArray rtf = RtfGenerate(from.document());
    QString error;
    // An ASSERT in this helper returns only from the helper; the caller carries on after a failed
    // read, and its own checks then fail on the target's content.
    ASSERT_TRUE(RtfStreamIn(&to, rtf, SF_RTF, &error)) << error.toStdString();
    // Raw text keeps object replacement characters and paragraph separators, so a picture or
    // hidden run lost on the way shows up here; the written rich text is printed on failure.
    ASSERT_EQ(to.document()->toRawText(), from.document()->toRawText()) << rtf.toStdString();
}

// The text kept by each object character of the document, in order (hidden text, file names).
QStringList objectTexts(const QTextDocument& doc)
{
    QStringList texts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Each object character adds the fragment's item text once, so a fragment of two
            // object characters in one format yields two equal entries.
            for (QChar c : frag.text()) {
                if (c == QChar::ObjectReplacementCharacter)
                    texts << frag.charFormat().stringProperty(richedit::kItemText);
            }
        }
    }
    return texts;
}

// Leaves the byte in the stack where the locals of the next calls will be.
[[gnu::noinline]] void fillStack(unsigned char fill)
{
    // volatile keeps the writes from being dropped and noinline keeps the frame real, so 32 KiB of
    // stack below the caller hold the byte when the next calls build their locals there.
    volatile unsigned char junk[32768];
    for (auto& b : junk)
        b = fill;
}

}  // namespace

// Each case sets one attribute on "middle" (characters 7 to 13 of "before middle after"), writes
// the document and reads it into a fresh editor, where the run must report the same values and
// "before" (0 to 6) must keep its own.
TEST(RichTextRoundTrip, CharacterFormatsSurvive)
{
    struct Case {
        const char* name;
        CHARFORMAT format;
    };
    // Builds a record whose mask names only the given effects, so the setter is asked about
    // nothing else.
    auto effect = [](DWORD mask, DWORD effects) {
        CHARFORMAT cf;
        cf.dwMask = mask;
        cf.dwEffects = effects;
        return cf;
    };
    // Heights are in twips, 20 to the point: 360 is 18 pt and 210 is 10.5 pt, a size that needs
    // the half points rich text's \fs keeps.
    auto size = [](LONG twips) {
        CHARFORMAT cf;
        cf.dwMask = CFM_SIZE;
        cf.yHeight = twips;
        return cf;
    };
    auto offset = [](LONG twips) {
        CHARFORMAT cf;
        cf.dwMask = CFM_OFFSET;
        cf.yOffset = twips;
        return cf;
    };
    // Colours use the RGB macro's packing; teal differs from red in every channel.
    CHARFORMAT red;
    red.dwMask = CFM_COLOR;
    red.crTextColor = RGB(255, 0, 0);
    CHARFORMAT teal = red;
    teal.crTextColor = RGB(0, 128, 128);
    const Case cases[] = {
        {"bold", effect(CFM_BOLD, CFE_BOLD)},
        {"italic", effect(CFM_ITALIC, CFE_ITALIC)},
        {"underline", effect(CFM_UNDERLINE, CFE_UNDERLINE)},
        {"strike-out", effect(CFM_STRIKEOUT, CFE_STRIKEOUT)},
        {"protected", effect(CFM_PROTECTED, CFE_PROTECTED)},
        {"all effects", effect(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT,
                               CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT)},
        {"18 points", size(360)},
        {"10.5 points", size(210)},
        {"red", red},
        {"teal", teal},
        {"raised 2 points", offset(40)},
        {"lowered 3 points", offset(-60)},
        {"face", withFace(u"DejaVu Serif")},
        {"face with blank and accent", withFace(u"Caf\u00e9 Sans")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextEdit source, target;
        source.setPlainText(QStringLiteral("before middle after"));
        selectRange(source, 7, 13);
        RtfSetSelCharFormat(&source, &c.format);
        // The expected values are what the source editor reports after the setter, not the values
        // asked for, so the case checks the round trip alone and any rounding by the setter does
        // not fail it.
        const CHARFORMAT expected = charsAt(source, 7, 13);
        const CHARFORMAT before = charsAt(source, 0, 6);
        roundTrip(source, target);

        const CHARFORMAT got = charsAt(target, 7, 13);
        // The read-back run must be reported with every mask bit set.
        EXPECT_EQ(got.dwMask, DWORD(CFM_ALL));
        EXPECT_EQ(got.dwEffects, expected.dwEffects);
        EXPECT_EQ(got.yHeight, expected.yHeight);
        EXPECT_EQ(got.yOffset, expected.yOffset);
        // When the source reports automatic colour, crTextColor is not compared.
        if (!(expected.dwEffects & CFE_AUTOCOLOR)) {
            EXPECT_EQ(got.crTextColor, expected.crTextColor);
        }
        EXPECT_EQ(face(got), face(expected));
        // The text around keeps its own format.
        const CHARFORMAT around = charsAt(target, 0, 6);
        EXPECT_EQ(around.dwEffects, before.dwEffects);
        EXPECT_EQ(around.yHeight, before.yHeight);
        // The surrounding text must not pick up the offset of the middle run.
        EXPECT_EQ(around.yOffset, 0);
    }
}

TEST(RichTextRoundTrip, HiddenRunsComeBackAsTheyWereRead)
{
    // Hidden text stands as one object character for each run of one format: reading what was
    // written must give the same runs, whatever the memory the reader's formats were made in held.
    struct Case {
        const char* name;
        QByteArray rtf;
        QStringList objects;
    };
    // The family and name of the face that text without a face of its own is written in.
    QTextDocument probe;
    // The record of an empty format in a blank document gives the face and the pitch-and-family
    // byte that the writer uses for text without a face of its own. The cases below name that face
    // in their font tables, so it must read back as the same run.
    const CHARFORMAT byDefault = richedit::charRecordOf(QTextCharFormat(), &probe);
    // The high nibble of the byte picks the family keyword and the low two bits the pitch: 0x22
    // gives "\fswiss\fprq2". The modulo keeps any nibble within the six keywords.
    static constexpr const char* kFamilies[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern",
                                               "\\fscript", "\\fdecor"};
    const QByteArray family = QByteArray(kFamilies[(byDefault.bPitchAndFamily >> 4) % 6]) +
                              "\\fprq" + QByteArray::number(byDefault.bPitchAndFamily & 0x03);
    QByteArray name;
    for (QChar c : face(byDefault))
        name += c.unicode() < 0x80 ? QByteArray(1, char(c.unicode()))
                                   : "\\u" + QByteArray::number(int16_t(c.unicode())) + "?";
    // The first case is nine bytes with no closing brace: two high bytes of hidden text that must
    // come back as one run holding both characters.
    const Case cases[] = {
        {"two bytes of one format", QByteArray("{\\rtf\\v\xEF\xBB", 9),
         {QString::fromUtf16(u"\u00ef\u00bb")}},
        {"a run of only an object character", QByteArray("{\\rtf1 a{\\v\\u65532?}b}"),
         {QString::fromUtf16(u"\ufffc")}},
        // Text without a face is written in the default face: it is one run with text in that
        // face, however its font was left unnamed.
        {"runs in a font without a name and in the default face",
         "{\\rtf1{\\fonttbl{\\f0\\fnil;}{\\f1" + family + " " + name + ";}}\\v\\f0 a\\f1 b}",
         {QStringLiteral("ab")}},
        {"runs in a font not in the table and in the default face",
         "{\\rtf1{\\fonttbl{\\f1" + family + " " + name + ";}}\\v\\f7 a\\f1 b\\f7 c}",
         {QStringLiteral("abc")}},
        {"runs of one character set in a font without a name and in the default face",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset238;}{\\f1" + family + "\\fcharset238 " + name +
             ";}}\\v\\f0 a\\f1 b}",
         {QStringLiteral("ab")}},
        {"runs in two fonts", QByteArray("{\\rtf{\\fonttbl{\\f0 Alpha;}{\\f1 Beta;}}\\v a\\f1 b}"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        // A font without a name is no font: its family alone does not tell runs apart.
        {"runs apart only in a nameless font's family",
         QByteArray("{\\rtf{\\fonttbl{\\f1\\froman;}}\\v a\\f1 b}"), {QStringLiteral("ab")}},
        {"runs in fonts apart only in a brace",
         QByteArray("{\\rtf{\\fonttbl{\\f0 A;}{\\f1 A\\{;}}\\v a\\f1 b}"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        // Faces are cut to 31 characters: a blank left at the end of a cut one is no part of it.
        {"runs in fonts apart only past a face's length",
         "{\\rtf{\\fonttbl{\\f0 " + QByteArray(30, 'x') + ";}{\\f1 " + QByteArray(30, 'x') +
             " y;}}\\v a\\f1 b}",
         {QStringLiteral("ab")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs three times with the stack first filled with 0x00, 0x5A and 0xFF, and the
        // written text is read back after the opposite fill, so a field the reader leaves unset
        // shows up as runs that differ between passes.
        for (unsigned char fill : {0x00, 0x5A, 0xFF}) {
            SCOPED_TRACE(int(fill));
            // The fill comes right before the parse so the parser's frames land on the filled
            // bytes.
            fillStack(fill);
            QTextDocument doc;
            QString error;
            ASSERT_TRUE(RtfParse(c.rtf, &doc, &error)) << error.toStdString();
            EXPECT_EQ(objectTexts(doc), c.objects);
            const QByteArray written = RtfGenerate(&doc);
            fillStack(0xFF - fill);
            QTextDocument again;
            ASSERT_TRUE(RtfParse(written, &again, &error)) << error.toStdString();
            // Raw text and item texts must both match: the same text split into other runs would
            // pass the first check and fail the second.
            EXPECT_EQ(again.toRawText(), doc.toRawText()) << written.toStdString();
            EXPECT_EQ(objectTexts(again), c.objects) << written.toStdString();
        }
    }
}

TEST(RichTextRoundTrip, WhatWasReadIsWhatIsWritten)
{
    // An object character that is text is written as text, a picture beside it as the picture
    // alone; a group kept for other programs is written under the count of characters that a \uN
    // in it skipped where it was read.
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && dot.save(&buffer, "PNG"));
    // A real one-pixel PNG in a \pict group, hex encoded, so the picture decodes and is shown
    // rather than kept as an unknown group.
    const QByteArray picture = "{\\pict\\pngblip " + png.toHex() + "}";
    struct Case {
        const char* name;
        QByteArray rtf;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"object character in the text", "{\\rtf1 a\\u65532?b}", u"a\ufffcb"},
        {"object character as list text", "{\\rtf1{\\pntext \\u65532?\\tab}item\\par}",
         u"\ufffc\titem"},
        {"object character beside a picture", "{\\rtf1 a\\u65532?" + picture + "\\u65532?b}",
         u"a\ufffc\ufffc\ufffcb"},
        {"two characters skipped in a kept group", "{\\rtf1\\uc2{\\u1 ab\\pict}}", u"\ufffc"},
        {"paragraph mark skipped in a kept group",
         "{\\rtf1\\uc2{\\u1 a\\par\\pict\\wmetafile8 0100}}", u"\ufffc"},
        {"list text skipped in a kept group",
         "{\\rtf1\\uc2 x{\\u1 a\\pntext\\pict\\wmetafile8 0100}y}", u"x\ufffcy"},
        {"nothing skipped in a kept object",
         "{\\rtf1\\uc0 x{\\u1\\object{\\*\\objclass Excel.Sheet.8}{\\*\\objdata 01}}y}",
         u"x\ufffcy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        ASSERT_TRUE(RtfParse(c.rtf, &doc, &error)) << error.toStdString();
        // toRawText shows each object character as U+FFFC and a list's text as read, so the
        // expected string counts both the picture and the characters beside it.
        EXPECT_EQ(doc.toRawText(), QString::fromUtf16(c.shown));
        const QByteArray written = RtfGenerate(&doc);
        QTextDocument again;
        ASSERT_TRUE(RtfParse(written, &again, &error)) << error.toStdString();
        EXPECT_EQ(again.toRawText(), doc.toRawText()) << written.toStdString();
        EXPECT_EQ(objectTexts(again), objectTexts(doc)) << written.toStdString();
        // A third write must equal the second: once read back, the document is a fixed point of
        // writing and reading.
        EXPECT_EQ(RtfGenerate(&again), written);
    }
}

TEST(RichTextRoundTrip, SizesOfTheEditorsCommandsSurvive)
{
    // Every size and offset that the size commands, the font command and the raised and lowered
    // text commands give is saved and read back exactly.
    struct Case {
        const char* name;
        std::function<void(QTextEdit*)> command;
    };
    // Each size case passes an empty face, the size in points and 0 as the last argument.
    auto setSize = [](int points) { return [points](QTextEdit* e) { RtfSetSelFont(e, {}, points, 0); }; };
    const Case cases[] = {
        {"8 pt", setSize(8)},
        {"9 pt", setSize(9)},
        {"11 pt", setSize(11)},
        {"13 pt", setSize(13)},
        {"14 pt", setSize(14)},
        {"22 pt", setSize(22)},
        {"72 pt", setSize(72)},
        {"11 pt, one step up", [](QTextEdit* e) { RtfSetSelFont(e, {}, 11, 0); RtfStepFontSize(e, 2); }},
        {"10 pt, three steps down",
         [](QTextEdit* e) { for (int i = 0; i < 3; ++i) RtfStepFontSize(e, -2); }},
        {"superscript", [](QTextEdit* e) { RtfSetCharEffects(e, CFM_OFFSET, 1); }},
        {"subscript of 11 pt",
         [](QTextEdit* e) { RtfSetSelFont(e, {}, 11, 0); RtfSetCharEffects(e, CFM_OFFSET, -1); }},
        {"superscript shrunk a step",
         [](QTextEdit* e) { RtfSetCharEffects(e, CFM_OFFSET, 1); RtfStepFontSize(e, -2); }},
        {"face and 13 pt",
         [](QTextEdit* e) { RtfSetSelFont(e, QStringLiteral("DejaVu Serif"), 13, 0x12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        QTextEdit* source = new QTextEdit(&parent);
        // The source starts from the editor's reset format, so cases without a size of their own
        // work from the same base size.
        RtfResetFormat(source);
        source->setPlainText(QStringLiteral("before middle after"));
        selectRange(*source, 7, 13);
        c.command(source);
        const CHARFORMAT expected = charsAt(*source, 7, 13);
        int points = 0;
        // The size in points as the editor's font command reports it; the target must report the
        // same number, not only the same twips.
        RtfGetSelFont(source, nullptr, &points);

        QTextEdit* target = new QTextEdit(&parent);
        roundTrip(*source, *target);
        const CHARFORMAT got = charsAt(*target, 7, 13);
        EXPECT_EQ(got.yHeight, expected.yHeight);
        EXPECT_EQ(got.yOffset, expected.yOffset);
        int gotPoints = 0;
        RtfGetSelFont(target, nullptr, &gotPoints);
        EXPECT_EQ(gotPoints, points);
        // A second save writes the same bytes.
        EXPECT_EQ(RtfGenerate(target->document()), RtfGenerate(source->document()));
    }
}

TEST(RichTextRoundTrip, ParagraphFormatsSurvive)
{
    struct Case {
        const char* name;
        DWORD mask;
        WORD alignment;
        LONG start, right, offset;
        std::vector<LONG> tabs;
    };
    // Indents and tab positions are in twips, 1440 to the inch: 720 is half an inch.
    const Case cases[] = {
        {"centred", PFM_ALIGNMENT, PFA_CENTER, 0, 0, 0, {}},
        {"right", PFM_ALIGNMENT, PFA_RIGHT, 0, 0, 0, {}},
        {"justified", PFM_ALIGNMENT, PFA_JUSTIFY, 0, 0, 0, {}},
        {"indents", PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET, 0, 720, 1440, 360, {}},
        {"first line out", PFM_STARTINDENT | PFM_OFFSET, 0, 0, 0, 720, {}},
        {"first line in", PFM_STARTINDENT | PFM_OFFSET, 0, 1440, 0, -720, {}},
        {"tab stops", PFM_TABSTOPS, 0, 0, 0, 0, {720, 2160, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextEdit source, target;
        source.setPlainText(QStringLiteral("one\ntwo\nthree"));
        PARAFORMAT pf;
        pf.dwMask = c.mask;
        pf.wAlignment = c.alignment;
        pf.dxStartIndent = c.start;
        pf.dxRightIndent = c.right;
        pf.dxOffset = c.offset;
        // cTabCount is taken from the vector and the positions copied into rgxTabs; at most three
        // stops here.
        pf.cTabCount = short(c.tabs.size());
        std::copy(c.tabs.begin(), c.tabs.end(), pf.rgxTabs);
        // "one\n" fills positions 0 to 3, so 5 is the 'w' of "two" and only the middle paragraph
        // is changed.
        selectRange(source, 5, 5);  // inside "two"
        RtfSetSelParaFormat(&source, &pf);
        const PARAFORMAT expected = paraAt(source, 5);
        roundTrip(source, target);

        const PARAFORMAT got = paraAt(target, 5);
        EXPECT_EQ(got.wAlignment, expected.wAlignment);
        EXPECT_EQ(got.dxStartIndent, expected.dxStartIndent);
        EXPECT_EQ(got.dxRightIndent, expected.dxRightIndent);
        EXPECT_EQ(got.dxOffset, expected.dxOffset);
        ASSERT_EQ(got.cTabCount, expected.cTabCount);
        for (int i = 0; i < got.cTabCount; ++i)
            EXPECT_EQ(got.rgxTabs[i], expected.rgxTabs[i]);
        // Neighbouring paragraphs stay plain.
        EXPECT_EQ(paraAt(target, 0).wAlignment, PFA_LEFT);
        EXPECT_EQ(paraAt(target, 0).dxStartIndent, 0);
    }
}

TEST(RichTextRoundTrip, BulletsAndTextSurvive)
{
    QTextEdit source, target;
    source.setPlainText(QStringLiteral("intro\nfirst\nsecond\nend"));
    // In "intro\nfirst\nsecond\nend", 6 is the start of "first" and 14 lies inside "second" (12 to
    // 17), so the selection touches the second and third paragraphs only.
    selectRange(source, 6, 14);  // "first" and "second"
    // The call's result is checked only for true; what it did is checked through the bullets read
    // back below.
    ASSERT_TRUE(RtfSetParaAlignment(&source, nullptr, 0, 1));
    roundTrip(source, target);
    // Paragraph starts: "intro" 0, "first" 6, "second" 12 and "end" 19, each one past the previous
    // paragraph's end.
    const int positions[] = {0, 6, 12, 19};
    const bool bulleted[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i) {
        const PARAFORMAT pf = paraAt(target, positions[i]);
        EXPECT_EQ(pf.wNumbering == PFN_BULLET, bulleted[i]) << i;
        // A bulleted paragraph comes back with an offset of 360 twips, a quarter inch, the others
        // with none.
        EXPECT_EQ(pf.dxOffset, bulleted[i] ? 360 : 0) << i;
    }
}

TEST(RichTextRoundTrip, SpecialCharactersAndEmptyParagraphs)
{
    // Texts the writer must escape or encode: backslash and braces, characters beyond Latin-1 and
    // one beyond the 16-bit range, no-break space, soft hyphen and line separator, empty
    // paragraphs, an empty text, and text that reads like control words.
    const QString texts[] = {
        QStringLiteral("back\\slash {braces} and\ttab"),
        QString::fromUtf16(u"Greek \u03b1\u03b2\u03b3, CJK \u4f60\u597d, emoji \U0001F600"),
        QString::fromUtf16(u"no\u00a0break, soft\u00adhyphen, line\u2028break"),
        QStringLiteral("\n\nafter two empty\n\n"),
        QString(),
        QStringLiteral("-1234 \\par {\\b not a control}"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QTextEdit source, target;
        // insertText turns each "\n" into a new paragraph, so "\n\nafter two empty\n\n" makes
        // five.
        QTextCursor(source.document()).insertText(text);
        roundTrip(source, target);
        // Paragraph counts are compared as well; an empty text still has one paragraph on both
        // sides.
        EXPECT_EQ(target.document()->blockCount(), source.document()->blockCount());
    }
}

TEST(RichTextRoundTrip, ParagraphMarksKeepTheirFormat)
{
    // A paragraph mark has a format of its own, apart from the text before it: it gives an empty
    // line its height and the text typed at the paragraph's end its look.
    struct Case {
        const char* name;
        QByteArray rtf;
    };
    // Font 1 differs from font 0 in family and face; the colour table's first entry is empty, the
    // automatic colour, so \cf1 is red.
    const QByteArray fonts = "{\\fonttbl{\\f0\\fswiss DejaVu Sans;}{\\f1\\froman DejaVu Serif;}}";
    const QByteArray colors = "{\\colortbl;\\red255\\green0\\blue0;}";
    const Case cases[] = {
        {"bold words, plain mark", "{\\rtf1{\\b bold words}\\par}"},
        {"italic words, plain mark", "{\\rtf1{\\i italic}\\par}"},
        {"underlined words, plain mark", "{\\rtf1{\\ul underlined}\\par}"},
        {"struck words, plain mark", "{\\rtf1{\\strike struck}\\par}"},
        {"words in another face", "{\\rtf1" + fonts + "{\\f1 serif}\\par}"},
        {"words in another size", "{\\rtf1{\\fs40 big}\\par}"},
        {"red words, automatic mark", "{\\rtf1" + colors + "{\\cf1 red}\\par}"},
        {"raised words", "{\\rtf1{\\up6 raised}\\par}"},
        {"plain words, bold mark", "{\\rtf1 plain words\\b\\par}"},
        {"plain words, mark in another face and size",
         "{\\rtf1" + fonts + " plain\\f1\\fs40\\par}"},
        {"plain words, red mark", "{\\rtf1" + colors + " plain\\cf1\\par}"},
        {"second paragraph", "{\\rtf1 one\\par{\\b two}\\par three\\par}"},
        {"picture last, bold mark",
         "{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000000d4948445200000001000000010806000000"
         "1f15c4890000000d49444154789c63f8cfc0f01f00050001ff89993d1d0000000049454e44ae426082}"
         "\\b\\par}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        ASSERT_TRUE(RtfParse(c.rtf, &doc, &error)) << error.toStdString();
        const QByteArray written = RtfGenerate(&doc);
        QTextDocument again;
        ASSERT_TRUE(RtfParse(written, &again, &error)) << error.toStdString();
        ASSERT_EQ(again.blockCount(), doc.blockCount()) << written.toStdString();
        for (QTextBlock a = doc.begin(), b = again.begin(); a.isValid();
             a = a.next(), b = b.next()) {
            SCOPED_TRACE(a.blockNumber());
            // A block's char format is the format of its paragraph mark; the marks of the first
            // document and of the re-read one are compared as the editor's records, block by
            // block.
            const CHARFORMAT mark = richedit::charRecordOf(a.charFormat(), &doc);
            const CHARFORMAT back = richedit::charRecordOf(b.charFormat(), &again);
            // sameCharRecord gives the verdict; the field checks below name which field differs
            // when it fails.
            EXPECT_TRUE(richedit::sameCharRecord(back, mark)) << written.toStdString();
            EXPECT_EQ(back.dwEffects, mark.dwEffects);
            EXPECT_EQ(back.yHeight, mark.yHeight);
            EXPECT_EQ(back.yOffset, mark.yOffset);
            EXPECT_EQ(face(back), face(mark));
        }
    }
}

TEST(RichTextReading, WordPadFile)
{
    QTextEdit edit;
    QString error;
    ASSERT_TRUE(RtfStreamIn(&edit, fixture("wordpad.rtf"), SF_RTF, &error)) << error.toStdString();
    QTextDocument* doc = edit.document();
    // Five paragraphs: the title, a line of runs, two bulleted items and a line with raised and
    // lowered digits.
    ASSERT_EQ(doc->blockCount(), 5);
    EXPECT_EQ(doc->findBlockByNumber(0).text(), QStringLiteral("Title"));
    EXPECT_EQ(doc->findBlockByNumber(1).text(),
              QStringLiteral("Plain bold, italic, under, gone, red and Times."));
    EXPECT_EQ(doc->findBlockByNumber(2).text(), QStringLiteral("first"));
    EXPECT_EQ(doc->findBlockByNumber(3).text(), QStringLiteral("second"));
    EXPECT_EQ(doc->findBlockByNumber(4).text(), QString::fromUtf16(u"Caf\u00e9 x2 H2O"));

    // "Title" is positions 0 to 5; 320 twips is 16 pt.
    const CHARFORMAT title = charsAt(edit, 0, 5);
    EXPECT_TRUE(title.dwEffects & CFE_BOLD);
    EXPECT_EQ(title.yHeight, 320);
    EXPECT_EQ(face(title), QStringLiteral("Arial"));
    EXPECT_EQ(paraAt(edit, 0).wAlignment, PFA_CENTER);

    const int line = doc->findBlockByNumber(1).position();
    struct Run {
        int from, to;
        DWORD effects;
    };
    // Offsets within "Plain bold, italic, under, gone, red and Times.": "Plain" 0 to 5, "bold" 6
    // to 10, "italic" 12 to 18, "under" 20 to 25, "gone" 27 to 31, each at 10 pt (200 twips) with
    // only its own effect.
    const Run runs[] = {{0, 5, 0},           {6, 10, CFE_BOLD},    {12, 18, CFE_ITALIC},
                        {20, 25, CFE_UNDERLINE}, {27, 31, CFE_STRIKEOUT}};
    for (const Run& r : runs) {
        const CHARFORMAT cf = charsAt(edit, line + r.from, line + r.to);
        // Only the four effects are compared, so other effect bits the reader sets do not matter
        // here.
        EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT),
                  r.effects)
            << r.from;
        EXPECT_EQ(cf.yHeight, 200) << r.from;
    }
    // "red" is 33 to 36; its colour must be explicit, not automatic.
    const CHARFORMAT red = charsAt(edit, line + 33, line + 36);
    EXPECT_FALSE(red.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(red.crTextColor, RGB(255, 0, 0));
    // "Times" is 41 to 46, in its own face at 12 pt (240 twips).
    const CHARFORMAT times = charsAt(edit, line + 41, line + 46);
    EXPECT_EQ(face(times), QStringLiteral("Times New Roman"));
    EXPECT_EQ(times.yHeight, 240);

    for (int n : {2, 3}) {
        const PARAFORMAT pf = paraAt(edit, doc->findBlockByNumber(n).position());
        EXPECT_EQ(pf.wNumbering, PFN_BULLET) << n;
        // Bullets come with no start indent and a 360-twip offset, as the round trip test expects
        // of the editor's own bullets.
        EXPECT_EQ(pf.dxStartIndent, 0) << n;
        EXPECT_EQ(pf.dxOffset, 360) << n;
    }
    // In "Café x2 H2O", 'x' is at 5, its '2' at 6, 'H' at 8, the second '2' at 9 and 'O' at 10.
    const int last = doc->findBlockByNumber(4).position();
    const PARAFORMAT pf = paraAt(edit, last);
    EXPECT_EQ(pf.wNumbering, 0);
    EXPECT_EQ(pf.dxStartIndent, 720);
    EXPECT_EQ(pf.dxRightIndent, 1440);
    ASSERT_EQ(pf.cTabCount, 2);
    EXPECT_EQ(pf.rgxTabs[0], 1440);
    EXPECT_EQ(pf.rgxTabs[1], 2880);
    EXPECT_EQ(charsAt(edit, last + 6, last + 7).yOffset, 60);   // x\up6 2
    EXPECT_EQ(charsAt(edit, last + 9, last + 10).yOffset, -40); // H\dn4 2
    EXPECT_EQ(charsAt(edit, last + 10, last + 11).yOffset, 0);
}

TEST(RichTextReading, WordFile)
{
    QTextEdit edit;
    QString error;
    ASSERT_TRUE(RtfStreamIn(&edit, fixture("word.rtf"), SF_RTF, &error)) << error.toStdString();
    QTextDocument* doc = edit.document();
    // Four paragraphs: the quoted line, two list items and a field's result with text after it;
    // the plain text is printed when the count differs.
    ASSERT_EQ(doc->blockCount(), 4) << doc->toPlainText().toStdString();
    EXPECT_EQ(doc->findBlockByNumber(0).text(),
              QString::fromUtf16(u"Hello world \u201cquoted\u201d \u2013 \u20ac euro"));
    // A bulleted list item keeps its bullet; a numbered one keeps its number as text.
    EXPECT_EQ(doc->findBlockByNumber(1).text(), QStringLiteral("bullet item"));
    EXPECT_EQ(paraAt(edit, doc->findBlockByNumber(1).position()).wNumbering, PFN_BULLET);
    EXPECT_EQ(doc->findBlockByNumber(2).text(), QStringLiteral("1.\tnumbered item"));
    EXPECT_EQ(paraAt(edit, doc->findBlockByNumber(2).position()).wNumbering, 0);
    // A field shows its result, never its instruction.
    EXPECT_EQ(doc->findBlockByNumber(3).text(), QStringLiteral("link text after"));

    // "world" is 6 to 11 of the first line: bold, blue, Verdana, 12 pt.
    const CHARFORMAT world = charsAt(edit, 6, 11);
    EXPECT_TRUE(world.dwEffects & CFE_BOLD);
    EXPECT_EQ(world.crTextColor, RGB(0, 0, 255));
    EXPECT_EQ(face(world), QStringLiteral("Verdana"));
    EXPECT_EQ(world.yHeight, 240);
    const int link = doc->findBlockByNumber(3).position();
    // The first 9 characters of the last paragraph, "link text", are the field's result and keep
    // its underline.
    EXPECT_TRUE(charsAt(edit, link, link + 9).dwEffects & CFE_UNDERLINE);
    // The bulleted item keeps a 360-twip start indent, unlike the WordPad bullets above.
    EXPECT_EQ(paraAt(edit, doc->findBlockByNumber(1).position()).dxStartIndent, 360);
}

TEST(RichTextReading, CodePageOfTheFont)
{
    // The two CJK characters must decode in the code page their font names and take the CJK face;
    // ", A" after them stays in Arial.
    QTextEdit edit;
    QString error;
    ASSERT_TRUE(RtfStreamIn(&edit, fixture("cjk.rtf"), SF_RTF, &error)) << error.toStdString();
    // Raw text holds the two characters and ", A", with no paragraph separator.
    EXPECT_EQ(edit.document()->toRawText(), QString::fromUtf16(u"\u4f60\u597d, A"));
    EXPECT_EQ(face(charsAt(edit, 0, 2)), QString::fromUtf16(u"\u5b8b\u4f53"));
    EXPECT_EQ(face(charsAt(edit, 2, 5)), QStringLiteral("Arial"));
}

// The picture of the LibreOffice fixture: the PNG in its \pngblip group.
QByteArray fixturePicture()
{
    // The hex of the fixture's picture is taken from after the first "\pngblip" to the next '}';
    // fromHex skips characters that are not hex digits, such as line breaks.
    const QByteArray rtf = fixture("libreoffice.rtf");
    const qsizetype from = rtf.indexOf("\\pngblip") + int(strlen("\\pngblip"));
    const qsizetype to = rtf.indexOf('}', from);
    return QByteArray::fromHex(rtf.mid(from, to - from));
}

// The one image of a document: its format and the picture data it keeps.
QTextImageFormat imageOf(const QTextDocument& doc, int* count = nullptr)
{
    QTextImageFormat found;
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                found = it.fragment().charFormat().toImageFormat();
                ++n;
            }
        }
    }
    if (count)
        *count = n;
    return found;
}

TEST(RichTextReading, LibreOfficeFileWithPictureTableListAndHiddenText)
{
    QWidget parent;
    QTextEdit* edit = RtfCreateEditor(&parent);
    QString error;
    ASSERT_TRUE(RtfStreamIn(edit, fixture("libreoffice.rtf"), SF_RTF, &error)) << error.toStdString();
    // toRawText separates paragraphs with U+2029, so splitting on it gives the paragraphs with
    // their object characters in place.
    const QStringList paragraphs = edit->document()->toRawText().split(QChar(0x2029));
    const QStringList expected = {
        QStringLiteral("Before the picture."),
        QStringLiteral("\ufffc after the picture."),
        QStringLiteral("cell one\tcell two\t"),
        QStringLiteral("first item"),
        QStringLiteral("second item"),
        QStringLiteral("Shown \ufffctext."),
    };
    EXPECT_EQ(paragraphs, expected);

    // The picture: its PNG as it was, shown at its goal size scaled by 200 % (0.5 by 0.25 inch).
    const QByteArray png = fixturePicture();
    ASSERT_FALSE(png.isEmpty());
    int images = 0;
    // One picture in the whole document.
    const QTextImageFormat image = imageOf(*edit->document(), &images);
    EXPECT_EQ(images, 1);
    const QImage shown = edit->document()
                             ->resource(QTextDocument::ImageResource, QUrl(image.name()))
                             .value<QImage>();
    // The decoded picture is 24 by 12 pixels; its shown size comes from the goal size, not from
    // its pixels.
    EXPECT_EQ(shown.size(), QSize(24, 12));
    // The shown width is 720 twips, half an inch, in device pixels: at 96 dpi 720 * 96 / 1440 =
    // 48; the height, 360 twips, is 24 pixels at 96 dpi.
    EXPECT_NEAR(image.width(), 720 * parent.logicalDpiX() / 1440.0, 1.0);
    EXPECT_NEAR(image.height(), 360 * parent.logicalDpiY() / 1440.0, 1.0);
    // 1 + the first paragraph's length is the start of the second, past its separator; the
    // paragraph with the picture is centred.
    EXPECT_EQ(paraAt(*edit, 1 + paragraphs[0].size()).wAlignment, PFA_CENTER);
    // The list's bullets, and the hidden text not shown.
    const int list = int(paragraphs[0].size() + paragraphs[1].size() + paragraphs[2].size()) + 3;
    EXPECT_EQ(paraAt(*edit, list).wNumbering, PFN_BULLET);
    // The fifth paragraph starts one past the end of the fourth.
    EXPECT_EQ(paraAt(*edit, list + int(paragraphs[3].size()) + 1).wNumbering, PFN_BULLET);
    // The hidden "secret" is not in the plain text, though the document keeps it.
    EXPECT_FALSE(edit->toPlainText().contains(QStringLiteral("secret")));

    // Saved: the picture's data and the hidden text are written again, and read back alike.
    const QByteArray rtf = RtfGenerate(edit->document());
    EXPECT_TRUE(rtf.contains("\\pngblip")) << rtf.toStdString();
    // Hidden text is written back as its own \v group.
    EXPECT_TRUE(rtf.contains("{\\v secret }")) << rtf.toStdString();
    QTextEdit* again = RtfCreateEditor(&parent);
    ASSERT_TRUE(RtfStreamIn(again, rtf, SF_RTF, &error));
    // Reading the saved text gives the same raw text, object characters included.
    EXPECT_EQ(again->document()->toRawText(), edit->document()->toRawText());
    const QTextImageFormat back = imageOf(*again->document());
    EXPECT_EQ(again->document()->resource(QTextDocument::ImageResource, QUrl(back.name())).value<QImage>(),
              shown);
    // The read-back image keeps the same shown width within half a pixel.
    EXPECT_NEAR(back.width(), image.width(), 0.5);
    // The fixture read again still yields the same PNG bytes.
    EXPECT_EQ(fixturePicture(), png);
    // A second save of the read-back document writes the same bytes.
    EXPECT_EQ(RtfGenerate(again->document()), rtf);
}

// A JPEG picture is shown, and written back as the same JPEG bytes, not converted.
TEST(RichTextReading, JpegPictureIsReadAndWrittenBack)
{
    // A gradient gives the JPEG varied content; x * 8 stays under 256 for 32 columns and y * 16
    // under 256 for 16 rows.
    QImage drawn(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            drawn.setPixel(x, y, qRgb(x * 8, y * 16, 128));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && drawn.save(&buffer, "JPEG"));
    // FF D8 is the JPEG start-of-image marker: the bytes are a real JPEG.
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    // The picture's data as written: the hex digits after its last size keyword.
    auto written = [](const QByteArray& rtf) {
        const qsizetype at = rtf.indexOf("\\jpegblip");
        qsizetype from = rtf.indexOf("\\pichgoal", at) + int(strlen("\\pichgoal"));
        while (from < rtf.size() && (std::isdigit(uchar(rtf[from])) || rtf[from] == '-'))
            ++from;
        return QByteArray::fromHex(rtf.mid(from, rtf.indexOf('}', from) - from).simplified());
    };

    // 32 by 16 pixels with a goal size of 960 by 480 twips, two-thirds by one-third of an inch.
    const QByteArray rtf = "{\\rtf1 before {\\pict\\jpegblip\\picw32\\pich16\\picwgoal960\\pichgoal480 " +
                           jpeg.toHex() + "} after\\par}";
    QWidget parent;
    QTextEdit* edit = RtfCreateEditor(&parent);
    QString error;
    ASSERT_TRUE(RtfStreamIn(edit, rtf, SF_RTF, &error)) << error.toStdString();
    // The picture stands as one object character between the words.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("before \ufffc after"));
    int images = 0;
    const QTextImageFormat image = imageOf(*edit->document(), &images);
    ASSERT_EQ(images, 1);
    const QImage shown =
        edit->document()->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(32, 16));
    // 960 twips at 96 dpi are 960 * 96 / 1440 = 64 pixels.
    EXPECT_NEAR(image.width(), 960 * parent.logicalDpiX() / 1440.0, 1.0);

    const QByteArray saved = RtfGenerate(edit->document());
    // The keywords come back in this order and of the JPEG kind; the next check shows no PNG was
    // written instead.
    EXPECT_TRUE(saved.contains("{\\pict\\jpegblip\\picw32\\pich16\\picwgoal960\\pichgoal480")) << saved.left(200).toStdString();
    EXPECT_FALSE(saved.contains("\\pngblip"));
    // The hex written back decodes to the JPEG bytes given, unchanged.
    EXPECT_EQ(written(saved), jpeg);
    QTextEdit* again = RtfCreateEditor(&parent);
    ASSERT_TRUE(RtfStreamIn(again, saved, SF_RTF, &error)) << error.toStdString();
    EXPECT_EQ(again->toPlainText(), edit->toPlainText());
    EXPECT_EQ(RtfGenerate(again->document()), saved);
}

TEST(RichTextReading, GroupsTheEditorCannotShowAreKeptWhole)
{
    // Each case is a group the editor cannot show: it must stand as one object character and be
    // written back unchanged, so a second read and save reproduce it.
    struct Case {
        const char* name;
        const char* group;
        // When null, the whole group must appear in the saved text.
        const char* kept = nullptr;  // what is written back when not the whole group
        // The default: the group as one object character between the words.
        const char16_t* shown = u"before \ufffc after";
    };
    const Case cases[] = {
        {"object of another program",
         "{\\object\\objemb{\\*\\objclass Excel.Sheet.8}\\objw200\\objh100{\\*\\objdata 0105000002}"
         "{\\result{\\pict\\wmetafile8 0a0b}}}"},
        {"metafile picture", "{\\pict\\wmetafile8\\picw10\\pich10 0100090000}"},
        {"picture of another kind", "{\\pict\\emfblip 01000000}"},
        {"picture that does not decode", "{\\pict\\pngblip 89504e47}"},
        {"package that does not parse", "{\\object{\\*\\objclass Package}{\\*\\objdata 01}}"},
        {"formats before the picture", "{\\plain\\b\\pict\\wmetafile8 0100}"},
        // What the group shows before its picture or object is the document's text, written as
        // such; kept with the group too, it would come back twice.
        {"text before the picture", "{t\\pict\\jpegblip 00}", "{\\pict\\jpegblip 00}",
         u"before t\ufffc after"},
        {"paragraph before the picture", "{t\\par\\pict\\wmetafile8 0100}",
         "{\\pict\\wmetafile8 0100}", u"before t\n\ufffc after"},
        {"list text before the picture", "{{\\pntext 1.\\tab}\\pict\\wmetafile8 0100}",
         "{\\pict\\wmetafile8 0100}", u"1.\tbefore \ufffc after"},
        {"text before the object", "{\\b t\\object{\\*\\objclass Excel.Sheet.8}{\\*\\objdata 01}}",
         "{\\object{\\*\\objclass Excel.Sheet.8}{\\*\\objdata 01}}", u"before t\ufffc after"},
        {"kept group before the picture", "{{\\pict\\emfblip 01}\\pict\\emfblip 02}",
         "{\\pict\\emfblip 02}", u"before \ufffc\ufffc after"},
        // What the group holds is no format of the paragraph around it.
        {"numbering in a picture", "{\\pict\\*\\pn\\pnlvlblt\\wmetafile8 0100}"},
        {"numbering in an object",
         "{\\object\\*\\pn\\pnlvlblt{\\*\\objclass Excel.Sheet.8}{\\*\\objdata 01}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray group(c.group);
        // Each group sits between "before" and "after" in one paragraph.
        const QByteArray rtf = "{\\rtf1 before " + group + " after\\par}";
        QTextEdit edit;
        QString error;
        ASSERT_TRUE(RtfStreamIn(&edit, rtf, SF_RTF, &error)) << error.toStdString();
        const QString text = edit.toPlainText();
        EXPECT_EQ(text, QString::fromUtf16(c.shown));
        const QByteArray saved = RtfGenerate(edit.document());
        // The saved text holds the kept part where one is given, else the group exactly as given.
        EXPECT_TRUE(saved.contains(c.kept ? QByteArray(c.kept) : group)) << saved.toStdString();
        // Paragraph 0 must not pick up numbering, including a \pn inside a picture or object
        // group.
        EXPECT_EQ(paraAt(edit, 0).wNumbering, 0);
        QTextEdit again;
        ASSERT_TRUE(RtfStreamIn(&again, saved, SF_RTF, &error));
        EXPECT_EQ(again.toPlainText(), text);
        // Saving the read-back document gives the same bytes, so a kept group is not wrapped or
        // changed again.
        EXPECT_EQ(RtfGenerate(again.document()), saved);
    }
}

namespace {

// A small PNG of one colour, as hex digits.
QByteArray pngHex(QRgb colour)
{
    // 4 by 2 pixels of one colour, PNG encoded and returned as hex, ready to sit in a \pict group.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// The picture data of the document's images, in order.
QList<QByteArray> imagesOf(const QTextDocument& doc)
{
    QList<QByteArray> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                // The picture data is added once per image character, so a fragment of two image
                // characters in one format gives two entries.
                for (int i = 0; i < it.fragment().length(); ++i)
                    images << f.property(richedit::kItemData).toByteArray();
            }
        }
    }
    return images;
}

}  // namespace

// Floating pictures, text boxes and groups of shapes are read where they stand, each picture and
// each box's text once; what only draws the shape is no text.
TEST(RichTextReading, ShapesAreReadWhereTheyStand)
{
    struct Case {
        const char* name;
        // %A and %B are replaced with the hex of a red and a blue picture before parsing.
        const char* shape;  // %A and %B stand for two pictures
        const char16_t* shown;
        // Letters of the pictures expected among the shown images, in document order; empty when
        // none is shown.
        const char* pictures;  // which pictures are shown, in order
        // Counted as occurrences of "{\pict" in the saved text.
        int written;           // pictures written back (shown ones and those kept whole)
        const char* kept = nullptr;  // rich text the saved file holds
    };
    const Case cases[] = {
        {"floating picture with its result",
         "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1800\\shpbottom900\\shpwr3\\shpz0"
         "\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip"
         "\\picw4\\pich2 %A}}}}{\\shprslt\\par\\pard\\pvpara\\posx0\\posy0\\absw1800\\absh900 "
         "{\\pict\\wmetafile8 0100}\\par\\pard}}",
         u"Before.\n\ufffcAfter.", "A", 1},
        {"floating picture without a result",
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip %A}}}}}",
         u"Before.\n\ufffcAfter.", "A", 1},
        {"picture only in the result",
         "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}}{\\shprslt{\\*\\shppict{\\pict"
         "\\pngblip %A}}{\\nonshppict{\\pict\\wmetafile8 0100}}}}",
         u"Before.\n\ufffcAfter.", "A", 1},
        {"shape with nothing of its own",
         "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}}{\\shprslt Drawn\\par}}",
         u"Before.\nDrawn\nAfter.", "", 0},
        {"text box",
         "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard\\qc\\b Box text\\par}}"
         "{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext\\pard Box text\\par}}}}",
         u"Before.\nBox text\nAfter.", "", 0},
        {"text box whose result repeats its text",
         "{\\shp{\\*\\shpinst{\\shptxt Box text\\par}}{\\shprslt\\pard Box text\\par}}",
         u"Before.\nBox text\nAfter.", "", 0},
        {"group of two pictures",
         "{\\shpgrp{\\*\\shpinst{\\sp{\\sn groupLeft}{\\sv 0}}"
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip %A}}}}}"
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip %B}}}}}}"
         "{\\shprslt{\\pict\\wmetafile8 0100}}}",
         u"Before.\n\ufffc\ufffcAfter.", "AB", 2},
        {"nested group with a picture and a text box",
         "{\\shpgrp{\\*\\shpinst{\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv "
         "{\\pict\\pngblip %A}}}}}}}{\\shp{\\*\\shpinst{\\shptxt Box\\par}}}}"
         "{\\shprslt{\\pict\\wmetafile8 0100}Box\\par}}",
         u"Before.\n\ufffcBox\nAfter.", "A", 1},
        {"inline picture beside a floating one",
         "{\\*\\shppict{\\pict\\pngblip %A}}{\\nonshppict{\\pict\\wmetafile8 0100}} "
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip %B}}}}"
         "{\\shprslt{\\pict\\wmetafile8 0200}}}",
         u"Before.\n\ufffc \ufffcAfter.", "AB", 2},
        {"picture of a kind that is kept whole",
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\emfblip 0100}}}}"
         "{\\shprslt{\\pict\\wmetafile8 0200}}}",
         u"Before.\n\ufffcAfter.", "", 1, "{\\pict\\emfblip 0100}"},
        {"properties that are text",
         "{\\shp{\\*\\shpinst{\\sp{\\sn wzName}{\\sv Picture 1}}{\\sp{\\sn wzDescription}{\\sv "
         "caf\\'e9 \\u1234?{\\*\\x y}}}{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip %B}}}"
         "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip %A}}}}}",
         u"Before.\n\ufffcAfter.", "A", 1},
        {"shape data before its picture in the picture's group",
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {x\\b\\pict\\emfblip 01}}}}}",
         u"Before.\n\ufffcAfter.", "", 1, "{\\pict\\emfblip 01}"},
        {"skip count of the shape for its kept picture",
         "{\\shp\\uc2{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\emfblip\\u1234ab 01}}}}}",
         u"Before.\n\ufffcAfter.", "", 1, "\\uc2{\\pict\\emfblip\\u1234ab 01}\\uc1"},
    };
    // Red and blue, so the two pictures are told apart by their data.
    const QByteArray a = pngHex(qRgb(255, 0, 0));
    const QByteArray b = pngHex(qRgb(0, 0, 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each shape stands between a "Before." and an "After." paragraph.
        const QByteArray rtf = "{\\rtf1\\ansi Before.\\par" +
                               QByteArray(c.shape).replace("%A", a).replace("%B", b) +
                               "After.\\par}";
        QList<QByteArray> pictures;
        // Expected data: each letter decoded back to its PNG bytes.
        for (const char* p = c.pictures; *p; ++p)
            pictures << QByteArray::fromHex(*p == 'A' ? a : b);
        QTextEdit edit;
        QString error;
        ASSERT_TRUE(RtfStreamIn(&edit, rtf, SF_RTF, &error)) << error.toStdString();
        EXPECT_EQ(edit.toPlainText().toStdString(), QString::fromUtf16(c.shown).toStdString());
        // Only pictures shown as images count: the fillBlip picture and the metafile results and
        // fallbacks in the cases are not among them.
        EXPECT_EQ(imagesOf(*edit.document()), pictures);
        // The shape's formats stay in it.
        const int after = int(edit.toPlainText().indexOf(QStringLiteral("After.")));
        EXPECT_FALSE(charsAt(edit, after, after + 6).dwEffects & CFE_BOLD);
        EXPECT_EQ(paraAt(edit, after).wAlignment, PFA_LEFT);

        // Saved as inline pictures, each once, and read back alike.
        const QByteArray saved = RtfGenerate(edit.document());
        // Each shown picture and each kept group is written once as an inline \pict; the metafiles
        // in \shprslt and \nonshppict are not written.
        EXPECT_EQ(saved.count("{\\pict"), c.written) << saved.toStdString();
        // A text box's text is written as many times as it is shown: once, or not at all.
        EXPECT_EQ(saved.count("Box"), QString::fromUtf16(c.shown).count(QStringLiteral("Box")));
        if (c.kept) {
            EXPECT_TRUE(saved.contains(c.kept)) << saved.toStdString();
        }
        QTextEdit again;
        ASSERT_TRUE(RtfStreamIn(&again, saved, SF_RTF, &error)) << error.toStdString();
        EXPECT_EQ(again.toPlainText().toStdString(), edit.toPlainText().toStdString());
        EXPECT_EQ(imagesOf(*again.document()), pictures);
        // Saving again gives the same bytes.
        EXPECT_EQ(RtfGenerate(again.document()), saved);
    }
}

TEST(RichTextReading, CodePagesThatHoldALetterBackLoseNone)
{
    // Vietnamese text keeps each letter back until it knows no combining mark follows: the
    // letter before a group, a control word or the end is still text, read once.
    struct Case {
        const char* name;
        QByteArray rtf;
        const char16_t* shown;
    };
    // Code page 1258 combines a held letter with a following combining mark: "a\'ec" reads as
    // U+00E1, while a byte that maps to no character reads as U+FFFD after the letter.
    const Case cases[] = {
        {"last letter of the file", "{\\rtf1\\ansi\\ansicpg1258 Hello}", u"Hello"},
        {"letter before a paragraph mark", "{\\rtf1\\ansicpg1258 ab\\par cd}", u"ab\ncd"},
        {"letter and its combining mark", "{\\rtf1\\ansicpg1258 a\\'ec}", u"\u00e1"},
        {"letter before a byte of no letter", "{\\rtf1\\ansicpg1258 a\\'81}", u"a\ufffd"},
        {"letter before an object", QByteArray("{\\rtf{\\ansicpg1258\xff\\object}"),
         u"\u00ff\ufffc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        ASSERT_TRUE(RtfParse(c.rtf, &doc, &error)) << error.toStdString();
        // toPlainText shows the paragraph mark as "\n".
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf16(c.shown));
        const QByteArray written = RtfGenerate(&doc);
        QTextDocument again;
        ASSERT_TRUE(RtfParse(written, &again, &error)) << error.toStdString();
        // Read again, the written text must give the same raw text.
        EXPECT_EQ(again.toRawText(), doc.toRawText()) << written.toStdString();
    }
}

TEST(RichTextReading, TabStopsKeepTheirAlignmentInOrder)
{
    struct Case {
        const char* name;
        const char* tabs;
        // The alignment sits above bit 24: 1440 | TAB_CENTER << 24 is a centred stop at one inch.
        std::vector<LONG> expected;  // position | alignment << 24
    };
    const Case cases[] = {
        {"left stops out of order", "\\tx2880\\tx720", {720, 2880}},
        {"right, centre and decimal", "\\tqr\\tx4320\\tqc\\tx1440\\tqdec\\tx2880\\tx5760",
         {1440 | TAB_CENTER << 24, 2880 | TAB_DECIMAL << 24, 4320 | TAB_RIGHT << 24, 5760}},
        {"a position given twice: the last one", "\\tx720\\tqr\\tx720", {720 | TAB_RIGHT << 24}},
        {"alignment only for the next stop", "\\tqc\\tx720\\tx1440", {720 | TAB_CENTER << 24, 1440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stops go on a \pard paragraph with one tab in its text.
        const QByteArray rtf = QByteArray("{\\rtf1\\pard") + c.tabs + " a\\tab b\\par}";
        QTextEdit edit;
        // A null error pointer is accepted by the reader.
        ASSERT_TRUE(RtfStreamIn(&edit, rtf, SF_RTF, nullptr));
        const PARAFORMAT pf = paraAt(edit, 0);
        // The editor reports the stops sorted by position, a repeated position keeping the last
        // alignment, and each alignment keyword applying to the next stop only.
        EXPECT_EQ(std::vector<LONG>(pf.rgxTabs, pf.rgxTabs + pf.cTabCount), c.expected);
        // The layout's stops, in order and of their kind.
        const QList<QTextOption::Tab> shown = edit.document()->begin().blockFormat().tabPositions();
        ASSERT_EQ(shown.size(), qsizetype(c.expected.size()));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Indexing by TabAlignment relies on left, centre, right and decimal counting 0 to 3
            // in this order; a decimal stop is a delimiter tab in Qt's layout.
            static constexpr QTextOption::TabType kTypes[] = {
                QTextOption::LeftTab, QTextOption::CenterTab, QTextOption::RightTab,
                QTextOption::DelimiterTab};
            EXPECT_EQ(shown[i].type, kTypes[TabAlignment(c.expected[size_t(i)])]);
            if (i > 0) {
                // Positions must strictly increase: sorted, with the repeated 720 merged into one
                // stop.
                EXPECT_LT(shown[i - 1].position, shown[i].position);
            }
        }
        // Written and read again alike.
        QTextEdit again;
        roundTrip(edit, again);
        const PARAFORMAT back = paraAt(again, 0);
        // Written and read back, the stops keep position and alignment.
        EXPECT_EQ(std::vector<LONG>(back.rgxTabs, back.rgxTabs + back.cTabCount), c.expected);
    }
}

TEST(RichTextWriting, DefaultFaceIsARealFaceWithPitchAndFamily)
{
    // Text that carries no face of its own takes the document's default font, which the font
    // configuration may name by an alias.
    QTextDocument doc;
    // "Sans Serif" is a family name the font configuration resolves to an installed face;
    // QFontInfo below gives that face.
    QFont alias(QStringLiteral("Sans Serif"));
    doc.setDefaultFont(alias);
    QTextCursor(&doc).insertText(QStringLiteral("plain"));
    const QByteArray rtf = RtfGenerate(&doc);
    // The font table is taken from "{\fonttbl" up to the first "}}", where its last entry and the
    // table close.
    const QByteArray table = rtf.mid(rtf.indexOf("{\\fonttbl"), rtf.indexOf("}}") - rtf.indexOf("{\\fonttbl"));
    // The alias must not appear as a face name; the resolved family, with a swiss family and
    // variable pitch, must.
    EXPECT_FALSE(table.contains(" Sans Serif;")) << table.toStdString();
    EXPECT_TRUE(table.contains("\\fswiss\\fprq2")) << table.toStdString();
    EXPECT_TRUE(table.contains(QFontInfo(alias).family().toUtf8() + ";")) << table.toStdString();
}

TEST(RichTextReading, LastParagraphWithoutMarkKeepsItsFormat)
{
    struct Case {
        const char* name;
        const char* rtf;
        WORD alignment;
        LONG start, right, offset;
    };
    const Case cases[] = {
        {"only paragraph", "{\\rtf1\\pard\\qc\\li1080\\ri360\\fi-360 centred}", PFA_CENTER, 720, 360, 360},
        {"after a marked one", "{\\rtf1 first\\par\\pard\\qr\\ri720 last}", PFA_RIGHT, 0, 720, 0},
        {"cut short in a group", "{\\rtf1{\\pard\\qj\\li1440 cut", PFA_JUSTIFY, 1440, 0, 0},
        {"marked last paragraph", "{\\rtf1\\pard\\qc\\li720 marked\\par}", PFA_CENTER, 720, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextEdit edit;
        QString error;
        ASSERT_TRUE(RtfStreamIn(&edit, QByteArray(c.rtf), SF_RTF, &error)) << error.toStdString();
        // The end of the text lies in the last paragraph, the one with no \par after it, or the
        // marked one in the last case.
        const PARAFORMAT pf = paraAt(edit, RtfGetTextLength(&edit));
        EXPECT_EQ(pf.wAlignment, c.alignment);
        EXPECT_EQ(pf.dxStartIndent, c.start);
        EXPECT_EQ(pf.dxRightIndent, c.right);
        EXPECT_EQ(pf.dxOffset, c.offset);
    }
}

TEST(RichTextReading, ToleratedOddities)
{
    struct Case {
        const char* name;
        const char* rtf;
        const char16_t* text;
    };
    const Case cases[] = {
        {"cut short", "{\\rtf1 hello {\\b bold", u"hello bold"},
        {"text after the end", "{\\rtf1 kept}ignored{\\rtf1 more}", u"kept"},
        {"unknown words and destinations", "{\\rtf1\\foo12 a{\\*\\bar b}c\\zzz d}", u"acd"},
        {"unicode with skipped stand-ins", "{\\rtf1\\uc2 x\\u1234ab y\\uc0\\u1234 z}", u"x\u04d2 y\u04d2z"},
        {"negative unicode", "{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600"},
        {"lone surrogate", "{\\rtf1 a\\u-10179?b}", u"a\ufffdb"},
        {"binary data skipped", "{\\rtf1 a\\bin3 {}}b}", u"ab"},
        {"huge numbers", "{\\rtf1\\fs99999999999999\\li-99999999999 big}", u"big"},
        {"hex escapes cut", "{\\rtf1 a\\'4 b\\'}", u"a b"},
        {"control characters dropped", "{\\rtf1 a\\'01\\'0d\\'0ab}", u"ab"},
        {"leading blanks and BOM", "\xEF\xBB\xBF \r\n{\\rtf1 ok}", u"ok"},
        {"escaped symbols", "{\\rtf1 \\\\\\{\\}\\~x\\-y\\_z}", u"\\{}\u00a0x\u00ady\u2011z"},
        {"empty", "{\\rtf1}", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        // Every case must parse: none of these oddities makes the read fail.
        ASSERT_TRUE(RtfParse(QByteArray(c.rtf), &doc, &error)) << error.toStdString();
        EXPECT_EQ(doc.toRawText(), QString::fromUtf16(c.text));
    }
}

TEST(RichTextReading, BadInputLeavesTheDocument)
{
    // 5000 nested groups, a depth the reader must refuse.
    const QByteArray deep = "{\\rtf1 " + QByteArray(5000, '{') + "x" + QByteArray(5000, '}') + "}";
    // 400 bytes of control and high bytes, which are neither rich text nor plain text.
    const QByteArray binary = QByteArray("\x00\x01\x02\xff", 4).repeated(100);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The count of binary data must not swallow what follows it unnoticed.
    const QByteArray binaryPastTheEnd = "{\\rtf1 a{\\pict\\pngblip\\bin999 xyz}\\par the rest\\par}";
    const Case cases[] = {{"nested too deep", deep},
                          {"binary data", binary},
                          {"binary data past the end", binaryPastTheEnd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextEdit edit;
        edit.setPlainText(QStringLiteral("precious text"));
        // A failed read must leave the modified flag set, as well as the text unchanged.
        edit.document()->setModified(true);
        QString error;
        // Each of these reads returns false with a message.
        EXPECT_FALSE(RtfStreamIn(&edit, c.bytes, SF_RTF, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("precious text"));
        EXPECT_TRUE(edit.document()->isModified());
    }
    // Bytes that are not rich text but are text open as plain text, as the system's editor does.
    QTextEdit edit;
    // Bytes that are text with no rich text header are read as plain text, keeping the line break.
    EXPECT_TRUE(RtfStreamIn(&edit, QByteArray("just words\nand lines"), SF_RTF, nullptr));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("just words\nand lines"));
}

TEST(RichTextReading, MangledFilesNeverCrash)
{
    // Random damage to real files: every result is either a document or a clear error.
    const QByteArray seeds[] = {fixture("wordpad.rtf"), fixture("word.rtf"), fixture("cjk.rtf")};
    // A fixed seed makes the 1500 rounds the same on each run, so a failure repeats.
    std::mt19937 random(20261216);
    // sizeof counts the explicit "\x00" and the terminator; subtracting one drops the terminator
    // only, so 25 bytes, zero among them, can be written.
    const char alphabet[] = "{}\\'*0123456789abfu-; \x80\xff\x00";
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes = seeds[round % 3];
        // One to twelve edits per round, each at a position inside the current bytes; the loop
        // stops early if the bytes become empty.
        const int edits = 1 + int(random() % 12);
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = int(random() % unsigned(bytes.size()));
            // Four kinds of edit: overwrite a byte, remove up to 39 bytes, insert a copy of up to
            // 30 bytes taken from elsewhere in the file, or cut the file at the position.
            switch (random() % 4) {
            case 0: bytes[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            case 1: bytes.remove(at, int(random() % 40)); break;
            case 2: bytes.insert(at, bytes.mid(int(random() % unsigned(bytes.size())), 30)); break;
            default: bytes.truncate(at); break;
            }
        }
        QTextDocument doc;
        QString error;
        // A failed parse must say why.
        if (!RtfParse(bytes, &doc, &error)) {
            EXPECT_FALSE(error.isEmpty());
        }
        // What was read can always be written and read again.
        QTextDocument again;
        // The document is written and read again even after a failed parse, so whatever a failure
        // leaves in it must still write rich text that reads back to the same raw text.
        EXPECT_TRUE(RtfParse(RtfGenerate(&doc), &again, &error)) << error.toStdString();
        EXPECT_EQ(again.toRawText(), doc.toRawText());
    }
}
