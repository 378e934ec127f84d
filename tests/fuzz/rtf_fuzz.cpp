// Fuzz target of the editor's rich text reader: any bytes either read, or are refused with a reason
// and no content. What reads is built into a document, and that document written as rich text
// must read again as the same document to a reader, and write again as the same bytes.
#include "app/panes/rtfeditor.h"
#include "app/panes/rtfeditor_formats.h"
#include "app/panes/rtfeditor_rtf.h"
#include "tests/fuzz/driver/fuzz_seeds.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFontInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

FuzzSeedList g_seeds;

void addSeed(const std::string& rtf)
{
    g_seeds.add(std::vector<uint8_t>(rtf.begin(), rtf.end()));
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "rtf_fuzz: %s\n", what);
        std::abort();
    }
}

// Text as it can be printed: characters outside printable ASCII as \uXXXX.
std::string printable(const QString& s)
{
    std::string out;
    for (QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            out += char(c.unicode());
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(c.unicode()));
            out += hex;
        }
    }
    return out;
}

QString bytesOf(const QByteArray& data)
{
    if (data.size() <= 64)
        return QString::fromLatin1(data.toHex());
    return QStringLiteral("%1 bytes, sha1 %2")
        .arg(data.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()));
}

// A length or size with every digit it has: a difference of a fraction is still one.
QString exact(qreal v)
{
    return QString::number(v, 'g', 17);
}

// Stops the run where the two documents part, telling what differs.
void expectSame(const char* what, const QString& where, const QString& first,
                const QString& second)
{
    if (first == second)
        return;
    std::fprintf(stderr, "rtf_fuzz: %s differs %s after a round trip\n  first:  %s\n  second: %s\n",
                 what, printable(where).c_str(), printable(first).c_str(),
                 printable(second).c_str());
    std::abort();
}

// How text in this format is drawn: the face the font matching settles on, its size, weight,
// slant, lines, offset from the baseline and colour; hidden text is not drawn at all.
QString lookOf(const QTextCharFormat& f, const QTextDocument& doc)
{
    if (f.objectType() == richedit::kHiddenObject)
        return QStringLiteral("hidden");
    const QFont font = f.font().resolve(doc.defaultFont());
    const QFontInfo drawn(font);
    const QBrush color = f.foreground();
    return QStringLiteral("%1 %2pt weight %3%4 underline %5%6 offset %7/%8 colour %9")
        .arg(drawn.family())
        .arg(exact(font.pointSizeF()))
        .arg(font.weight())
        .arg(font.italic() ? QStringLiteral(" italic") : QString())
        .arg(int(f.underlineStyle()))
        .arg(f.fontStrikeOut() ? QStringLiteral(" struck out") : QString())
        .arg(int(f.verticalAlignment()))
        .arg(exact(f.baselineOffset()))
        .arg(color.style() == Qt::NoBrush ? QStringLiteral("automatic") : color.color().name());
}

// What stands for an object character: a picture as shown and as kept, a file object's name and
// file, a kept group's rich text, hidden text.
QString itemOf(const QTextCharFormat& f, const QTextDocument& doc)
{
    const QByteArray data = f.property(richedit::kItemData).toByteArray();
    if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(image.name()))
                                 .value<QImage>()
                                 .convertToFormat(QImage::Format_ARGB32);
        QCryptographicHash pixels(QCryptographicHash::Sha1);
        for (int y = 0; y < shown.height(); ++y)
            pixels.addData(QByteArrayView(shown.constScanLine(y), qsizetype(shown.width()) * 4));
        return QStringLiteral("picture %1 at %2x%3 drawn from %4x%5 pixels %6, kept as %7")
            .arg(QString::fromLatin1(f.property(richedit::kItemType).toByteArray()))
            .arg(image.width())
            .arg(image.height())
            .arg(shown.width())
            .arg(shown.height())
            .arg(QString::fromLatin1(pixels.result().toHex()))
            .arg(bytesOf(data));
    }
    switch (f.objectType()) {
    case richedit::kFileObject:
        return QStringLiteral("file %1: %2")
            .arg(f.stringProperty(richedit::kItemText), bytesOf(data));
    case richedit::kGroupObject:
        return QStringLiteral("kept group %1").arg(QString::fromLatin1(data));
    case richedit::kHiddenObject:
        return QStringLiteral("hidden text %1").arg(f.stringProperty(richedit::kItemText));
    default:
        return QStringLiteral("unknown object %1").arg(f.objectType());
    }
}

// How a paragraph is laid out: alignment, indents, tab stops and its bullet.
QString layoutOf(const QTextBlock& b)
{
    const QTextBlockFormat f = b.blockFormat();
    QString tabs;
    for (const QTextOption::Tab& t : f.tabPositions())
        tabs += QStringLiteral(" %1/%2%3").arg(exact(t.position)).arg(int(t.type)).arg(t.delimiter);
    return QStringLiteral("align %1 left %2 right %3 first line %4 tabs%5 list %6")
        .arg(int(f.alignment()))
        .arg(exact(f.leftMargin()))
        .arg(exact(f.rightMargin()))
        .arg(exact(f.textIndent()))
        .arg(tabs)
        .arg(b.textList() ? int(b.textList()->format().style()) : 0);
}

// A run as a reader meets it: text in one look, or one object character.
struct Run {
    QString text;
    QString look;
    QString item;  // empty for text
};

std::vector<Run> runsOf(const QTextBlock& b, const QTextDocument& doc)
{
    std::vector<Run> runs;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        const QString look = lookOf(f, doc);
        if (f.isImageFormat() || f.objectType() != QTextFormat::NoObject) {
            for (QChar c : frag.text())
                runs.push_back({QString(c), look, itemOf(f, doc)});
        } else if (!runs.empty() && runs.back().item.isEmpty() && runs.back().look == look) {
            // Runs apart only in what is not drawn are one run to a reader.
            runs.back().text += frag.text();
        } else {
            runs.push_back({frag.text(), look, QString()});
        }
    }
    return runs;
}

// The same document to a reader: the same paragraphs, each laid out alike with a mark of the same
// look, holding the same text in the same looks and the same pictures and objects.
void expectSameDocument(const QTextDocument& first, const QTextDocument& second)
{
    expectSame("the number of paragraphs", QStringLiteral("in the document"),
               QString::number(first.blockCount()), QString::number(second.blockCount()));
    for (QTextBlock a = first.begin(), b = second.begin(); a.isValid();
         a = a.next(), b = b.next()) {
        const QString paragraph = QStringLiteral("in paragraph %1").arg(a.blockNumber());
        expectSame("the layout", paragraph, layoutOf(a), layoutOf(b));
        expectSame("the mark's look", paragraph, lookOf(a.charFormat(), first),
                   lookOf(b.charFormat(), second));
        const std::vector<Run> ra = runsOf(a, first);
        const std::vector<Run> rb = runsOf(b, second);
        const auto texts = [](const std::vector<Run>& runs) {
            QStringList t;
            for (const Run& r : runs)
                t << r.text;
            return t.join(QLatin1Char('|'));
        };
        expectSame("the runs", paragraph, texts(ra), texts(rb));
        for (size_t i = 0; i < ra.size(); ++i) {
            const QString run = paragraph + QStringLiteral(", run %1").arg(i);
            expectSame("the look", run, ra[i].look, rb[i].look);
            expectSame("the object", run, ra[i].item, rb[i].item);
        }
    }
}

// Writing the document read back gives the bytes the first writing gave: nothing kept drifts.
void expectSameBytes(const QByteArray& first, const QByteArray& second)
{
    if (first == second)
        return;
    qsizetype at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 60);
    expectSame("the rich text written", QStringLiteral("from byte %1").arg(at),
               QString::fromLatin1(first.mid(from, 160)),
               QString::fromLatin1(second.mid(from, 160)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Documents lay out text in fonts and draw objects' icons: they need the program's kind of
    // application, and no screen. It lives until the process ends: destroyed among the other
    // static objects at exit, it would find Qt's own already gone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;

    addSeed("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
            "{\\f1\\fnil\\fcharset128 MS Mincho;}}{\\colortbl ;\\red255\\green0\\blue0;}"
            "\\pard\\qc\\li720\\ri360\\fi-360\\tx1440\\cf1\\b\\i\\ul\\strike\\fs28 Title\\par"
            "\\pard\\f1\\'82\\'a0\\u20013?\\uc2\\u1234ab\\plain\\super x\\nosupersub\\sub y\\par}");
    addSeed("{\\rtf1{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}Item\\par"
            "{\\*\\generator x;}{\\info{\\title t}}\\v hidden\\v0 shown\\line next\\tab\\~\\-\\_\\par}");
    addSeed("{\\rtf1 a{\\pict\\pngblip\\picw10\\pich10\\picwgoal150\\pichgoal150 "
            "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489}b"
            "{\\pict\\jpegblip\\bin4 \xFF\xD8\xFF\xD9}c\\par}");
    addSeed("{\\rtf1{\\object\\objemb{\\*\\objclass Package}\\objw100\\objh100{\\*\\objdata "
            "0105000002000000080000005061636b616765000000000000000000}{\\result x}}\\par}");
    // Numbering inside a picture, where a paragraph mark follows that resets the paragraph.
    addSeed("{\\rtf1{\\pict\\*\\pn\\pnlvlblt}\\pard x\\par}");
    // Hidden runs whose formats differ only in the padding of the reader's records, in the family
    // of a font without a name, in a brace of a face, or past the length a face is cut to.
    addSeed(std::string("{\\rtf\\v\xEF\xBB", 9));
    addSeed("{\\rtf{\\fonttbl{\\f1\\froman;}}\\v\\bullet\\f1\\'ff}");
    addSeed("{\\rtf{\\fonttbl{\\f0 A;}{\\f1 A\\{;}}\\v a\\f1 b}");
    addSeed("{\\rtf{\\fonttbl{\\f0 " + std::string(30, 'x') + ";}{\\f1 " + std::string(30, 'x') +
            " y;}}\\v a\\f1 b}");
    // A Vietnamese letter held back by the converter when an object begins.
    addSeed("{\\rtf{\\ansicpg1258\xFF\\object}");
    // An object character that is text, also alone in a hidden run.
    addSeed("{\\rtf1 a\\u65532?b{\\v\\u65532?}}");
    // Groups kept whole whose \uN skipped as many characters as an enclosing \uc said.
    addSeed("{\\rtf1\\uc2{\\u1 ab\\pict}}");
    addSeed("{\\rtf1\\uc0{\\u1\\object{\\*\\objclass Excel.Sheet.8}{\\*\\objdata 01}}}");
    // Hidden runs in a font without a name and in the face it is written in.
    addSeed("{\\rtf1{\\fonttbl{\\f0\\fnil;}{\\f1\\fswiss\\fprq2 DejaVu Sans;}}\\v\\f0 a\\f1 b}");
    // Shapes: a floating picture with its result, a picture only in the result, a text box, a
    // group of pictures, a picture kept whole under a skip count.
    const std::string png = "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de"
                            "0000000c49444154789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082";
    addSeed("{\\rtf1\\ansi Before.\\par\n{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1800"
            "\\shpbottom900\\shpwr3\\shpz0\\shplid1025\n{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}"
            "{\\sv {\\pict\\pngblip\\picw1\\pich1 " + png + "}}}}\n{\\shprslt\\par\\pard\\pvpara\\posx0"
            "\\posy0\\absw1800\\absh900 {\\pict\\wmetafile8 0100}\\par\\pard}}\nAfter.\\par}");
    addSeed("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}}{\\shprslt{\\*\\shppict"
            "{\\pict\\pngblip " + png + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}}}b\\par}");
    addSeed("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard\\qc\\b Box"
            "\\par}}{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext\\pard Box\\par}}}}b\\par}");
    addSeed("{\\rtf1 a{\\shpgrp{\\*\\shpinst{\\sp{\\sn groupLeft}{\\sv 0}}{\\shp{\\*\\shpinst{\\sp"
            "{\\sn pib}{\\sv {\\pict\\pngblip " + png + "}}}}}{\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst"
            "{\\sp{\\sn pib}{\\sv {\\pict\\jpegblip 00}}}}}}}}{\\shprslt{\\pict\\wmetafile8 0100}}}b\\par}");
    addSeed("{\\rtf1 a{\\shp\\uc2{\\*\\shpinst{\\sp{\\sn wzName}{\\sv x\\u1234yz}}{\\sp{\\sn pib}"
            "{\\sv {\\pict\\emfblip\\u1234ab 01}}}}}b\\par}");
    // Shape data in the group of its picture, before the picture.
    addSeed("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {x\\b\\pict\\emfblip 01}}}}}b\\par}");
    return 0;
}

extern "C" size_t FuzzDriverSeeds(const FuzzSeed** seeds)
{
    return g_seeds.table(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    richedit::RtfContent content;
    QString error;
    if (!richedit::readRtf(bytes, content, &error)) {
        check(!error.isEmpty() && content.paragraphs.empty(),
              "a refusal gave no reason or kept content");
        return 0;
    }
    QTextDocument doc;
    richedit::buildDocument(content, &doc);
    const QByteArray written = RtfGenerate(&doc);
    richedit::RtfContent again;
    check(richedit::readRtf(written, again, &error), "what was written does not read");
    QTextDocument copy;
    richedit::buildDocument(again, &copy);
    expectSameDocument(doc, copy);
    expectSameBytes(written, RtfGenerate(&copy));
    return 0;
}
