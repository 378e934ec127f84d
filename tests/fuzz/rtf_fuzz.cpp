// Fuzz target of the editor's rich text reader: any bytes either read, or are refused with a reason
// and no content. What reads is built into a document, and that document written as rich text
// must read again as the same text.
#include "app/panes/rtfeditor.h"
#include "app/panes/rtfeditor_rtf.h"
#include "tests/fuzz/driver/fuzz_seeds.h"

#include <QApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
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

void check(bool ok)
{
    if (!ok)
        std::abort();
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
        check(!error.isEmpty() && content.paragraphs.empty());
        return 0;
    }
    QTextDocument doc;
    richedit::buildDocument(content, &doc);
    richedit::RtfContent again;
    check(richedit::readRtf(RtfGenerate(&doc), again, &error));
    QTextDocument copy;
    richedit::buildDocument(again, &copy);
    check(copy.toRawText() == doc.toRawText());
    return 0;
}
