// Pasted HTML looked at before Qt's reader takes it: how deep its elements nest and how much its
// layout weighs, and its plain text for HTML the editor does not take as rich text.
#include "app/panes/rtfeditor_html.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace richedit {

namespace {

// Qt's HTML reader slows with the square of the nesting (20000 nested spans take 2 s, 100000
// take 100 s) and its layout recurses once per table in a table (3000 nested tables overflow the
// stack). Browsers hold their trees to this depth too; no page that shows well nests deeper.
constexpr size_t kMaxDepth = 512;

// What reading and laying out the HTML costs, in tags: each tag weighs 1; a table cell 2 to the
// power of the tables around it, as Qt lays out a table in a table about twice for every table
// around it (measured: one cell in 10 nested tables 36 ms, in 16 0.7 s, in 20 14 s); a picture
// 1/64 more for each picture before it in its paragraph (5000 pictures in one take 3 s). At this
// weight a page is read and laid out in some 4 s at most: 130000 paragraphs (a page of 2 MB
// weighs about 200000), a flat table of 80000 cells, a cell 17 tables deep or 5800 pictures in
// one paragraph.
constexpr qint64 kMaxWeight = qint64(1) << 18;

bool isAsciiLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return name == QLatin1String(n); });
}

// Elements that Qt shows in the line of their paragraph.
bool isInline(const QString& name)
{
    return isOneOf(name, {"a", "abbr", "b", "big", "cite", "code", "del", "dfn", "em", "font",
                          "i", "ins", "kbd", "label", "mark", "nobr", "q", "s", "samp", "small",
                          "span", "strike", "strong", "sub", "sup", "tt", "u", "var"});
}

// Elements whose content is text up to their end tag, whatever it holds.
bool isRawText(const QString& name)
{
    return isOneOf(name, {"script", "style", "title", "textarea", "xmp"});
}

// Elements that end a line of the plain text, and whose start ends an open paragraph.
bool isBlock(const QString& name)
{
    return isOneOf(name, {"address", "article", "aside", "blockquote", "br", "caption", "center",
                          "dd", "details", "dir", "div", "dl", "dt", "fieldset", "figcaption",
                          "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
                          "header", "hr", "li", "main", "menu", "nav", "ol", "p", "pre",
                          "section", "summary", "table", "tr", "ul"});
}

// One piece of the HTML: text, a start or end tag, or something else (a comment, a declaration).
struct Token {
    enum Kind { Text, Start, End, Other };
    Kind kind = Other;
    QStringView text;        // Text: the characters, entities not yet decoded
    QString name;            // Start, End: the element, in lower case; Text: the raw text's element
    bool selfClosing = false;  // Start: written as <name/>
};

// Splits HTML into tokens as a browser would, without building a tree: a tag's attributes are
// skipped with their quoted values, and the content of a raw text element is one Text token.
class Tokens {
public:
    explicit Tokens(QStringView html) : m_html(html) {}

    bool next(Token* t)
    {
        const qsizetype size = m_html.size();
        if (m_at >= size)
            return false;
        *t = Token();
        if (!m_raw.isEmpty()) {
            qsizetype end =
                m_html.indexOf(QString(QLatin1String("</") + m_raw), m_at, Qt::CaseInsensitive);
            if (end < 0)
                end = size;
            t->kind = Token::Text;
            t->text = m_html.mid(m_at, end - m_at);
            t->name = std::move(m_raw);
            m_raw.clear();
            m_at = end;
            return true;
        }
        if (m_html[m_at] != u'<') {
            qsizetype end = m_html.indexOf(u'<', m_at);
            if (end < 0)
                end = size;
            t->kind = Token::Text;
            t->text = m_html.mid(m_at, end - m_at);
            m_at = end;
            return true;
        }
        const QStringView rest = m_html.mid(m_at);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = m_html.indexOf(u"-->", m_at + 4);
            m_at = end < 0 ? size : end + 3;
            return true;
        }
        if (rest.size() > 1 && (rest[1] == u'!' || rest[1] == u'?')) {
            const qsizetype end = m_html.indexOf(u'>', m_at);
            m_at = end < 0 ? size : end + 1;
            return true;
        }
        const bool end = rest.size() > 1 && rest[1] == u'/';
        qsizetype p = m_at + 1 + (end ? 1 : 0);
        if (p >= size || !isAsciiLetter(m_html[p].unicode())) {
            t->kind = Token::Text;
            t->text = m_html.mid(m_at, 1);
            ++m_at;
            return true;
        }
        const qsizetype nameStart = p;
        while (p < size && (isAsciiLetter(m_html[p].unicode()) || m_html[p].isDigit() ||
                            m_html[p] == u'-' || m_html[p] == u':'))
            ++p;
        // A name runs up to a space, '/' or '>' and does not end in ':': "<a@b.c>" and
        // "<http://x>" (Markdown's links) are text.
        if ((p < size && !m_html[p].isSpace() && m_html[p] != u'/' && m_html[p] != u'>') ||
            m_html[p - 1] == u':') {
            t->kind = Token::Text;
            t->text = m_html.mid(m_at, 1);
            ++m_at;
            return true;
        }
        t->kind = end ? Token::End : Token::Start;
        t->name = m_html.mid(nameStart, p - nameStart).toString().toLower();
        char16_t quote = 0;
        char16_t last = 0;  // the last character outside quotes that is not a space
        for (; p < size; ++p) {
            const char16_t c = m_html[p].unicode();
            if (quote) {
                quote = c == quote ? 0 : quote;
                continue;
            }
            if (c == u'>')
                break;
            if ((c == u'"' || c == u'\'') && last == u'=')
                quote = c;
            if (!QChar::isSpace(c))
                last = c;
        }
        t->selfClosing = last == u'/';
        m_at = p < size ? p + 1 : size;
        if (t->kind == Token::Start && !t->selfClosing && isRawText(t->name))
            m_raw = t->name;
        return true;
    }

private:
    QStringView m_html;
    qsizetype m_at = 0;
    QString m_raw;  // the raw text element just opened, whose content comes next
};

// Appends text with its entities decoded; spaces run together, and the separator waiting from a
// tag before (a line break, a tab, a space) is written before the next character.
class PlainText {
public:
    enum Separator { None, Space, Tab, Line };

    void separate(Separator s) { m_separator = std::max(m_separator, s); }

    void append(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isSpace() && c != QChar::Nbsp) {
                separate(Space);
                continue;
            }
            if (c == u'&') {
                i = entity(text, i);
                continue;
            }
            put(c);
        }
    }

    QString take() { return std::move(m_out); }

private:
    void put(QChar c)
    {
        if (!m_out.isEmpty() && m_separator != None)
            m_out += m_separator == Line ? u'\n' : m_separator == Tab ? u'\t' : u' ';
        m_separator = None;
        m_out += c;
    }

    // Writes the entity at text[at] ('&') decoded, or the '&' alone when it is none the editor
    // knows; returns the index of its last character.
    qsizetype entity(QStringView text, qsizetype at)
    {
        const qsizetype end = text.indexOf(u';', at);
        if (end > at + 1 && end - at <= 10) {
            const QStringView name = text.mid(at + 1, end - at - 1);
            char32_t code = 0;
            if (name.startsWith(u'#')) {
                bool ok = false;
                const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
                const uint v = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
                    code = v;
            } else {
                static constexpr struct {
                    const char16_t* name;
                    char16_t c;
                } kNamed[] = {{u"amp", u'&'},  {u"lt", u'<'},    {u"gt", u'>'},
                              {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0}};
                for (const auto& n : kNamed) {
                    if (name == QStringView(n.name))
                        code = n.c;
                }
            }
            if (code) {
                const QString decoded = QString::fromUcs4(&code, 1);
                for (QChar c : decoded)
                    put(c);
                return end;
            }
        }
        put(u'&');
        return at;
    }

    QString m_out;
    Separator m_separator = None;
};

}  // namespace

bool htmlFitsEditor(QStringView html)
{
    // The elements open, innermost last, as Qt's reader nests them. Where it is unsure whether
    // Qt ends an element, the scan keeps it open: it may count deeper than Qt, never shallower.
    std::vector<QString> open;
    int tables = 0;  // the tables among them
    qint64 weight = 0;
    qint64 pictures = 0;  // pictures since the last block began or ended
    const auto closeTo = [&](size_t at) {
        for (; open.size() > at; open.pop_back())
            tables -= open.back() == QLatin1String("table");
    };
    const auto push = [&](const QString& name) {
        open.push_back(name);
        tables += name == QLatin1String("table");
    };
    const auto hasOpen = [&](const char* name) {
        return std::any_of(open.begin(), open.end(),
                           [&](const QString& o) { return o == QLatin1String(name); });
    };
    // Qt puts an element that belongs in a context (a cell in a row, a row in a table) into the
    // innermost open one, ending the elements inside it; without one, at the top.
    const auto closeInto = [&](std::initializer_list<const char*> contexts) {
        size_t i = open.size();
        while (i > 0 && !isOneOf(open[i - 1], contexts))
            --i;
        closeTo(i);
    };
    Tokens tokens(html);
    Token t;
    while (tokens.next(&t)) {
        if (t.kind != Token::Start && t.kind != Token::End)
            continue;
        if (++weight > kMaxWeight)
            return false;
        const QString& name = t.name;
        if ((isBlock(name) && name != QLatin1String("br")) || isOneOf(name, {"td", "th"}))
            pictures = 0;
        if (t.kind == Token::End) {
            for (size_t i = open.size(); i-- > 0;) {
                if (open[i] == name) {
                    closeTo(i);
                    break;
                }
            }
            continue;
        }
        // Qt reads each picture of a paragraph in a time that grows with the pictures before it
        // in the paragraph (5000 take seconds), and other elements as they come.
        if (name == QLatin1String("img")) {
            weight += pictures++ >> 6;
            if (weight > kMaxWeight)
                return false;
        }
        if (name == QLatin1String("p")) {
            // A paragraph ends the paragraph it is in, with the inline elements left open in
            // it, as Qt reads "<p><b>one<p>two".
            size_t i = open.size();
            while (i > 0 && isInline(open[i - 1]))
                --i;
            if (i > 0 && open[i - 1] == QLatin1String("p"))
                closeTo(i - 1);
        } else if (name == QLatin1String("li") && !open.empty() && open.back() == name) {
            closeTo(open.size() - 1);
        } else if (name == QLatin1String("dd")) {
            closeInto({"dt", "dl"});
        } else if (name == QLatin1String("dt")) {
            closeInto({"dl"});
        } else if (isOneOf(name, {"thead", "tbody", "tfoot", "caption"})) {
            closeInto({"table"});
        }
        if (name == QLatin1String("tr")) {
            if (!hasOpen("table"))
                push(QStringLiteral("table"));
            closeInto({"table", "thead", "tbody", "tfoot"});
        } else if (isOneOf(name, {"td", "th"})) {
            if (!hasOpen("table")) {
                push(QStringLiteral("table"));
                push(QStringLiteral("tr"));
            }
            closeInto({"tr"});
            weight += (qint64(1) << std::min(tables, 40)) - 1;
            if (weight > kMaxWeight)
                return false;
        }
        // Only these end at once in Qt; others (link, input, col) take what follows.
        if (t.selfClosing || isOneOf(name, {"img", "hr", "br", "meta"}))
            continue;
        push(name);
        if (open.size() > kMaxDepth)
            return false;
    }
    return true;
}

QString plainTextOfHtml(QStringView html)
{
    PlainText out;
    Tokens tokens(html);
    Token t;
    while (tokens.next(&t)) {
        switch (t.kind) {
        case Token::Text:
            if (!isOneOf(t.name, {"script", "style", "title"}))
                out.append(t.text);
            break;
        case Token::Start:
        case Token::End:
            if (isBlock(t.name))
                out.separate(PlainText::Line);
            else if (t.kind == Token::Start && isOneOf(t.name, {"td", "th"}))
                out.separate(PlainText::Tab);
            break;
        case Token::Other:
            break;
        }
    }
    return out.take();
}

}  // namespace richedit
