// CXmlDocument: a forgiving XML parser over one UTF-16 text, with in-place element insertion.
#include "vdf/qvs_vdf.h"

#include "vdf/textchars.h"

#include "platform/files.h"
#include "platform/qtstring.h"
#include "platform/u16.h"

#include <cerrno>
#include <cstring>

namespace {

// The tokenizer's white space.
bool isXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Characters that end a tag name in the tokenizer.
bool endsTagName(char16_t c) { return isXmlSpace(c) || c == u'/' || c == u'>'; }

// Characters that end an element's name when it is read back for matching.
bool endsElementName(char16_t c)
{
    // This set is wider than endsTagName, so a name read back for matching also stops at '=', '<',
    // '\\', '?' and '!'.
    return isXmlSpace(c) || c == u'<' || c == u'>' || c == u'=' || c == u'\\' || c == u'/' ||
           c == u'?' || c == u'!';
}

bool startsTagName(char16_t c)
{
    // Any unit above '`' is also accepted, which covers the lowercase letters, '{', '|', '}', '~'
    // and every non-ASCII unit.
    return vdf::isAsciiAlpha(c) || c == u'_' || c == u':' || c > u'`';
}

// After a matched prefix, the searched or open name may go on only with these.
bool continuesName(char16_t c) { return c == 0 || c == u' ' || c == u'=' || c == u'/' || c == u'['; }

// Returns -1 for a non-digit and for a digit not below base. For example, 'a' in base 10 gives 10,
// which is then rejected.
int digitValue(char16_t c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    return v < base ? v : -1;
}

QString message(const char* format, const QString& a, int b)
{
    // The format's %1 receives a and %2 receives b as a decimal number.
    return QString::fromLatin1(format).arg(a, QString::number(b));
}

}  // namespace

CXmlDocument::CXmlDocument()
{
    // Parsing the empty text leaves only record 0 and the status "Empty document".
    SetText(nullptr);
}

CXmlDocument::CXmlDocument(const CXmlDocument& other)
{
    *this = other;
}

CXmlDocument& CXmlDocument::operator=(const CXmlDocument& other)
{
    // Self-assignment returns early, because the record copy below reads the other object's vector
    // while this one is being overwritten.
    if (this == &other)
        return *this;
    m_strText = other.m_strText;
    m_strStatus = other.m_strStatus;
    m_iParent = other.m_iParent;
    m_iCurrent = other.m_iCurrent;
    m_iChild = other.m_iChild;
    m_iNextRecord = other.m_iNextRecord;
    // Only the records in use are copied. Capacity is at least 8, and the slots past the copied
    // records are zeroed.
    m_nCapacity = m_iNextRecord < 8 ? 8 : m_iNextRecord;
    m_records.assign(other.m_records.begin(), other.m_records.begin() + other.m_iNextRecord);
    m_records.resize(size_t(m_nCapacity), XmlElementRecord{});
    return *this;
}

CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::SetText(const char16_t* text)
{
    // Clearing the status first keeps an older message from being joined to this parse's result;
    // navigation cursors are reset by Parse.
    m_strText = platform::toQString(text);
    m_strStatus.clear();
    Parse();
}

// Grows the record storage to at least count records (0: half as many again as are in use).
void CXmlDocument::ReserveElements(int count)
{
    // Example: with 10 records in use, count 0 becomes 15.
    if (count == 0)
        count = m_iNextRecord + m_iNextRecord / 2;
    // Guarantees at least one free slot beyond those in use, so TakeRecord always has room after a
    // call.
    if (count <= m_iNextRecord)
        count = m_iNextRecord + 1;
    if (count <= m_nCapacity)
        return;
    m_records.resize(size_t(count), XmlElementRecord{});
    m_nCapacity = count;
}

// A zeroed record at the next free index.
int CXmlDocument::TakeRecord()
{
    // A full store grows by half again. For example, 8 in use with capacity 8 grows to 12. Any
    // growth can move the vector, so references to records taken earlier become invalid.
    if (m_iNextRecord >= m_nCapacity)
        ReserveElements(0);
    int index = m_iNextRecord++;
    m_records[size_t(index)] = XmlElementRecord{};
    return index;
}

// Record 0 stands for the document itself: its first child is the root element and its length is
// the whole text. Returns true only when a root element was built.
bool CXmlDocument::Parse()
{
    // A status set before parsing, such as the byte count from LoadFromFile, is saved here and
    // placed in front of this parse's message at the end.
    QString kept = m_strStatus;
    m_iParent = m_iCurrent = m_iChild = 0;
    m_iNextRecord = 1;
    // The initial store allows one record per 64 text units plus 8, which usually avoids regrowth
    // during the parse.
    ReserveElements(int(m_strText.size() / 64 + 8));
    m_strStatus.clear();

    bool result = false;
    m_records[0] = XmlElementRecord{};
    if (m_strText.isEmpty()) {
        m_strStatus = QStringLiteral("Empty document");
    } else {
        m_records[0].endTagLength = 1;
        int root = ParseElements(0, 0);
        // Both "Root element not found" (0) and an error (-1) leave only record 0, so navigation
        // finds nothing.
        if (root <= 0) {
            m_records[0] = XmlElementRecord{};
            m_iNextRecord = 1;
        } else {
            m_records[0].firstChildIndex = root;
            m_records[0].totalLength = int32_t(m_strText.size());
            result = true;
        }
    }
    m_iParent = m_iCurrent = m_iChild = 0;
    // Example: "120 bytes to 120 wide chars, Element 'a' at offset 0 not ended".
    if (!kept.isEmpty())
        m_strStatus = m_strStatus.isEmpty() ? kept : kept + QStringLiteral(", ") + m_strStatus;
    return result;
}

// Builds the records of the element tree that starts at pos under parent. Returns the first
// element's index, 0 when there is none, -1 on an error (the status holds the message).
int CXmlDocument::ParseElements(int parent, int pos)
{
    struct Open {
        int record;
        QString name;
        int start;
    };
    // Elements whose start tag is seen but whose end tag is not yet, innermost last; an end tag is
    // matched only against the top entry.
    std::vector<Open> open;
    open.reserve(6);
    int level = m_records[size_t(parent)].level;
    int current = parent;
    int result = 0;
    ScanState scan;
    scan.pos = pos;
    scan.end = int(m_strText.size());
    const char16_t* text = platform::u16ptr(m_strText);
    for (;;) {
        Token token;
        NextToken(scan, token);
        switch (token.kind) {
        case TokenStart: {
            // Once the first element has closed and nothing is open, any further start tag is a
            // second top-level element and fails the parse.
            if (result != 0 && open.empty()) {
                m_strStatus = message("Element '%1' at offset %2 is sibling to root",
                                      token.name, token.start);
                return -1;
            }
            // The new record is taken before the references below, because taking it may move the
            // vector.
            int r = TakeRecord();
            if (result == 0)
                result = r;
            XmlElementRecord& rec = m_records[size_t(r)];
            XmlElementRecord& par = m_records[size_t(current)];
            rec.parentIndex = current;
            rec.level = level;
            rec.startOffset = token.start;
            rec.startTagLength = token.length;
            // Siblings form a list: nextIndex runs forward and ends in 0, while the first child's
            // prevIndex always points to the last child. Appending therefore reaches the end in
            // one step.
            if (par.firstChildIndex == 0) {
                par.firstChildIndex = r;
                rec.isFirstChild = 1;
                rec.prevIndex = r;
            } else {
                XmlElementRecord& first = m_records[size_t(par.firstChildIndex)];
                int last = first.prevIndex;
                m_records[size_t(last)].nextIndex = r;
                rec.prevIndex = last;
                first.prevIndex = r;
            }
            // A self-closing element is complete at once and is never pushed, so the level and the
            // current parent stay unchanged.
            if (token.emptyElement) {
                rec.endTagLength = 0;
                rec.totalLength = token.length;
            } else {
                open.push_back({r, token.name, token.start});
                current = r;
                ++level;
            }
            break;
        }
        case TokenEnd: {
            // NextToken left the end tag's name position in scan, because the token itself carries
            // no name for end tags.
            QString endName = QString(reinterpret_cast<const QChar*>(text + scan.nameStart),
                                      scan.nameLength);
            if (open.empty()) {
                m_strStatus = message("No start tag for end tag '%1' at offset %2", endName,
                                      token.start);
                return -1;
            }
            const Open& top = open.back();
            XmlElementRecord& rec = m_records[size_t(top.record)];
            // Lengths are written before the name check; on a mismatch the whole parse fails
            // anyway.
            rec.totalLength = token.start + token.length - rec.startOffset;
            rec.endTagLength = token.length;
            // The end name must be a prefix of the open name, and the open name must end there or
            // go on with a space, '=', '/' or '['. For example, "<item[1]>" is closed by
            // "</item>".
            bool same = top.name.startsWith(endName) &&
                        (top.name.size() == endName.size() ||
                         continuesName(top.name.at(endName.size()).unicode()));
            if (!same) {
                m_strStatus = QString::fromLatin1(
                                  "End tag '%1' at offset %2 does not match start tag '%3' at "
                                  "offset %4")
                                  .arg(endName, QString::number(token.start + 1), top.name,
                                       QString::number(top.start));
                return -1;
            }
            current = rec.parentIndex;
            --level;
            open.pop_back();
            break;
        }
        case TokenError:
            // For a markup declaration outside a DOCTYPE the token's name is empty, so the status
            // ends up empty.
            m_strStatus = token.name;
            return -1;
        case TokenEndOfText:
            if (!open.empty()) {
                m_strStatus = message("Element '%1' at offset %2 not ended", open.back().name,
                                      open.back().start);
                return -1;
            }
            if (result == 0) {
                m_strStatus = QStringLiteral("Root element not found");
                return 0;
            }
            return result;
        // Text, white space, comments, processing instructions, DOCTYPEs and CDATA sections are
        // skipped and get no records.
        default:
            break;
        }
    }
}

// Reads one token at scan.pos and moves scan.pos just past it. Every error moves scan.pos to the
// end, so the next call reports the end of the text.
void CXmlDocument::NextToken(ScanState& scan, Token& token) const
{
    const char16_t* t = platform::u16ptr(m_strText);
    const int end = scan.end;
    const int start = scan.pos;
    token = Token();
    token.start = start;
    if (start >= end) {
        token.kind = TokenEndOfText;
        return;
    }
    // last is the index of the token's final unit, so length and the next position both include
    // it.
    auto finish = [&](int kind, int last) {
        token.kind = kind;
        token.length = last - start + 1;
        scan.pos = last + 1;
    };
    auto unterminated = [&](const char* what) {
        token.kind = TokenError;
        token.name = message("%1 at offset %2 unterminated", QString::fromLatin1(what), start);
        token.length = end - start;
        scan.pos = end;
    };
    auto incorrect = [&](const char* what) {
        token.kind = TokenError;
        token.name = message("Incorrect %1 at offset %2", QString::fromLatin1(what), start);
        token.length = 1;
        scan.pos = end;
    };
    // Index of the first '>' at or after from whose preceding units complete marker (which
    // ends with that '>'); -1 when the text ends first.
    auto findMarker = [&](int from, const char16_t* marker) {
        int n = int(platform::u16len(marker)) - 1;
        for (int i = from; i < end; ++i)
            if (t[i] == u'>' && i - n >= start) {
                bool ok = true;
                for (int k = 0; k < n && ok; ++k)
                    ok = t[i - n + k] == marker[k];
                if (ok)
                    return i;
            }
        return -1;
    };

    char16_t c = t[start];
    // A run of text stops before the next '<'. A '>' inside it ends the token just after that '>'.
    // For example, "ab>cd<" gives the tokens "ab>" and "cd". The token is TokenSpace only if it
    // holds nothing but white space.
    if (c != u'<') {
        bool space = isXmlSpace(c);
        int i = start;
        for (; i < end; ++i) {
            c = t[i];
            if (c == u'<')
                break;
            if (space && isXmlSpace(c))
                continue;
            space = false;
            if (c == u'>') {
                ++i;
                break;
            }
        }
        finish(space ? TokenSpace : TokenText, i - 1);
        return;
    }
    // A '<' as the last unit cannot start any tag.
    if (start + 1 >= end) {
        unterminated("tag");
        return;
    }
    c = t[start + 1];
    // The end-tag name stops at white space, '/' or '>', but the token runs to the first '>', so
    // "</a x>" still ends element a.
    if (c == u'/') {
        int nameEnd = start + 2;
        while (nameEnd < end && !endsTagName(t[nameEnd]))
            ++nameEnd;
        int i = start + 2;
        while (i < end && t[i] != u'>')
            ++i;
        if (i >= end) {
            unterminated("Element end tag");
            return;
        }
        scan.nameStart = start + 2;
        scan.nameLength = nameEnd - (start + 2);
        finish(TokenEnd, i);
        return;
    }
    if (c == u'?') {
        // The processing instruction's name runs from after "<?" to the first white space or '?'.
        int i = findMarker(start + 2, u"?>");
        if (i < 0) {
            unterminated("Processing instruction");
            return;
        }
        int nameEnd = start + 2;
        while (nameEnd < i && !isXmlSpace(t[nameEnd]) && t[nameEnd] != u'?')
            ++nameEnd;
        token.name = QString(reinterpret_cast<const QChar*>(t + start + 2), nameEnd - start - 2);
        finish(TokenPI, i);
        return;
    }
    if (c == u'!') {
        if (start + 2 >= end) {
            unterminated("tag");
            return;
        }
        char16_t d = t[start + 2];
        if (d == u'-') {
            if (start + 3 >= end) {
                unterminated("tag");
                return;
            }
            if (t[start + 3] != u'-') {
                incorrect("comment tag");
                return;
            }
            int i = findMarker(start + 4, u"-->");
            if (i < 0) {
                unterminated("Comment");
                return;
            }
            finish(TokenComment, i);
            return;
        }
        // Only the 'C' after "<![" is checked; the token then runs to the first "]]>".
        if (d == u'[') {
            if (start + 3 >= end) {
                unterminated("tag");
                return;
            }
            if (t[start + 3] != u'C') {
                incorrect("tag");
                return;
            }
            int i = findMarker(start + 4, u"]]>");
            if (i < 0) {
                unterminated("CDATA Section");
                return;
            }
            finish(TokenCData, i);
            return;
        }
        // Only the 'D' is checked, so any "<!D..." is read as a DOCTYPE.
        if (d == u'D') {
            // Declarations of the internal subset nest; the DOCTYPE ends at the first '>'
            // outside them.
            int depth = 0;
            int i = start + 3;
            for (; i < end; ++i) {
                if (t[i] == u'<') {
                    ++depth;
                } else if (t[i] == u'>') {
                    if (depth == 0)
                        break;
                    --depth;
                }
            }
            if (i >= end) {
                unterminated("Doctype");
                return;
            }
            finish(TokenDoctype, i);
            return;
        }
        if (d == u'E' || d == u'A' || d == u'N') {
            // A markup declaration is only valid inside a DOCTYPE: here it fails the parse
            // without a message.
            int i = start + 3;
            while (i < end && t[i] != u'>')
                ++i;
            if (i >= end) {
                unterminated("tag");
                return;
            }
            finish(TokenError, i);
            return;
        }
        incorrect("! tag");
        return;
    }
    if (!startsTagName(c)) {
        incorrect("tag name character");
        return;
    }
    // A '>' inside a quoted attribute value does not end the tag, and a quote of the other kind
    // inside a value is taken literally.
    bool inDouble = false;
    bool inSingle = false;
    int i = start + 1;
    for (; i < end; ++i) {
        char16_t ch = t[i];
        if (ch == u'"' && !inSingle)
            inDouble = !inDouble;
        else if (ch == u'\'' && !inDouble)
            inSingle = !inSingle;
        else if (ch == u'>' && !inDouble && !inSingle)
            break;
    }
    if (i >= end) {
        unterminated("Element tag");
        return;
    }
    int nameEnd = start + 1;
    while (nameEnd < i && !endsTagName(t[nameEnd]))
        ++nameEnd;
    token.name = QString(reinterpret_cast<const QChar*>(t + start + 1), nameEnd - start - 1);
    // The element is self-closing when the unit before the closing '>' is '/', as in "<a/>" or "<a
    // x='1' />".
    token.emptyElement = t[i - 1] == u'/';
    finish(TokenStart, i);
}

// The name is read again from the current text at the record's start offset, so it is right for
// inserted elements too. A quoted name is returned without its quotes, and a lone delimiter unit
// is returned by itself.
QString CXmlDocument::GetElementName(int index) const
{
    if (index <= 0 || index >= m_iNextRecord)
        return QString();
    const char16_t* t = platform::u16ptr(m_strText);
    int end = int(m_strText.size());
    int i = m_records[size_t(index)].startOffset + 1;
    while (i < end && isXmlSpace(t[i]))
        ++i;
    if (i >= end)
        return QString();
    if (t[i] == u'"' || t[i] == u'\'') {
        char16_t quote = t[i];
        int j = i + 1;
        while (j < end && t[j] != quote)
            ++j;
        return QString(reinterpret_cast<const QChar*>(t + i + 1), j - i - 1);
    }
    if (endsElementName(t[i]))
        return QString(QChar(t[i]));
    int j = i;
    while (j < end && !endsElementName(t[j]))
        ++j;
    return QString(reinterpret_cast<const QChar*>(t + i), j - i);
}

bool CXmlDocument::NameMatches(int index, const char16_t* name) const
{
    // A null or empty name matches every element.
    if (!name || !*name)
        return true;
    QString tag = GetElementName(index);
    size_t n = platform::u16len(name);
    // The element's name must be a prefix of name, followed by its end or by a space, '=', '/' or
    // '['. For example, u"row[3]" matches the element "row" but not "rows".
    if (size_t(tag.size()) > n)
        return false;
    for (qsizetype k = 0; k < tag.size(); ++k)
        if (tag.at(k).unicode() != name[k])
            return false;
    char16_t next = name[tag.size()];
    return next == 0 || next == u' ' || next == u'=' || next == u'/' || next == u'[';
}

bool CXmlDocument::FindNextChild(const char16_t* name)
{
    // With no current element, the first top-level element is chosen first.
    if (m_iCurrent == 0 && !FindNextElement(nullptr))
        return false;
    const XmlElementRecord& cur = m_records[size_t(m_iCurrent)];
    // The search resumes after the last child found, so repeated calls step through the matching
    // children in order.
    int i = m_iChild != 0 ? m_records[size_t(m_iChild)].nextIndex : cur.firstChildIndex;
    for (; i != 0; i = m_records[size_t(i)].nextIndex) {
        if (NameMatches(i, name)) {
            m_iChild = i;
            m_iParent = cur.parentIndex;
            return true;
        }
    }
    return false;
}

bool CXmlDocument::FindNextElement(const char16_t* name)
{
    if (m_iNextRecord <= 1)
        return false;
    // The search starts after the current element, or at the parent's first child when there is no
    // current element. The child cursor is cleared, so a later child search starts at the first
    // child.
    int i = m_iCurrent != 0 ? m_records[size_t(m_iCurrent)].nextIndex
                            : m_records[size_t(m_iParent)].firstChildIndex;
    for (; i != 0; i = m_records[size_t(i)].nextIndex) {
        if (NameMatches(i, name)) {
            m_iCurrent = i;
            m_iParent = m_records[size_t(i)].parentIndex;
            m_iChild = 0;
            return true;
        }
    }
    return false;
}

// Moves one level down: the current element becomes the parent and the found child becomes
// current. When no child was found, current is 0 and FindNextElement starts at the first child.
bool CXmlDocument::EnterElement()
{
    if (m_iCurrent == 0)
        return false;
    m_iParent = m_iCurrent;
    m_iCurrent = m_iChild;
    m_iChild = 0;
    return true;
}

// Moves one level up. The former current element becomes the child cursor, so FindNextChild
// continues after it.
bool CXmlDocument::LeaveElement()
{
    if (m_iParent == 0)
        return false;
    m_iChild = m_iCurrent;
    m_iCurrent = m_iParent;
    m_iParent = m_records[size_t(m_iParent)].parentIndex;
    return true;
}

QString CXmlDocument::GetChildText()
{
    return GetElementText(m_iChild);
}

QString CXmlDocument::GetElementText(int index)
{
    if (index <= 0 || index >= m_iNextRecord)
        return QString();
    const XmlElementRecord& rec = m_records[size_t(index)];
    // Text is returned only for a leaf with a separate end tag. Self-closing elements and elements
    // with children give an empty string.
    if (rec.firstChildIndex != 0 || rec.endTagLength == 0)
        return QString();
    int contentStart = rec.startOffset + rec.startTagLength;
    int contentEnd = rec.startOffset + rec.totalLength - rec.endTagLength;
    if (contentEnd <= contentStart)
        return QString();
    // Content without any '<' takes the fast path: it is unescaped directly, with no tokenizing.
    qsizetype markup = m_strText.indexOf(u'<', contentStart);
    if (markup < 0 || markup >= contentEnd)
        return UnescapeText(contentStart, contentEnd);
    QString out;
    ScanState scan;
    scan.pos = contentStart;
    scan.end = contentEnd;
    for (;;) {
        Token token;
        NextToken(scan, token);
        if (token.kind == TokenEndOfText || token.kind == TokenError)
            break;
        // Comments and processing instructions inside the content are dropped. For CDATA, the 9
        // units of "<![CDATA[" and the 3 of "]]>" are cut off, and the rest is kept without
        // unescaping.
        if (token.kind == TokenText)
            out += UnescapeText(token.start, token.start + token.length);
        else if (token.kind == TokenCData)
            out += m_strText.mid(token.start + 9, token.length - 12);
    }
    return out;
}

// Decodes the five named entities and numeric references between start and end. Anything
// unrecognised, including the '&' itself, is copied unchanged.
QString CXmlDocument::UnescapeText(int start, int end) const
{
    static const struct {
        const char16_t* name;
        int length;
        char16_t value;
    } entities[] = {{u"&lt;", 4, u'<'}, {u"&amp;", 5, u'&'}, {u"&gt;", 4, u'>'},
                    {u"&apos;", 6, u'\''}, {u"&quot;", 6, u'"'}};
    const char16_t* t = platform::u16ptr(m_strText);
    QString out;
    out.reserve(end - start);
    for (int i = start; i < end; ++i) {
        char16_t c = t[i];
        if (c != u'&') {
            out += QChar(c);
            continue;
        }
        bool done = false;
        for (const auto& e : entities) {
            if (i + e.length <= end &&
                std::memcmp(t + i, e.name, sizeof(char16_t) * size_t(e.length)) == 0) {
                out += QChar(e.value);
                i += e.length - 1;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        // The ';' must lie within the 8 units after "&#". For example, "&#65;" and "&#x41;" both
        // give 'A'.
        if (i + 2 < end && t[i + 1] == u'#') {
            int p = i + 2;
            int base = 10;
            if (t[p] == u'x') {
                base = 16;
                ++p;
            }
            int semicolon = -1;
            for (int k = i + 2; k < i + 10 && k < end; ++k)
                if (t[k] == u';') {
                    semicolon = k;
                    break;
                }
            if (p < end && digitValue(t[p], base) >= 0 && semicolon > p) {
                uint32_t value = 0;
                // Digits are read until the first non-digit, and accumulation stops once the value
                // exceeds the Unicode maximum. A zero or an out-of-range value leaves the '&' as
                // written.
                for (int k = p; k < end && digitValue(t[k], base) >= 0; ++k) {
                    value = value * uint32_t(base) + uint32_t(digitValue(t[k], base));
                    if (value > 0x10FFFF)
                        break;
                }
                // A character beyond the 16-bit range becomes its surrogate pair; a value that
                // is no character at all stays as written.
                if (value != 0 && value <= 0x10FFFF) {
                    if (value > 0xFFFF) {
                        // Example: "&#x1F600;" leaves 0xF600 after the subtraction, giving the
                        // high unit 0xD83D and the low unit 0xDE00.
                        value -= 0x10000;
                        out += QChar(char16_t(0xD800 + (value >> 10)));
                        out += QChar(char16_t(0xDC00 + (value & 0x3FF)));
                    } else {
                        out += QChar(char16_t(value));
                    }
                    // Resuming at the ';' skips the whole reference, because the loop's increment
                    // moves past it.
                    i = semicolon;
                    continue;
                }
            }
        }
        out += QChar(c);
    }
    return out;
}

// '<', '&' and '>' are always escaped. Quote characters are escaped only with withQuotes, and
// AppendElement passes false for element content.
QString CXmlDocument::EscapeText(const QString& text, bool withQuotes)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'\'':
            out += withQuotes ? QStringLiteral("&apos;") : QStringLiteral("'");
            break;
        case u'"':
            out += withQuotes ? QStringLiteral("&quot;") : QStringLiteral("\"");
            break;
        default: out += ch; break;
        }
    }
    return out;
}

// Replaces count units at offset by text and moves every element that starts at or after the
// offset; returns the change in length.
int CXmlDocument::InsertText(int offset, int count, const QString& text)
{
    // Only start offsets are moved here. The callers must grow the total lengths of the enclosing
    // elements, as AppendElement does. An element starting exactly at offset is also moved, so
    // text inserted there lands before it.
    m_strText.replace(offset, count, text);
    int delta = int(text.size()) - count;
    for (int i = 1; i < m_iNextRecord; ++i)
        if (m_records[size_t(i)].startOffset >= offset)
            m_records[size_t(i)].startOffset += delta;
    return delta;
}

// With asChild, the new element goes under the current element after the child cursor. Otherwise
// it goes after the current element under the parent. A top-level element is added only when the
// document has no root yet. The cursor then points at the new element.
bool CXmlDocument::AppendElement(const char16_t* name, const char16_t* data, bool asChild)
{
    if (!name || !*name)
        return false;
    if (asChild && m_iCurrent == 0)
        return false;
    int parent = asChild ? m_iCurrent : m_iParent;
    int after = asChild ? m_iChild : m_iCurrent;
    if (parent == 0) {
        if (m_records[0].firstChildIndex != 0)
            return false;
        m_records[0].totalLength = int32_t(m_strText.size());
        after = 0;
    }

    QString tagName = platform::toQString(name);
    QString value = platform::toQString(data);
    QString element;
    int startTag;
    int endTag;
    // For example, name "ab" with data "x<" gives "<ab>x&lt;</ab>": a start tag of 4, an end tag
    // of 5 and a total of 14. Without data, "<ab/>" has a start tag of 5 and no end tag.
    if (!value.isEmpty()) {
        element = QLatin1Char('<') + tagName + QLatin1Char('>') + EscapeText(value, false) +
                  QStringLiteral("</") + tagName + QLatin1Char('>');
        startTag = int(tagName.size()) + 2;
        endTag = int(tagName.size()) + 3;
    } else {
        element = QLatin1Char('<') + tagName + QStringLiteral("/>");
        startTag = int(tagName.size()) + 3;
        endTag = 0;
    }
    const int elementLength = int(element.size());
    // The trailing CRLF is inserted but not counted in the element's totalLength.
    element += QStringLiteral("\r\n");

    // The sibling the new element follows: the chosen one, else the parent's last child.
    int sibling = after;
    if (sibling == 0 && m_records[size_t(parent)].firstChildIndex != 0)
        sibling = m_records[size_t(m_records[size_t(parent)].firstChildIndex)].prevIndex;

    int elementStart;
    int delta;
    // A copy is taken because TakeRecord below may move the record vector.
    const XmlElementRecord par = m_records[size_t(parent)];
    if (parent == 0) {
        elementStart = int(m_strText.size());
        delta = InsertText(elementStart, 0, element);
    } else if (par.endTagLength == 0) {
        // "<parent/>": its '/' becomes ">\r\n" + element + "</parent", and its own '>' closes
        // the new end tag.
        QString parentName = GetElementName(parent);
        // Example: "<p/>" at offset 10 has its '/' at 12. That '/' becomes ">\r\n<c/>\r\n</p", so
        // the new element starts at 15, the start tag shrinks to 3 and the end tag becomes 4.
        int slash = par.startOffset + par.totalLength - 2;
        elementStart = slash + 3;
        delta = InsertText(slash, 1,
                           QStringLiteral(">\r\n") + element + QStringLiteral("</") + parentName);
        m_records[size_t(parent)].startTagLength -= 1;
        m_records[size_t(parent)].endTagLength = int32_t(parentName.size()) + 3;
    } else if (par.totalLength == par.startTagLength + par.endTagLength) {
        // An empty parent gets the new element on a line of its own.
        int point = par.startOffset + par.startTagLength;
        elementStart = point + 2;
        delta = InsertText(point, 0, QStringLiteral("\r\n") + element);
    } else {
        // After a given sibling, the insertion point is the end of that sibling, moved forward
        // past white space. Without one, it is the start of the parent's end tag.
        int point = after != 0
                        ? m_records[size_t(after)].startOffset + m_records[size_t(after)].totalLength
                        : par.startOffset + par.totalLength - par.endTagLength;
        const char16_t* t = platform::u16ptr(m_strText);
        while (point < int(m_strText.size()) && isXmlSpace(t[point]))
            ++point;
        elementStart = point;
        delta = InsertText(point, 0, element);
    }
    // The change in length is added to every ancestor up to record 0; the offsets of later
    // elements were already moved by InsertText.
    for (int a = parent;; a = m_records[size_t(a)].parentIndex) {
        m_records[size_t(a)].totalLength += delta;
        if (a == 0)
            break;
    }

    int r = TakeRecord();
    XmlElementRecord& rec = m_records[size_t(r)];
    rec.startOffset = elementStart;
    rec.totalLength = elementLength;
    rec.startTagLength = startTag;
    rec.endTagLength = endTag;
    rec.parentIndex = parent;
    rec.level = parent == 0 ? 0 : par.level + 1;
    XmlElementRecord& up = m_records[size_t(parent)];
    // Linking after the last sibling also updates the first child's prevIndex, which always points
    // to the last child.
    if (sibling != 0) {
        XmlElementRecord& sib = m_records[size_t(sibling)];
        rec.nextIndex = sib.nextIndex;
        rec.prevIndex = sibling;
        if (sib.nextIndex != 0)
            m_records[size_t(sib.nextIndex)].prevIndex = r;
        else
            m_records[size_t(up.firstChildIndex)].prevIndex = r;
        sib.nextIndex = r;
    } else {
        rec.isFirstChild = 1;
        rec.prevIndex = r;
        up.firstChildIndex = r;
    }
    if (asChild)
        m_iChild = r;
    else
        m_iCurrent = r;
    return true;
}

bool CXmlDocument::LoadFromFile(const char16_t* path)
{
    std::string bytes;
    if (!path || !platform::readFile(platform::toUtf8(path), bytes)) {
        // The message comes from errno after a failed read. A null path reports the message for
        // ENOENT.
        m_strStatus = QString::fromLocal8Bit(std::strerror(path ? errno : ENOENT));
        return false;
    }
    m_strText.clear();
    // The file is decoded as UTF-8. The byte and unit counts are left in the status, and Parse
    // places them in front of its own message.
    if (!bytes.empty())
        m_strText = platform::toQString(platform::fromUtf8(bytes));
    m_strStatus = QStringLiteral("%1 bytes to %2 wide chars")
                      .arg(qulonglong(bytes.size()))
                      .arg(m_strText.size());
    return Parse();
}

bool CXmlDocument::SaveToFile(const char16_t* path)
{
    // The text is written back as UTF-8. On failure, the status holds the error text from
    // replaceFile.
    std::string bytes = platform::toUtf8(platform::toU16(m_strText));
    std::string error;
    if (!path || !platform::replaceFile(platform::toUtf8(path), bytes, &error)) {
        m_strStatus = path ? QString::fromStdString(error) : QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    m_strStatus = QStringLiteral("%1 wide chars to %2 bytes")
                      .arg(m_strText.size())
                      .arg(qulonglong(bytes.size()));
    return true;
}
