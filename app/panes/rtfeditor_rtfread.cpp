// Our own reader of rich text: what the editor writes and the common subset other writers use
// (font and colour tables, bold, italic, underline, strike-out, sizes, raised and lowered text,
// paragraphs, alignment, indents, tab stops, bullets, \uN and 8-bit text in the font's or the
// document's code page). Unknown control words are ignored and unknown destinations skipped.
// Shapes (floating pictures, text boxes, groups of them) are read where they stand, as inline
// content: a shape's picture or text once, else what its result shows.
// Hostile input is bounded: groups nest at most kMaxDepth deep, numbers are clamped, and a \bin
// that would run past the end refuses the file.
#include "app/panes/rtfeditor_rtf.h"

#include "app/panes/rtfeditor_formats.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace richedit {

namespace {

constexpr int kMaxDepth = 1000;
constexpr int kMaxIndent = 31680;  // 22 inches
constexpr int kMaxTableEntries = 32768;

struct CharState {
    int font = -1;  // font number; -1: the default font
    int fs = 24;    // half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool protect = false;
    int color = 0;  // colour table index; 0 automatic
    int offset = 0; // half points, raised > 0
    bool hidden = false;
};

struct ParaState {
    int align = PFA_LEFT;
    int li = 0;
    int ri = 0;
    int fi = 0;
    std::vector<int> tabs;
    int tabAlignment = TAB_LEFT;  // of the next tab stop
    bool bullet = false;  // a bullet level of the paragraph numbering
    bool listed = false;  // the paragraph belongs to a list of the newer kind (\ls)
};

enum class Dest { Text, Skip, FontTable, ColorTable, Numbering, ListText, Picture, Object, ObjClass,
                  ObjData,
                  Shape,         // a shape's own group and its instructions: no text
                  ShapeProp,     // one of its properties
                  ShapeName,     // the property's name
                  ShapePicture,  // the value of its picture property: a \pict group
};

bool isShapeDest(Dest d)
{
    return d == Dest::Shape || d == Dest::ShapeProp || d == Dest::ShapeName ||
           d == Dest::ShapePicture;
}

struct Group {
    CharState c;
    ParaState p;
    Dest dest = Dest::Text;
    int uc = 1;  // characters that stand in for each \uN
    // Where the group's text starts after its "{"; a picture or object group that showed text
    // before its word is kept from that word on.
    qsizetype start = 0;
    int startUc = 1;  // uc where the group's text starts
    bool owner = false;  // the group opened the picture or object it holds
    bool shape = false;  // the group opened a shape (Reader::m_shapes)
    qsizetype shownBefore = 0;  // Reader::m_shown when the group opened
};

// The picture being read.
struct Picture {
    QByteArray type;  // "png", "jpeg", or empty for another kind
    std::string hex;
    QByteArray binary;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

struct Font {
    QString name;
    int charset = -1;
    int family = 0;  // pitch and family byte
};

struct Color {
    bool automatic = true;
    COLORREF rgb = 0;
};

// The code page of a font character set; 0 when the document's code page holds.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 0: return 1252;
    default: return 0;
    }
}

const char* iconvName(int codePage)
{
    switch (codePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "UHC";
    case 950: return "BIG5";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 10000: return "MACINTOSH";
    case 65001: return "UTF-8";
    default: return "CP1252";
    }
}

}  // namespace

QString decodeBytes(const std::string& bytes, int codePage)
{
    QString out;
    iconv_t cd = iconv_open("UTF-16LE", iconvName(codePage));
    if (cd == iconv_t(-1))
        cd = iconv_open("UTF-16LE", "CP1252");
    if (cd == iconv_t(-1)) {
        for (unsigned char b : bytes)
            out.append(QChar(b < 0x80 ? b : 0xFFFD));
        return out;
    }
    std::string in = bytes;
    char* src = in.data();
    size_t left = in.size();
    std::u16string buffer(in.size() * 2 + 4, u'\0');
    // Converts what is left of the input, or with no input (src null) ends the run: the
    // Vietnamese and Hebrew code pages keep a letter back until they know that no combining mark
    // follows, and give it only when asked to end.
    const auto convert = [&](char** from, size_t* count) {
        char* dst = reinterpret_cast<char*>(buffer.data());
        size_t room = buffer.size() * sizeof(char16_t);
        const size_t r = iconv(cd, from, count, &dst, &room);
        const size_t produced = (buffer.size() * sizeof(char16_t) - room) / sizeof(char16_t);
        out.append(QString::fromUtf16(buffer.data(), qsizetype(produced)));
        return r;
    };
    while (left > 0) {
        if (convert(&src, &left) == size_t(-1)) {
            // An invalid or cut sequence: the letter held back, one replacement character, then
            // go on after it.
            convert(nullptr, nullptr);
            out.append(QChar(0xFFFD));
            ++src;
            --left;
        }
    }
    convert(nullptr, nullptr);
    iconv_close(cd);
    return out;
}

namespace {

bool isBulletText(const QString& s)
{
    QString t = s;
    t.remove(QLatin1Char('\t'));
    t = t.trimmed();
    if (t.size() != 1)
        return false;
    const char16_t c = t.at(0).unicode();
    return c == 0x00B7 || c == 0x2022 || c == 0xF0B7 || c == 0x00A7 || c == 0xF0A7 ||
           c == u'o' || c == u'-' || c == 0x2013 || c == 0x25AA || c == 0xF0A8 || c == 0xF076 ||
           c == 0xF0D8 || c == 0xF0FC;
}

enum class Kw {
    Unknown, Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin, Par, Line, Tab, Page, Sect, Cell,
    Row, Pard, Plain, Ql, Qc, Qr, Qj, Li, Ri, Fi, Tx, B, I, Ul, UlNone, Strike, Protect, F, Fs,
    Cf, Up, Dn, Super, Sub, NoSuperSub, FontTbl, ColorTbl, Red, Green, Blue, FCharset, FNil,
    FRoman, FSwiss, FModern, FScript, FDecor, FTech, FBidi, Fprq, Pn, PnLvlBlt, PnText, ListText,
    Ls, Bullet, EmDash, EnDash, LQuote, RQuote, LdblQuote, RdblQuote, EmSpace, EnSpace, SkipDest,
    Pict, ShpPict, Object, ObjClass, ObjData, PngBlip, JpegBlip, PicW, PicH, PicWGoal, PicHGoal,
    PicScaleX, PicScaleY, V, Tqc, Tqr, Tqdec, Shp, ShpInst, ShpTxt, ShpRslt, Sp, Sn, Sv,
};

Kw keyword(std::string_view w)
{
    static const std::unordered_map<std::string_view, Kw> table = {
        {"rtf", Kw::Rtf}, {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc},
        {"pca", Kw::Pca}, {"ansicpg", Kw::AnsiCpg}, {"deff", Kw::Deff}, {"uc", Kw::Uc},
        {"u", Kw::U}, {"bin", Kw::Bin}, {"par", Kw::Par}, {"line", Kw::Line},
        {"tab", Kw::Tab}, {"page", Kw::Page}, {"sect", Kw::Sect}, {"cell", Kw::Cell},
        {"nestcell", Kw::Cell}, {"row", Kw::Row}, {"nestrow", Kw::Row}, {"pard", Kw::Pard},
        {"plain", Kw::Plain}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj},
        {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri}, {"fi", Kw::Fi},
        {"tx", Kw::Tx}, {"tb", Kw::Tx}, {"b", Kw::B}, {"i", Kw::I}, {"ul", Kw::Ul},
        {"uld", Kw::Ul}, {"uldb", Kw::Ul}, {"ulw", Kw::Ul}, {"uldash", Kw::Ul},
        {"ulth", Kw::Ul}, {"ulwave", Kw::Ul}, {"ulnone", Kw::UlNone}, {"strike", Kw::Strike},
        {"striked", Kw::Strike}, {"protect", Kw::Protect}, {"f", Kw::F}, {"fs", Kw::Fs},
        {"cf", Kw::Cf}, {"up", Kw::Up}, {"dn", Kw::Dn}, {"super", Kw::Super}, {"sub", Kw::Sub},
        {"nosupersub", Kw::NoSuperSub}, {"fonttbl", Kw::FontTbl}, {"colortbl", Kw::ColorTbl},
        {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue}, {"fcharset", Kw::FCharset},
        {"fnil", Kw::FNil}, {"froman", Kw::FRoman}, {"fswiss", Kw::FSwiss},
        {"fmodern", Kw::FModern}, {"fscript", Kw::FScript}, {"fdecor", Kw::FDecor},
        {"ftech", Kw::FTech}, {"fbidi", Kw::FBidi}, {"fprq", Kw::Fprq}, {"pn", Kw::Pn},
        {"pnlvlblt", Kw::PnLvlBlt}, {"pntext", Kw::PnText}, {"listtext", Kw::ListText},
        {"ls", Kw::Ls}, {"bullet", Kw::Bullet}, {"emdash", Kw::EmDash},
        {"endash", Kw::EnDash}, {"lquote", Kw::LQuote}, {"rquote", Kw::RQuote},
        {"ldblquote", Kw::LdblQuote}, {"rdblquote", Kw::RdblQuote}, {"emspace", Kw::EmSpace},
        {"enspace", Kw::EnSpace}, {"pict", Kw::Pict}, {"shppict", Kw::ShpPict},
        {"object", Kw::Object}, {"objclass", Kw::ObjClass}, {"objdata", Kw::ObjData},
        {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"picw", Kw::PicW},
        {"pich", Kw::PicH}, {"picwgoal", Kw::PicWGoal}, {"pichgoal", Kw::PicHGoal},
        {"picscalex", Kw::PicScaleX}, {"picscaley", Kw::PicScaleY}, {"v", Kw::V},
        {"tqc", Kw::Tqc}, {"tqr", Kw::Tqr}, {"tqdec", Kw::Tqdec}, {"shp", Kw::Shp},
        {"shpgrp", Kw::Shp}, {"shpinst", Kw::ShpInst}, {"shptxt", Kw::ShpTxt},
        {"shprslt", Kw::ShpRslt}, {"sp", Kw::Sp}, {"sn", Kw::Sn}, {"sv", Kw::Sv},
        // Destinations whose content is no text of the document.
        {"stylesheet", Kw::SkipDest}, {"info", Kw::SkipDest}, {"header", Kw::SkipDest}, {"headerl", Kw::SkipDest},
        {"headerr", Kw::SkipDest}, {"headerf", Kw::SkipDest}, {"footer", Kw::SkipDest},
        {"footerl", Kw::SkipDest}, {"footerr", Kw::SkipDest}, {"footerf", Kw::SkipDest},
        {"footnote", Kw::SkipDest}, {"annotation", Kw::SkipDest}, {"fldinst", Kw::SkipDest},
        {"filetbl", Kw::SkipDest}, {"listtable", Kw::SkipDest},
        {"listoverridetable", Kw::SkipDest}, {"revtbl", Kw::SkipDest},
        {"rsidtbl", Kw::SkipDest}, {"xmlnstbl", Kw::SkipDest}, {"pntxta", Kw::SkipDest},
        {"pntxtb", Kw::SkipDest}, {"nonshppict", Kw::SkipDest},
        {"themedata", Kw::SkipDest}, {"colorschememapping", Kw::SkipDest},
        {"latentstyles", Kw::SkipDest}, {"datastore", Kw::SkipDest}, {"template", Kw::SkipDest},
        {"comment", Kw::SkipDest}, {"author", Kw::SkipDest}, {"title", Kw::SkipDest},
        {"subject", Kw::SkipDest}, {"operator", Kw::SkipDest}, {"keywords", Kw::SkipDest},
        {"doccomm", Kw::SkipDest}, {"falt", Kw::SkipDest}, {"panose", Kw::SkipDest},
        {"result", Kw::SkipDest}, {"pgdsctbl", Kw::SkipDest},
    };
    const auto it = table.find(w);
    return it == table.end() ? Kw::Unknown : it->second;
}

class Reader {
public:
    Reader(const QByteArray& bytes, RtfContent& out) : m_in(bytes), m_out(out) {}

    bool run(QString* error);

private:
    Group& top() { return m_stack.back(); }
    void flushBytes();
    void addText(const QString& s);
    void addChar(char16_t c) { addText(QString(QChar(c))); }
    void addByte(char b);
    void endParagraph();
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char c);
    void shapeWord(Kw kw);
    void takeShape();
    void endFontEntry();
    void endColorEntry();
    void closeItemGroup(Dest dest, qsizetype start, int startUc, qsizetype end);
    void addItem(RtfItem item);
    CHARFORMAT charRecord(const CharState& c) const;
    PARAFORMAT paraRecord(const ParaState& p) const;
    int codePage() const;
    bool skipping() const { return m_toSkip > 0; }
    int fontIndex(int number);

    const QByteArray& m_in;
    RtfContent& m_out;
    qsizetype m_pos = 0;
    std::vector<Group> m_stack;
    std::string m_bytes;    // 8-bit text not decoded yet
    int m_bytesCodePage = 1252;
    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    int m_toSkip = 0;       // characters still to skip after a \uN
    bool m_star = false;    // a \* announced an optional destination
    qsizetype m_wordStart = 0;  // where the control word being read stands
    qsizetype m_shown = 0;  // counts what was shown: text, items, list text, paragraph marks
    std::vector<Font> m_fonts;
    std::unordered_map<int, int> m_fontIndex;  // font number -> index into m_fonts
    int m_fontNumber = -1;  // font table entry being read
    std::vector<Color> m_colors;
    Color m_color;          // colour table entry being read
    RtfParagraph m_para;    // paragraph being read
    QString m_listText;
    CharState m_listTextFormat;
    bool m_paragraphStarted = false;  // text arrived since the last paragraph mark
    Group m_closing;        // the document group as it closed
    Picture m_picture;      // the picture being read
    std::string m_objectClass;
    std::string m_objectHex;
    // The shapes being read, innermost last: whether each has shown a picture or text of its
    // own, which its result would repeat.
    std::vector<bool> m_shapes;
    std::string m_shapeProp;  // name of the shape property being read
    bool m_shapeItem = false;  // the picture being read is a shape's own
};

int Reader::fontIndex(int number)
{
    const auto it = m_fontIndex.find(number);
    return it == m_fontIndex.end() ? -1 : it->second;
}

int Reader::codePage() const
{
    const Group& g = m_stack.back();
    int number = g.c.font;
    if (g.dest == Dest::FontTable)
        number = m_fontNumber;
    else if (number < 0)
        number = m_defaultFont;
    const auto it = m_fontIndex.find(number);
    if (it != m_fontIndex.end()) {
        const int cp = codePageOfCharset(m_fonts[size_t(it->second)].charset);
        if (cp)
            return cp;
    }
    return m_ansiCodePage;
}

void Reader::flushBytes()
{
    if (m_bytes.empty())
        return;
    std::string bytes;
    bytes.swap(m_bytes);
    addText(decodeBytes(bytes, m_bytesCodePage));
}

void Reader::addByte(char b)
{
    if (skipping()) {
        --m_toSkip;
        return;
    }
    switch (top().dest) {
    case Dest::Skip: case Dest::Numbering: case Dest::Object:
        return;
    case Dest::Picture:
        if (std::isxdigit(static_cast<unsigned char>(b)))
            m_picture.hex.push_back(b);
        return;
    case Dest::ObjData:
        if (std::isxdigit(static_cast<unsigned char>(b)))
            m_objectHex.push_back(b);
        return;
    case Dest::ObjClass:
        m_objectClass.push_back(b);
        return;
    case Dest::ShapeName:
        if (m_shapeProp.size() < 64)
            m_shapeProp.push_back(b);
        return;
    case Dest::Shape: case Dest::ShapeProp: case Dest::ShapePicture:
        return;
    default:
        break;
    }
    const int cp = codePage();
    if (!m_bytes.empty() && cp != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = cp;
    m_bytes.push_back(b);
}

void Reader::addText(const QString& s)
{
    if (s.isEmpty())
        return;
    Group& g = top();
    switch (g.dest) {
    case Dest::Text: {
        QString clean;
        clean.reserve(s.size());
        for (QChar ch : s) {
            const char16_t c = ch.unicode();
            if (c == 0x2029)
                clean.append(QChar(0x2028));
            else if (c >= 0x20 || c == u'\t')
                clean.append(ch);
        }
        if (clean.isEmpty())
            return;
        const CHARFORMAT rec = charRecord(g.c);
        if (g.c.hidden) {
            // Hidden text is kept, not shown: one object character holds a run of it.
            RtfRun* last = m_para.runs.empty() ? nullptr : &m_para.runs.back();
            if (last && last->item && last->item->kind == RtfItem::Hidden &&
                sameCharRecord(last->format, rec)) {
                last->item->text.append(clean);
            } else {
                auto item = std::make_shared<RtfItem>();
                item->kind = RtfItem::Hidden;
                item->text = clean;
                m_para.runs.push_back({QString(QChar(QChar::ObjectReplacementCharacter)), rec, item});
            }
            m_paragraphStarted = true;
            ++m_shown;
            break;
        }
        if (m_para.runs.empty() || m_para.runs.back().item ||
            !sameCharRecord(m_para.runs.back().format, rec))
            m_para.runs.push_back({QString(), rec, nullptr});
        m_para.runs.back().text.append(clean);
        m_paragraphStarted = true;
        ++m_shown;
        break;
    }
    case Dest::FontTable:
        for (QChar ch : s) {
            if (ch == QLatin1Char(';'))
                endFontEntry();
            else if (m_fontNumber >= 0 && ch.unicode() >= 0x20)
                m_fonts[size_t(fontIndex(m_fontNumber))].name.append(ch);
        }
        break;
    case Dest::ColorTable:
        for (QChar ch : s) {
            if (ch == QLatin1Char(';'))
                endColorEntry();
        }
        break;
    case Dest::ListText:
        if (m_listText.isEmpty())
            m_listTextFormat = g.c;
        m_listText.append(s);
        ++m_shown;
        break;
    case Dest::Skip: case Dest::Numbering: case Dest::Picture: case Dest::Object:
    case Dest::ObjClass: case Dest::ObjData: case Dest::Shape: case Dest::ShapeProp:
    case Dest::ShapeName: case Dest::ShapePicture:
        break;
    }
}

void Reader::addItem(RtfItem item)
{
    flushBytes();
    if (m_shapeItem)
        takeShape();
    else if (top().dest != Dest::Text)
        return;
    m_shapeItem = false;
    m_para.runs.push_back({QString(QChar(QChar::ObjectReplacementCharacter)), charRecord(top().c),
                           std::make_shared<RtfItem>(std::move(item))});
    m_paragraphStarted = true;
    ++m_shown;
}

void Reader::closeItemGroup(Dest dest, qsizetype start, int startUc, qsizetype end)
{
    RtfItem item;
    item.kind = RtfItem::Group;
    if (dest == Dest::Picture) {
        const Picture& p = m_picture;
        const QByteArray data = p.binary.isEmpty()
                                    ? QByteArray::fromHex(QByteArray::fromStdString(p.hex))
                                    : p.binary;
        QImage image;
        if (!p.type.isEmpty() && image.loadFromData(data, p.type.constData())) {
            item.kind = RtfItem::Picture;
            item.data = data;
            item.type = p.type;
            // The goal size in twips, else the picture's own pixels at 96 per inch.
            const int w = p.goalw > 0 ? p.goalw : (p.picw > 0 ? p.picw : image.width()) * 15;
            const int h = p.goalh > 0 ? p.goalh : (p.pich > 0 ? p.pich : image.height()) * 15;
            item.width = std::clamp(int(qint64(w) * p.scalex / 100), 1, kMaxIndent * 2);
            item.height = std::clamp(int(qint64(h) * p.scaley / 100), 1, kMaxIndent * 2);
        }
    } else if (dest == Dest::Object) {
        QString name;
        QByteArray data;
        if (QByteArray::fromStdString(m_objectClass).trimmed() == "Package" &&
            readPackageObjectData(QByteArray::fromHex(QByteArray::fromStdString(m_objectHex)),
                                  m_ansiCodePage, &name, &data)) {
            item.kind = RtfItem::FileObject;
            item.text = name;
            item.data = data;
        }
    }
    if (item.kind == RtfItem::Group) {
        item.data = "{" + m_in.mid(start, end - start);
        // A \uN in the kept text skips as many characters as the groups around it said.
        item.uc = startUc;
    }
    m_picture = Picture();
    m_objectClass.clear();
    m_objectHex.clear();
    addItem(std::move(item));
}

void Reader::endFontEntry()
{
    if (m_fontNumber >= 0) {
        Font& f = m_fonts[size_t(fontIndex(m_fontNumber))];
        f.name = f.name.trimmed();
    }
    m_fontNumber = -1;
}

void Reader::endColorEntry()
{
    if (m_colors.size() < size_t(kMaxTableEntries))
        m_colors.push_back(m_color);
    m_color = Color();
}

CHARFORMAT Reader::charRecord(const CharState& c) const
{
    CHARFORMAT rec;
    rec.dwMask = CFM_ALL;
    if (c.bold)
        rec.dwEffects |= CFE_BOLD;
    if (c.italic)
        rec.dwEffects |= CFE_ITALIC;
    if (c.underline)
        rec.dwEffects |= CFE_UNDERLINE;
    if (c.strike)
        rec.dwEffects |= CFE_STRIKEOUT;
    if (c.protect)
        rec.dwEffects |= CFE_PROTECTED;
    rec.yHeight = c.fs * 10;
    rec.yOffset = c.offset * 10;
    if (c.color > 0 && size_t(c.color) < m_colors.size() && !m_colors[size_t(c.color)].automatic)
        rec.crTextColor = m_colors[size_t(c.color)].rgb;
    else
        rec.dwEffects |= CFE_AUTOCOLOR;
    const auto it = m_fontIndex.find(c.font < 0 ? m_defaultFont : c.font);
    if (it != m_fontIndex.end()) {
        const Font& f = m_fonts[size_t(it->second)];
        // A blank where the face was cut is no part of it (a name read back is trimmed).
        const QString face = f.name.left(LF_FACESIZE - 1).trimmed();
        std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), rec.szFaceName);
        rec.bCharSet = BYTE(f.charset < 0 ? 0 : f.charset);
        // A pitch and family without a face names no font the document can keep: runs apart
        // only in it would come back as one.
        if (!face.isEmpty())
            rec.bPitchAndFamily = BYTE(f.family);
    }
    return rec;
}

PARAFORMAT Reader::paraRecord(const ParaState& p) const
{
    PARAFORMAT rec;
    rec.dwMask = PFM_ALL;
    rec.wAlignment = WORD(p.align);
    rec.dxStartIndent = p.li + p.fi;
    rec.dxOffset = -p.fi;
    rec.dxRightIndent = p.ri;
    rec.wNumbering = p.bullet ? PFN_BULLET : 0;
    // Stops in ascending order, one for each position (the last one given wins).
    std::vector<int> tabs;
    for (auto it = p.tabs.rbegin(); it != p.tabs.rend(); ++it) {
        if (std::none_of(tabs.begin(), tabs.end(),
                         [&](int t) { return TabPosition(t) == TabPosition(*it); }))
            tabs.push_back(*it);
    }
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](int a, int b) { return TabPosition(a) < TabPosition(b); });
    rec.cTabCount = short(std::min<size_t>(tabs.size(), MAX_TAB_STOPS));
    std::copy_n(tabs.begin(), rec.cTabCount, rec.rgxTabs);
    return rec;
}

void Reader::endParagraph()
{
    flushBytes();
    const Group& g = top();
    m_para.format = paraRecord(g.p);
    m_para.markFormat = charRecord(g.c);
    // Text in front of a list item (its number or bullet) stays text unless it is the bullet
    // of a bulleted paragraph.
    if (!m_listText.isEmpty()) {
        if (g.p.bullet || (g.p.listed && isBulletText(m_listText))) {
            m_para.format.wNumbering = PFN_BULLET;
        } else {
            m_para.runs.insert(m_para.runs.begin(),
                               RtfRun{m_listText, charRecord(m_listTextFormat), nullptr});
        }
    }
    m_out.paragraphs.push_back(std::move(m_para));
    m_para = RtfParagraph();
    m_listText.clear();
    m_paragraphStarted = false;
    ++m_shown;
}

void Reader::controlSymbol(char c)
{
    switch (c) {
    case '\\': case '{': case '}':
        addByte(c);
        return;
    case '~':
        flushBytes();
        addChar(0x00A0);
        return;
    case '-':
        flushBytes();
        addChar(0x00AD);
        return;
    case '_':
        flushBytes();
        addChar(0x2011);
        return;
    case '*':
        m_star = true;
        return;
    case '\n': case '\r':
        controlWord("par", false, 0);
        return;
    case '\t':
        controlWord("tab", false, 0);
        return;
    default:
        return;
    }
}

void Reader::takeShape()
{
    // A group's result draws its shapes together: a picture or text taken from any of them is
    // there again. The shapes around one that took its content took theirs as well, so the
    // marks stop at the first.
    for (auto it = m_shapes.rbegin(); it != m_shapes.rend() && !*it; ++it)
        *it = true;
}

void Reader::shapeWord(Kw kw)
{
    Group& g = top();
    if (g.dest == Dest::Shape) {
        switch (kw) {
        case Kw::Shp:
            if (!g.shape) {
                g.shape = true;
                m_shapes.push_back(false);
            }
            break;
        case Kw::ShpTxt:
            g.dest = Dest::Text;
            takeShape();
            break;
        case Kw::ShpRslt:
            // The result is what readers that do not draw shapes show instead of the shape.
            g.dest = !m_shapes.empty() && m_shapes.back() ? Dest::Skip : Dest::Text;
            break;
        case Kw::Sp:
            g.dest = Dest::ShapeProp;
            m_shapeProp.clear();
            break;
        default:
            break;
        }
    } else if (g.dest == Dest::ShapeProp) {
        if (kw == Kw::Sn) {
            g.dest = Dest::ShapeName;
            m_shapeProp.clear();
        } else if (kw == Kw::Sv) {
            g.dest = m_shapeProp == "pib" ? Dest::ShapePicture : Dest::Skip;
        }
    }
}

void Reader::controlWord(std::string_view word, bool hasParam, int param)
{
    const Kw kw = keyword(word);
    Group& g = top();
    if (m_star) {
        m_star = false;
        // Numbering belongs to the paragraph of the text; inside a picture or an object it is
        // part of what is kept whole.
        if (kw == Kw::Pn && g.dest == Dest::Text) {
            g.dest = Dest::Numbering;
            return;
        }
        // A picture in its shape wrapper is read (its alternative for old readers is skipped).
        if (kw == Kw::ShpPict && g.dest == Dest::Text)
            return;
        if (kw == Kw::ShpInst && g.dest == Dest::Shape)
            return;
        if ((kw == Kw::ObjClass || kw == Kw::ObjData) && g.dest == Dest::Object) {
            g.dest = kw == Kw::ObjClass ? Dest::ObjClass : Dest::ObjData;
            return;
        }
        if (kw != Kw::ListText && kw != Kw::PnText) {
            flushBytes();
            g.dest = Dest::Skip;
            return;
        }
    }
    if (skipping() && kw != Kw::Bin) {
        --m_toSkip;
        return;
    }
    // Control words that change text or formats end the pending 8-bit text first.
    flushBytes();
    const int n = hasParam ? param : 0;
    const bool on = !hasParam || param != 0;
    if (g.dest == Dest::Skip && kw != Kw::Bin)
        return;
    // Inside a shape only its own words count, and the \uc and \uN that tell what a kept
    // picture's \uN skips; its picture is read as a picture of the text.
    if (isShapeDest(g.dest) && kw != Kw::Uc && kw != Kw::U &&
        !(kw == Kw::Pict && g.dest == Dest::ShapePicture)) {
        shapeWord(kw);
        return;
    }
    if (g.dest == Dest::Picture) {
        Picture& p = m_picture;
        switch (kw) {
        case Kw::PngBlip: p.type = "png"; break;
        case Kw::JpegBlip: p.type = "jpeg"; break;
        case Kw::PicW: p.picw = std::clamp(n, 0, 100000); break;
        case Kw::PicH: p.pich = std::clamp(n, 0, 100000); break;
        case Kw::PicWGoal: p.goalw = std::clamp(n, 0, kMaxIndent * 2); break;
        case Kw::PicHGoal: p.goalh = std::clamp(n, 0, kMaxIndent * 2); break;
        case Kw::PicScaleX: p.scalex = std::clamp(hasParam ? n : 100, 1, 1000); break;
        case Kw::PicScaleY: p.scaley = std::clamp(hasParam ? n : 100, 1, 1000); break;
        default:
            // Another kind of picture (a metafile, a bitmap): the group is kept whole.
            if (word.ends_with("blip") || word == "wmetafile" || word == "dibitmap" ||
                word == "wbitmap" || word == "macpict" || word == "pmmetafile")
                p.type.clear();
            break;
        }
        return;
    }
    if (g.dest == Dest::Object || g.dest == Dest::ObjClass || g.dest == Dest::ObjData) {
        if (g.dest == Dest::Object && (kw == Kw::ObjClass || kw == Kw::ObjData))
            g.dest = kw == Kw::ObjClass ? Dest::ObjClass : Dest::ObjData;
        return;
    }
    if (g.dest == Dest::Numbering) {
        if (kw == Kw::PnLvlBlt && m_stack.size() >= 2)
            m_stack[m_stack.size() - 2].p.bullet = true;
        return;
    }
    switch (kw) {
    case Kw::Ansi: m_ansiCodePage = 1252; break;
    case Kw::Mac: m_ansiCodePage = 10000; break;
    case Kw::Pc: m_ansiCodePage = 437; break;
    case Kw::Pca: m_ansiCodePage = 850; break;
    case Kw::AnsiCpg:
        if (n > 0)
            m_ansiCodePage = n;
        break;
    case Kw::Deff: m_defaultFont = n; break;
    case Kw::Uc: g.uc = std::clamp(n, 0, 16); break;
    case Kw::U:
        addChar(char16_t(n < 0 ? n + 65536 : n));
        m_toSkip = g.uc;
        break;
    case Kw::Par: case Kw::Page: case Kw::Sect: case Kw::Row:
        if (g.dest == Dest::Text)
            endParagraph();
        break;
    case Kw::Line: addChar(0x2028); break;
    case Kw::Tab: case Kw::Cell: addChar(u'\t'); break;
    case Kw::Bullet: addChar(0x2022); break;
    case Kw::EmDash: addChar(0x2014); break;
    case Kw::EnDash: addChar(0x2013); break;
    case Kw::LQuote: addChar(0x2018); break;
    case Kw::RQuote: addChar(0x2019); break;
    case Kw::LdblQuote: addChar(0x201C); break;
    case Kw::RdblQuote: addChar(0x201D); break;
    case Kw::EmSpace: addChar(0x2003); break;
    case Kw::EnSpace: addChar(0x2002); break;
    case Kw::Pard: g.p = ParaState(); break;
    case Kw::Plain: g.c = CharState(); break;
    case Kw::Ql: g.p.align = PFA_LEFT; break;
    case Kw::Qc: g.p.align = PFA_CENTER; break;
    case Kw::Qr: g.p.align = PFA_RIGHT; break;
    case Kw::Qj: g.p.align = PFA_JUSTIFY; break;
    case Kw::Li: g.p.li = std::clamp(n, -kMaxIndent, kMaxIndent); break;
    case Kw::Ri: g.p.ri = std::clamp(n, -kMaxIndent, kMaxIndent); break;
    case Kw::Fi: g.p.fi = std::clamp(n, -kMaxIndent, kMaxIndent); break;
    case Kw::Tx:
        if (g.p.tabs.size() < size_t(MAX_TAB_STOPS))
            g.p.tabs.push_back(std::clamp(n, 0, kMaxIndent) | (g.p.tabAlignment << 24));
        g.p.tabAlignment = TAB_LEFT;
        break;
    case Kw::Tqc: g.p.tabAlignment = TAB_CENTER; break;
    case Kw::Tqr: g.p.tabAlignment = TAB_RIGHT; break;
    case Kw::Tqdec: g.p.tabAlignment = TAB_DECIMAL; break;
    case Kw::B: g.c.bold = on; break;
    case Kw::I: g.c.italic = on; break;
    case Kw::Ul: g.c.underline = on; break;
    case Kw::UlNone: g.c.underline = false; break;
    case Kw::Strike: g.c.strike = on; break;
    case Kw::Protect: g.c.protect = on; break;
    case Kw::F:
        if (g.dest == Dest::FontTable) {
            m_fontNumber = n;
            if (fontIndex(n) < 0 && m_fonts.size() < size_t(kMaxTableEntries)) {
                m_fontIndex[n] = int(m_fonts.size());
                m_fonts.push_back(Font());
            }
            if (fontIndex(n) < 0)
                m_fontNumber = -1;
        } else {
            g.c.font = n;
        }
        break;
    case Kw::Fs: g.c.fs = hasParam && n > 0 ? std::min(n, 3276) : 24; break;
    case Kw::Cf: g.c.color = std::max(n, 0); break;
    case Kw::Up: g.c.offset = hasParam ? std::clamp(n, 0, 3276) : 6; break;
    case Kw::Dn: g.c.offset = -(hasParam ? std::clamp(n, 0, 3276) : 6); break;
    case Kw::Super: g.c.offset = std::max(1, g.c.fs / 3); break;
    case Kw::Sub: g.c.offset = -std::max(1, g.c.fs / 3); break;
    case Kw::NoSuperSub: g.c.offset = 0; break;
    case Kw::FontTbl: g.dest = Dest::FontTable; break;
    case Kw::ColorTbl:
        g.dest = Dest::ColorTable;
        m_color = Color();
        break;
    case Kw::Red: case Kw::Green: case Kw::Blue:
        if (g.dest == Dest::ColorTable) {
            const uint32_t v = uint32_t(std::clamp(n, 0, 255));
            const COLORREF rgb = m_color.automatic ? 0 : m_color.rgb;
            const int shift = kw == Kw::Red ? 0 : kw == Kw::Green ? 8 : 16;
            m_color.rgb = (rgb & ~(0xFFu << shift)) | (v << shift);
            m_color.automatic = false;
        }
        break;
    case Kw::FCharset:
        if (g.dest == Dest::FontTable && m_fontNumber >= 0)
            m_fonts[size_t(fontIndex(m_fontNumber))].charset = n;
        break;
    case Kw::FNil: case Kw::FRoman: case Kw::FSwiss: case Kw::FModern: case Kw::FScript:
    case Kw::FDecor: case Kw::FTech: case Kw::FBidi:
        if (g.dest == Dest::FontTable && m_fontNumber >= 0) {
            static constexpr int kFamily[] = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x00, 0x00};
            Font& f = m_fonts[size_t(fontIndex(m_fontNumber))];
            f.family = kFamily[int(kw) - int(Kw::FNil)] | (f.family & 0x0F);
        }
        break;
    case Kw::Fprq:
        if (g.dest == Dest::FontTable && m_fontNumber >= 0) {
            Font& f = m_fonts[size_t(fontIndex(m_fontNumber))];
            f.family = (f.family & 0xF0) | std::clamp(n, 0, 2);
        }
        break;
    case Kw::PnText: case Kw::ListText:
        g.dest = Dest::ListText;
        break;
    case Kw::Ls:
        g.p.listed = true;
        break;
    case Kw::SkipDest:
        g.dest = Dest::Skip;
        break;
    case Kw::Pict: case Kw::Object:
        // Read until the group closes; only in the text or as a shape's picture, elsewhere
        // skipped.
        if ((g.dest == Dest::Text || g.dest == Dest::ShapePicture) && m_stack.size() > 1) {
            m_shapeItem = g.dest == Dest::ShapePicture;
            g.dest = kw == Kw::Pict ? Dest::Picture : Dest::Object;
            g.owner = true;
            // What the group showed before is the document's text and is written as such: kept
            // with the group too, it would come back twice. Before a shape's picture it was the
            // shape's and showed nothing: kept, it would come back as text.
            if (m_shown != g.shownBefore || m_shapeItem) {
                g.start = m_wordStart;
                g.startUc = g.uc;
            }
            m_picture = Picture();
            m_objectClass.clear();
            m_objectHex.clear();
        } else {
            g.dest = Dest::Skip;
        }
        break;
    case Kw::ShpPict:
        break;
    case Kw::Shp:
        // A shape is read where it stands; its instructions are no text.
        if (g.dest == Dest::Text && m_stack.size() > 1) {
            g.dest = Dest::Shape;
            if (!g.shape) {
                g.shape = true;
                m_shapes.push_back(false);
            }
        } else {
            g.dest = Dest::Skip;
        }
        break;
    case Kw::V: g.c.hidden = on; break;
    default:
        break;
    }
}

bool Reader::run(QString* error)
{
    // Leading white space and a UTF-8 byte order mark are allowed before the opening group.
    qsizetype start = 0;
    if (m_in.startsWith("\xEF\xBB\xBF"))
        start = 3;
    while (start < m_in.size() && std::isspace(static_cast<unsigned char>(m_in[start])))
        ++start;
    if (m_in.mid(start, 5) != "{\\rtf") {
        if (error)
            *error = QStringLiteral("The file is not rich text.");
        return false;
    }
    m_pos = start;
    m_stack.reserve(64);
    bool ended = false;
    const qsizetype size = m_in.size();
    const char* data = m_in.constData();
    while (m_pos < size && !ended) {
        const char ch = data[m_pos];
        if (ch == '{') {
            ++m_pos;
            flushBytes();
            m_toSkip = 0;
            if (int(m_stack.size()) >= kMaxDepth) {
                if (error)
                    *error = QStringLiteral("The rich text nests its groups too deeply.");
                m_out.paragraphs.clear();
                return false;
            }
            m_stack.push_back(m_stack.empty() ? Group() : m_stack.back());
            m_stack.back().start = m_pos;
            m_stack.back().startUc = m_stack.back().uc;
            m_stack.back().owner = false;
            m_stack.back().shape = false;
            m_stack.back().shownBefore = m_shown;
            m_star = false;
        } else if (ch == '}') {
            ++m_pos;
            flushBytes();
            m_toSkip = 0;
            m_star = false;
            if (m_stack.empty())
                break;
            const Dest closing = m_stack.back().dest;
            if (closing == Dest::FontTable)
                endFontEntry();
            if (m_stack.size() == 1)
                m_closing = m_stack.back();
            const bool owner = m_stack.back().owner;
            if (m_stack.back().shape)
                m_shapes.pop_back();
            const qsizetype groupStart = m_stack.back().start;
            const int groupStartUc = m_stack.back().startUc;
            m_stack.pop_back();
            if (owner && !m_stack.empty())
                closeItemGroup(closing, groupStart, groupStartUc, m_pos);
            if (m_stack.empty())
                ended = true;
            else if (closing == Dest::FontTable && m_stack.back().dest == Dest::FontTable)
                m_fontNumber = -1;
        } else if (ch == '\\') {
            ++m_pos;
            if (m_pos >= size)
                break;
            const char c = data[m_pos];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                const qsizetype wordStart = m_pos;
                while (m_pos < size && std::isalpha(static_cast<unsigned char>(data[m_pos])))
                    ++m_pos;
                std::string_view word(data + wordStart,
                                      size_t(std::min<qsizetype>(m_pos - wordStart, 32)));
                bool negative = false;
                bool hasParam = false;
                long long value = 0;
                if (m_pos < size && data[m_pos] == '-') {
                    negative = true;
                    ++m_pos;
                }
                while (m_pos < size && std::isdigit(static_cast<unsigned char>(data[m_pos]))) {
                    hasParam = true;
                    if (value < 100000000000LL)
                        value = value * 10 + (data[m_pos] - '0');
                    ++m_pos;
                }
                if (m_pos < size && data[m_pos] == ' ')
                    ++m_pos;
                value = std::clamp<long long>(negative ? -value : value, -2147483647LL,
                                              2147483647LL);
                if (m_stack.empty())
                    continue;
                if (word == "bin") {
                    // Binary data. A count beyond the end would swallow the rest of the document
                    // without a trace: the file is damaged, and read as such.
                    flushBytes();
                    if (value > size - m_pos) {
                        if (error)
                            *error = QStringLiteral("Binary data of %1 bytes at offset %2 runs "
                                                    "past the end of the rich text.")
                                         .arg(value)
                                         .arg(m_pos);
                        m_out.paragraphs.clear();
                        return false;
                    }
                    const qsizetype skip = std::max<qsizetype>(qsizetype(value), 0);
                    if (top().dest == Dest::Picture && !skipping())
                        m_picture.binary.append(data + m_pos, skip);
                    m_pos += skip;
                    continue;
                }
                m_wordStart = wordStart - 1;
                controlWord(word, hasParam, int(value));
            } else if (c == '\'') {
                ++m_pos;
                int v = 0;
                int digits = 0;
                while (digits < 2 && m_pos < size &&
                       std::isxdigit(static_cast<unsigned char>(data[m_pos]))) {
                    const char d = data[m_pos];
                    v = v * 16 + (std::isdigit(static_cast<unsigned char>(d))
                                      ? d - '0'
                                      : (std::tolower(static_cast<unsigned char>(d)) - 'a' + 10));
                    ++digits;
                    ++m_pos;
                }
                if (digits > 0 && !m_stack.empty())
                    addByte(char(v));
            } else {
                ++m_pos;
                if (!m_stack.empty()) {
                    if (skipping() && c != '*')
                        --m_toSkip;
                    else
                        controlSymbol(c);
                }
            }
        } else {
            ++m_pos;
            if (ch == '\r' || ch == '\n' || ch == '\0' || m_stack.empty())
                continue;
            addByte(ch);
        }
    }
    // A file cut short keeps what it holds.
    flushBytes();
    // A last paragraph without a mark takes the formats in force where the text ended: those of
    // the closing document group, or of the innermost open group of a file cut short.
    Group last = m_stack.empty() ? m_closing : m_stack.back();
    last.dest = Dest::Text;
    m_stack.clear();
    m_stack.push_back(std::move(last));
    // Every paragraph ends with a mark: only text after the last mark opens one more.
    if (m_paragraphStarted || m_out.paragraphs.empty())
        endParagraph();
    return true;
}

}  // namespace

bool readRtf(const QByteArray& bytes, RtfContent& content, QString* error)
{
    content.paragraphs.clear();
    Reader reader(bytes, content);
    return reader.run(error);
}

void buildDocument(const RtfContent& content, QTextDocument* doc)
{
    // No layout is made here (the editor's document has one with the item handlers): reading
    // into a bare document lays nothing out.
    doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    std::vector<std::pair<int, int>> bulleted;  // position ranges of bulleted paragraphs
    bool first = true;
    for (const RtfParagraph& para : content.paragraphs) {
        QTextBlockFormat bf;
        applyParaRecord(para.format, bf);
        QTextCharFormat mark;
        applyCharRecord(para.markFormat, mark);
        if (first)
            cursor.setBlockFormat(bf), cursor.setBlockCharFormat(mark);
        else
            cursor.insertBlock(bf, mark);
        first = false;
        const int start = cursor.position();
        // Hidden runs side by side that the document gives one format (text without a face has
        // the default one) are one run: written, they would read back as one.
        std::optional<RtfItem> hidden;
        QTextCharFormat hiddenFormat;
        const auto insertHidden = [&] {
            if (hidden)
                cursor.insertText(QString(QChar(QChar::ObjectReplacementCharacter)),
                                  itemFormat(*hidden, hiddenFormat, doc));
            hidden.reset();
        };
        for (const RtfRun& run : para.runs) {
            QTextCharFormat cf;
            applyCharRecord(run.format, cf);
            if (run.item && run.item->kind == RtfItem::Hidden) {
                if (hidden && sameCharRecord(charRecordOf(hiddenFormat, doc), charRecordOf(cf, doc))) {
                    hidden->text.append(run.item->text);
                } else {
                    insertHidden();
                    hidden = *run.item;
                    hiddenFormat = cf;
                }
                continue;
            }
            // Lone halves of surrogate pairs cannot be shown or saved (they become U+FFFD);
            // control characters other than the tab and paragraph marks inside a run are left out.
            const QString& in = run.text;
            QString text;
            text.reserve(in.size());
            for (qsizetype i = 0; i < in.size(); ++i) {
                const QChar c = in.at(i);
                if (c.isHighSurrogate() && i + 1 < in.size() && in.at(i + 1).isLowSurrogate()) {
                    text.append(c);
                    text.append(in.at(++i));
                } else if (c.isSurrogate()) {
                    text.append(QChar(0xFFFD));
                } else if (c.unicode() == 0x2029) {
                    text.append(QChar(0x2028));
                } else if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) {
                    text.append(c);
                }
            }
            if (run.item) {
                insertHidden();
                cursor.insertText(QString(QChar(QChar::ObjectReplacementCharacter)),
                                  itemFormat(*run.item, cf, doc));
                continue;
            }
            if (!text.isEmpty()) {
                insertHidden();
                cursor.insertText(text, cf);
            }
        }
        insertHidden();
        if (para.format.wNumbering == PFN_BULLET) {
            if (!bulleted.empty() && bulleted.back().second == start - 1)
                bulleted.back().second = cursor.position();
            else
                bulleted.emplace_back(start, cursor.position());
        }
    }
    for (const auto& [from, to] : bulleted)
        setBullets(doc, from, to, true);
    cursor.endEditBlock();
}

void buildPlainDocument(const QString& text, QTextDocument* doc)
{
    QTextCursor cursor(doc);
    const QTextCharFormat format = cursor.charFormat();
    const QTextBlockFormat block = cursor.blockFormat();
    doc->clear();
    QTextCursor c(doc);
    c.setBlockFormat(block);
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    c.insertText(normal, format);
}

}  // namespace richedit
