// Our own writer of rich text. The output is 7-bit: characters outside ASCII are written as \uN
// with "?" for readers that do not know it. Every paragraph ends with \par.
#include "app/panes/rtfeditor.h"

#include "app/panes/rtfeditor_formats.h"
#include "app/panes/rtfeditor_rtf.h"

#include <QBuffer>
#include <QImageReader>

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace richedit;

// Key of the font table; std::tie compares face, then charset, then family, so two fonts that
// differ in any one of the three get separate entries and numbers.
struct FontKey {
    QString face;
    int charset;
    int family;
    bool operator<(const FontKey& o) const
    {
        return std::tie(face, charset, family) < std::tie(o.face, o.charset, o.family);
    }
};

// Writes in two passes: run first collects every font and colour the document uses, then writes
// the paragraphs into m_body, and last builds the header with the font and colour tables and puts
// it in front of the body.
class Writer {
public:
    explicit Writer(const QTextDocument* doc) : m_doc(doc) {}
    QByteArray run();

private:
    void collect(const CHARFORMAT& rec);
    void writeCharState(const CHARFORMAT& rec);
    void writeText(const QString& text);
    void writeParagraph(const QTextBlock& block);
    void writeItem(const QTextCharFormat& format);
    void writePicture(const QByteArray& data, const QByteArray& type, int width, int height);
    void writeHex(const QByteArray& data);
    // Sets m_pendingSpace so that the next literal character is preceded by a space that ends the
    // control word; "\b" followed by "x" becomes "\b x", never "\bx".
    void word(const char* w) { m_body += w; m_pendingSpace = true; }
    void word(const char* w, long n)
    {
        m_body += w;
        m_body += std::to_string(n);
        m_pendingSpace = true;
    }
    static FontKey keyOf(const CHARFORMAT& rec)
    {
        return {QString::fromUtf16(rec.szFaceName), rec.bCharSet, rec.bPitchAndFamily};
    }
    // Index 0 is the empty first entry of the colour table and stands for the automatic colour.
    // at() throws for a colour that collect never saw, so every record passed here must have gone
    // through collect first.
    int colorIndex(const CHARFORMAT& rec) const
    {
        return (rec.dwEffects & CFE_AUTOCOLOR) ? 0 : m_colors.at(rec.crTextColor);
    }

    const QTextDocument* m_doc;
    std::map<FontKey, int> m_fonts;
    std::map<COLORREF, int> m_colors;
    // Stays -1 until run finds a list block; it then takes the number just past the last collected
    // font.
    int m_symbolFont = -1;
    std::string m_body;
    bool m_pendingSpace = false;  // a control word was written and text may follow
    CHARFORMAT m_state;           // what the reader holds at this point
    bool m_stateKnown = false;
};

// Numbers are handed out in order of first use. Fonts start at 0. Colours start at 1 because 0 is
// kept for the automatic colour: red then blue gives red 1 and blue 2, and a repeated colour keeps
// its first number.
void Writer::collect(const CHARFORMAT& rec)
{
    const FontKey key = keyOf(rec);
    if (!m_fonts.count(key)) {
        const int n = int(m_fonts.size());
        m_fonts.emplace(key, n);
    }
    if (!(rec.dwEffects & CFE_AUTOCOLOR) && !m_colors.count(rec.crTextColor)) {
        const int n = int(m_colors.size()) + 1;
        m_colors.emplace(rec.crTextColor, n);
    }
}

// Writes only the properties that differ from what the reader already holds, and writes all of
// them on the first call. A bold 12-point run that follows a plain 12-point run of the same font
// gives only "\b".
void Writer::writeCharState(const CHARFORMAT& rec)
{
    const CHARFORMAT& s = m_state;
    const bool all = !m_stateKnown;
    if (all || keyOf(rec).face != keyOf(s).face || rec.bCharSet != s.bCharSet ||
        rec.bPitchAndFamily != s.bPitchAndFamily)
        word("\\f", m_fonts.at(keyOf(rec)));
    // yHeight is in twips and \fs is in half-points, which are 10 twips each, so 240 twips (12 pt)
    // gives \fs24.
    if (all || rec.yHeight != s.yHeight)
        word("\\fs", std::lround(rec.yHeight / 10.0));
    struct Effect {
        DWORD bit;
        const char* on;
        const char* off;
    };
    static constexpr Effect kEffects[] = {{CFE_BOLD, "\\b", "\\b0"},
                                          {CFE_ITALIC, "\\i", "\\i0"},
                                          {CFE_UNDERLINE, "\\ul", "\\ulnone"},
                                          {CFE_STRIKEOUT, "\\strike", "\\strike0"},
                                          {CFE_PROTECTED, "\\protect", "\\protect0"}};
    for (const Effect& e : kEffects) {
        if (all || (rec.dwEffects & e.bit) != (s.dwEffects & e.bit))
            word((rec.dwEffects & e.bit) ? e.on : e.off);
    }
    if (all || colorIndex(rec) != colorIndex(s))
        word("\\cf", colorIndex(rec));
    if (all || rec.yOffset != s.yOffset) {
        const long half = std::lround(std::abs(rec.yOffset) / 10.0);
        if (rec.yOffset < 0)
            word("\\dn", half);
        else
            word("\\up", half);
    }
    m_state = rec;
    m_stateKnown = true;
}

// \tab and \line are control words and need a delimiter before the text that follows. \~, \- and
// \_ are control symbols that end themselves, so they leave no space pending. Other characters
// below 0x20 are dropped.
void Writer::writeText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char* symbol = nullptr;
        switch (c) {
        case u'\t': symbol = "\\tab"; break;
        case 0x2028: symbol = "\\line"; break;
        case 0x00A0: symbol = "\\~"; break;
        case 0x00AD: symbol = "\\-"; break;
        case 0x2011: symbol = "\\_"; break;
        default: break;
        }
        if (symbol) {
            word(symbol);
            m_pendingSpace = symbol[1] != '~' && symbol[1] != '-' && symbol[1] != '_';
            continue;
        }
        if (c < 0x20)
            continue;
        if (m_pendingSpace) {
            m_body += ' ';
            m_pendingSpace = false;
        }
        if (c == u'\\' || c == u'{' || c == u'}') {
            m_body += '\\';
            m_body += char(c);
        } else if (c < 0x80) {
            m_body += char(c);
        } else {
            m_body += "\\u";
            m_body += std::to_string(int(int16_t(c)));
            m_body += '?';
        }
    }
}

// Breaks the hex into lines of at most 128 digits (64 bytes), each preceded by CRLF. Empty data
// writes nothing.
void Writer::writeHex(const QByteArray& data)
{
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_body += "\r\n";
        m_body.append(hex.constData() + i, size_t(std::min<qsizetype>(128, hex.size() - i)));
    }
}

// The pixel size comes from the image header. An unreadable image gives an invalid size, which is
// clamped to 1 by 1. Any type other than "jpeg" is written as PNG. width and height are written as
// they are given, as the goal size.
void Writer::writePicture(const QByteArray& data, const QByteArray& type, int width, int height)
{
    QBuffer buffer;
    buffer.setData(data);
    const QSize pixels = QImageReader(&buffer).size();
    m_body += type == "jpeg" ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    m_body += "\\picw" + std::to_string(std::max(pixels.width(), 1));
    m_body += "\\pich" + std::to_string(std::max(pixels.height(), 1));
    m_body += "\\picwgoal" + std::to_string(width);
    m_body += "\\pichgoal" + std::to_string(height);
    writeHex(data);
    m_body += "}";
    // The closing brace ends the group, so no delimiter space is needed.
    m_pendingSpace = false;
}

void Writer::writeItem(const QTextCharFormat& format)
{
    RtfItem item;
    // An object character that itemOf cannot turn into an item is left out of the output.
    if (!itemOf(format, m_doc, &item))
        return;
    switch (item.kind) {
    case RtfItem::Picture:
        writePicture(item.data, item.type, item.width, item.height);
        break;
    case RtfItem::Group:
        // Under the \uc it was read under: a \uN in it skips the characters it skipped then.
        if (item.uc != 1)
            m_body += "\\uc" + std::to_string(item.uc);
        m_body.append(item.data.constData(), size_t(item.data.size()));
        m_pendingSpace = false;
        if (item.uc != 1)
            word("\\uc1");
        break;
    case RtfItem::Hidden:
        m_body += "{\\v";
        // Pending so that a space separates \v from the first hidden character.
        m_pendingSpace = true;
        writeText(item.text);
        m_body += "}";
        m_pendingSpace = false;
        break;
    case RtfItem::FileObject: {
        // An embedded package object with the file's data; what other programs show for it is
        // a picture of its icon and name.
        const QImage icon = objectIconImage(item.text);
        m_body += "{\\object\\objemb{\\*\\objclass Package}";
        if (!icon.isNull()) {
            m_body += "\\objw" + std::to_string(layoutToTwips(icon.width()));
            m_body += "\\objh" + std::to_string(layoutToTwips(icon.height()));
        }
        m_body += "{\\*\\objdata";
        writeHex(packageObjectData(item.text, item.data));
        m_body += "}";
        if (!icon.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            icon.save(&buffer, "PNG");
            m_body += "{\\result";
            writePicture(png, "png", layoutToTwips(icon.width()), layoutToTwips(icon.height()));
            m_body += "}";
        }
        m_body += "}";
        m_pendingSpace = false;
        break;
    }
    }
}

// \pard resets every paragraph property, so each paragraph writes its full set. \pntext carries
// the literal bullet and tab for readers that ignore the \pn group.
void Writer::writeParagraph(const QTextBlock& block)
{
    const PARAFORMAT pf = paraRecordOf(block);
    word("\\pard");
    if (pf.wNumbering == PFN_BULLET) {
        const std::string f = std::to_string(m_symbolFont);
        m_body += "{\\pntext\\f" + f + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f +
                  "\\pnindent0{\\pntxtb\\'B7}}";
        m_pendingSpace = false;
    }
    switch (pf.wAlignment) {
    case PFA_CENTER: word("\\qc"); break;
    case PFA_RIGHT: word("\\qr"); break;
    case PFA_JUSTIFY: word("\\qj"); break;
    default: break;
    }
    // PARAFORMAT keeps the first line at dxStartIndent and moves the other lines by dxOffset. \li
    // is the indent of the other lines and \fi is the first line relative to it. With a start of
    // 720 and an offset of 360 the output is \fi-360 \li1080.
    if (pf.dxOffset != 0)
        word("\\fi", -long(pf.dxOffset));
    if (pf.dxStartIndent + pf.dxOffset != 0)
        word("\\li", long(pf.dxStartIndent) + pf.dxOffset);
    if (pf.dxRightIndent != 0)
        word("\\ri", pf.dxRightIndent);
    // Alignment 0 (left) writes no word. A value above 3 is also written as a plain left tab.
    for (int i = 0; i < pf.cTabCount; ++i) {
        static constexpr const char* kAlignments[] = {"", "\\tqc", "\\tqr", "\\tqdec"};
        const LONG alignment = TabAlignment(pf.rgxTabs[i]);
        if (alignment > 0 && alignment <= 3)
            word(kAlignments[alignment]);
        word("\\tx", TabPosition(pf.rgxTabs[i]));
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid() || frag.length() == 0)
            continue;
        const QTextCharFormat format = frag.charFormat();
        // The state is brought up to date before every fragment, objects included.
        writeCharState(charRecordOf(format, m_doc));
        if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject) {
            // One item for each object character of the fragment.
            for (QChar c : frag.text()) {
                if (c == QChar::ObjectReplacementCharacter)
                    writeItem(format);
            }
        } else {
            writeText(frag.text());
        }
    }
    // The mark takes the format in force where it stands, which need not be its last run's.
    writeCharState(charRecordOf(block.charFormat(), m_doc));
    m_body += "\\par\r\n";
    m_pendingSpace = false;
}

// The first pass also visits each block's own format, which writeParagraph uses for the paragraph
// mark, so every record the second pass writes is already numbered.
QByteArray Writer::run()
{
    bool bullets = false;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            collect(charRecordOf(it.fragment().charFormat(), m_doc));
        collect(charRecordOf(b.charFormat(), m_doc));
        bullets = bullets || b.textList();
    }
    // An empty document still gets one font, so that \deff0 refers to an entry in the table.
    if (m_fonts.empty())
        collect(charRecordOf(QTextCharFormat(), m_doc));
    // Font numbers follow the order of first use; the symbol font of bullets comes last.
    std::vector<const std::pair<const FontKey, int>*> order;
    for (const auto& f : m_fonts)
        order.push_back(&f);
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return a->second < b->second; });
    // Set before the paragraphs are written, because bullet paragraphs write this number.
    if (bullets)
        m_symbolFont = int(m_fonts.size());

    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next())
        writeParagraph(b);

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
    static constexpr const char* kFamilies[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern",
                                               "\\fscript", "\\fdecor"};
    for (const auto* f : order) {
        // The family byte keeps the family in its high nibble and the pitch in its low two bits;
        // 0x22 gives family 2 (\fswiss) and \fprq2.
        const int family = (f->first.family >> 4) & 0x0F;
        out += "{\\f" + std::to_string(f->second) + (family <= 5 ? kFamilies[family] : "\\fnil");
        if (f->first.family & 0x03)
            out += "\\fprq" + std::to_string(f->first.family & 0x03);
        out += "\\fcharset" + std::to_string(f->first.charset) + " ";
        const QString face = f->first.face;
        for (QChar ch : face) {
            const char16_t c = ch.unicode();
            // A ";" ends the name; the reader never puts one in a face, nor a control character.
            if (c == u';' || c < 0x20)
                continue;
            if (c == u'{' || c == u'}' || c == u'\\') {
                out += '\\';
                out += char(c);
            } else if (c < 0x80) {
                out += char(c);
            } else {
                out += "\\u" + std::to_string(int(int16_t(c))) + "?";
            }
        }
        out += ";}";
    }
    if (bullets)
        out += "{\\f" + std::to_string(m_symbolFont) + "\\fnil\\fcharset2 Symbol;}";
    out += "}\r\n";
    // The map is turned around into a vector ordered by number, so number n is entry n after the
    // leading empty ";" entry, which is the automatic colour 0.
    if (!m_colors.empty()) {
        std::vector<COLORREF> colors(m_colors.size());
        for (const auto& [rgb, n] : m_colors)
            colors[size_t(n - 1)] = rgb;
        out += "{\\colortbl ;";
        for (COLORREF c : colors) {
            out += "\\red" + std::to_string(GetRValue(c)) + "\\green" +
                   std::to_string(GetGValue(c)) + "\\blue" + std::to_string(GetBValue(c)) + ";";
        }
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1";
    out += m_body;
    out += "}\r\n";
    return QByteArray::fromStdString(out);
}

}  // namespace

QByteArray RtfGenerate(const QTextDocument* doc)
{
    // A null document gives an empty byte array rather than an empty RTF document.
    if (!doc)
        return {};
    return Writer(doc).run();
}
