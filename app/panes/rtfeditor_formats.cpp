// Character and paragraph formats of the editor's selection: reading them as records (with the
// mask of what is the same over the whole selection) and applying records to the selection.
#include "app/panes/rtfeditor_formats.h"

#include "app/panes/rtfeditor.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace richedit {

namespace {

// Falls back to 96 when the application has no GUI, there is no primary screen, or the screen
// reports less than 1, so the twips conversions below never divide by zero or by a tiny value.
qreal screenDpi()
{
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const qreal dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi >= 1.0 ? dpi : 96.0;
}

// Lets a value stored in the format win over one derived from layout; the fallback is used only
// when the property is absent.
int intProperty(const QTextFormat& f, int id, int fallback)
{
    return f.hasProperty(id) ? f.intProperty(id) : fallback;
}

// Longer names are cut to LF_FACESIZE - 1 UTF-16 units, so szFaceName always ends in a zero.
void copyFace(CHARFORMAT& rec, const QString& face)
{
    const int n = std::min<int>(int(face.size()), LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), n, rec.szFaceName);
    rec.szFaceName[n] = 0;
}

// The order of the tests decides mixed flags: a value holding both the centre and right bits reads
// as centre. Anything without centre, justify or right, including no flag at all, reads as left.
WORD alignmentOf(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return PFA_CENTER;
    if (a & Qt::AlignJustify)
        return PFA_JUSTIFY;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return PFA_RIGHT;
    return PFA_LEFT;
}

// AlignAbsolute keeps left and right on their own side in right-to-left text. Unknown values
// become left.
Qt::Alignment qtAlignmentOf(WORD a)
{
    switch (a) {
    case PFA_RIGHT:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case PFA_CENTER:
        return Qt::AlignHCenter;
    case PFA_JUSTIFY:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

// The default font's size in points, also when it was given in pixels.
qreal defaultPoints(const QTextDocument* doc)
{
    // A font given in pixels is turned into points at the screen's DPI: 16 px at 96 dpi gives 12
    // points. Ten points is used when neither size is set.
    const QFont font = doc ? doc->defaultFont() : QFont();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize() * 72.0 / screenDpi();
    return 10.0;
}

// The pitch (low bits: 1 fixed, 2 variable) and family (high bits: 0x10 roman, 0x20 swiss,
// 0x30 modern) of a matched font.
BYTE pitchAndFamilyOf(const QFontInfo& info)
{
    // Examples: a fixed-pitch font gives 0x30 | 0x01 = 0x31. A proportional font whose name holds
    // "Serif" but not "Sans" gives 0x10 | 0x02 = 0x12. Any other font gives 0x22.
    const QString name = info.family();
    BYTE family = 0x20;
    if (info.fixedPitch() || info.styleHint() == QFont::Monospace ||
        info.styleHint() == QFont::TypeWriter || name.contains(QLatin1String("Mono")))
        family = 0x30;
    else if (info.styleHint() == QFont::Serif ||
             (name.contains(QLatin1String("Serif")) && !name.contains(QLatin1String("Sans"))))
        family = 0x10;
    return BYTE(family | (info.fixedPitch() ? 0x01 : 0x02));
}

// Drops from mask the fields in which b differs from a.
DWORD sameFields(const CHARFORMAT& a, const CHARFORMAT& b)
{
    // Starts from the full mask and clears only the bits it checks, so any other bits of CFM_ALL
    // stay set. Two auto colours count as equal whatever crTextColor holds. Face and
    // pitch-and-family are compared together under CFM_FACE.
    DWORD mask = CFM_ALL;
    const DWORD effectBits[] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED};
    for (DWORD bit : effectBits) {
        if ((a.dwEffects & bit) != (b.dwEffects & bit))
            mask &= ~bit;
    }
    if ((a.dwEffects & CFE_AUTOCOLOR) != (b.dwEffects & CFE_AUTOCOLOR) ||
        (!(a.dwEffects & CFE_AUTOCOLOR) && a.crTextColor != b.crTextColor))
        mask &= ~CFM_COLOR;
    if (a.yHeight != b.yHeight)
        mask &= ~CFM_SIZE;
    if (a.yOffset != b.yOffset)
        mask &= ~CFM_OFFSET;
    if (a.bCharSet != b.bCharSet)
        mask &= ~CFM_CHARSET;
    if (std::u16string_view(a.szFaceName) != std::u16string_view(b.szFaceName) ||
        a.bPitchAndFamily != b.bPitchAndFamily)
        mask &= ~CFM_FACE;
    return mask;
}

DWORD sameFields(const PARAFORMAT& a, const PARAFORMAT& b)
{
    // Tab stops match only when the counts match and the first cTabCount entries are equal, so
    // cTabCount must be within rgxTabs' bounds.
    DWORD mask = PFM_ALL;
    if (a.wNumbering != b.wNumbering)
        mask &= ~PFM_NUMBERING;
    if (a.dxStartIndent != b.dxStartIndent)
        mask &= ~PFM_STARTINDENT;
    if (a.dxRightIndent != b.dxRightIndent)
        mask &= ~PFM_RIGHTINDENT;
    if (a.dxOffset != b.dxOffset)
        mask &= ~PFM_OFFSET;
    if (a.wAlignment != b.wAlignment)
        mask &= ~PFM_ALIGNMENT;
    if (a.cTabCount != b.cTabCount || !std::equal(a.rgxTabs, a.rgxTabs + a.cTabCount, b.rgxTabs))
        mask &= ~PFM_TABSTOPS;
    return mask;
}

// A range [from, to) of document positions with one character format, copied from a fragment.
struct Span {
    int from;
    int to;
    QTextCharFormat format;
};

// The text fragments of the selection, cut to it; paragraph marks are left out.
std::vector<Span> selectedSpans(const QTextCursor& cursor)
{
    // Each fragment that overlaps the selection is clipped to it. Example: selecting 5..12 over
    // fragments 0..8 and 8..20 gives the spans 5..8 and 8..12. An empty selection gives no spans.
    std::vector<Span> spans;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument* doc = cursor.document();
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int from = std::max(start, frag.position());
            const int to = std::min(end, frag.position() + frag.length());
            if (from < to)
                spans.push_back({from, to, frag.charFormat()});
        }
    }
    return spans;
}

// Takes every block from the one holding the selection's start through the one holding its end.
// With no selection, start and end are equal, so this is just the cursor's block.
std::vector<QTextBlock> selectedBlocks(const QTextCursor& cursor)
{
    std::vector<QTextBlock> blocks;
    const QTextDocument* doc = cursor.document();
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        blocks.push_back(b);
        if (b == last)
            break;
    }
    return blocks;
}

}  // namespace

// Only fields inside a's mask are compared; fields outside it may differ freely.
bool sameCharRecord(const CHARFORMAT& a, const CHARFORMAT& b)
{
    return a.dwMask == b.dwMask && (sameFields(a, b) & a.dwMask) == (CFM_ALL & a.dwMask);
}

// Example: 1440 twips (one inch) at 96 dpi is 96 layout units, and 720 twips is 48.
qreal twipsToLayout(int twips)
{
    return twips * screenDpi() / 1440.0;
}

// Rounds to the nearest twip: one layout unit at 96 dpi is 15 twips.
int layoutToTwips(qreal units)
{
    return int(std::lround(units * 1440.0 / screenDpi()));
}

// Builds a record with every field filled and the full mask. Demi-bold and heavier weights count
// as bold.
CHARFORMAT charRecordOf(const QTextCharFormat& f, const QTextDocument* doc)
{
    CHARFORMAT rec;
    rec.dwMask = CFM_ALL;
    if (f.fontWeight() >= QFont::DemiBold)
        rec.dwEffects |= CFE_BOLD;
    if (f.fontItalic())
        rec.dwEffects |= CFE_ITALIC;
    if (f.fontUnderline())
        rec.dwEffects |= CFE_UNDERLINE;
    if (f.fontStrikeOut())
        rec.dwEffects |= CFE_STRIKEOUT;
    if (f.boolProperty(kProtected))
        rec.dwEffects |= CFE_PROTECTED;
    const qreal points = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
                             ? f.fontPointSize()
                             : defaultPoints(doc);
    // Twentieths of a point: a 12-point font gives yHeight 240.
    rec.yHeight = LONG(std::lround(points * 20.0));
    // A stored offset in twips wins. Otherwise superscript at yHeight 240 gives +80 and subscript
    // gives -80.
    if (f.hasProperty(kOffsetTwips))
        rec.yOffset = f.intProperty(kOffsetTwips);
    else if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        rec.yOffset = rec.yHeight / 3;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        rec.yOffset = -rec.yHeight / 3;
    const QBrush fg = f.foreground();
    // A format without a brush, or with Qt::NoBrush, reads as automatic colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && fg.style() != Qt::NoBrush) {
        const QColor c = fg.color();
        rec.crTextColor = RGB(c.red(), c.green(), c.blue());
    } else {
        rec.dwEffects |= CFE_AUTOCOLOR;
    }
    const QStringList families = f.fontFamilies().toStringList();
    QString face = families.isEmpty() ? QString() : families.first();
    // A stored pitch-and-family is kept even when the face comes from the default font.
    rec.bPitchAndFamily = BYTE(intProperty(f, kPitchFamily, 0));
    if (face.isEmpty() && doc) {
        // The document's default font may be named by an alias of the font configuration
        // ("Sans Serif"): the face it stands for is told, with its pitch and family.
        const QFontInfo info(doc->defaultFont());
        face = info.family();
        if (!f.hasProperty(kPitchFamily))
            rec.bPitchAndFamily = pitchAndFamilyOf(info);
    }
    copyFace(rec, face);
    rec.bCharSet = BYTE(intProperty(f, kCharSet, 0));
    return rec;
}

// Changes only the fields named in dwMask. Bold writes either Bold or Normal, so any other weight
// is replaced.
void applyCharRecord(const CHARFORMAT& rec, QTextCharFormat& f)
{
    const DWORD m = rec.dwMask;
    if (m & CFM_BOLD)
        f.setFontWeight((rec.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC)
        f.setFontItalic(rec.dwEffects & CFE_ITALIC);
    if (m & CFM_UNDERLINE)
        f.setFontUnderline(rec.dwEffects & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT)
        f.setFontStrikeOut(rec.dwEffects & CFE_STRIKEOUT);
    if (m & CFM_PROTECTED) {
        if (rec.dwEffects & CFE_PROTECTED)
            f.setProperty(kProtected, true);
        else
            f.clearProperty(kProtected);
    }
    // A height of zero or less leaves the size unchanged.
    if ((m & CFM_SIZE) && rec.yHeight > 0)
        f.setFontPointSize(rec.yHeight / 20.0);
    // The vertical alignment is cleared so that super- or subscript does not add to the offset.
    // The size is applied before this step, so the share below is taken of the new size.
    if (m & CFM_OFFSET) {
        f.clearProperty(QTextFormat::TextVerticalAlignment);
        if (rec.yOffset == 0) {
            f.clearProperty(kOffsetTwips);
            f.clearProperty(QTextFormat::TextBaselineOffset);
        } else {
            // Example: yOffset 80 with a 12-point font (240 twips) gives a baseline offset of
            // about 33 percent. With no point size and yHeight 100, the 200-twip floor gives 40
            // percent.
            f.setProperty(kOffsetTwips, int(rec.yOffset));
            // Drawn as a share of the font's height, as the layout knows no absolute offset.
            const qreal height = f.hasProperty(QTextFormat::FontPointSize)
                                     ? f.fontPointSize() * 20.0
                                     : std::max<LONG>(rec.yHeight, 200);
            f.setBaselineOffset(100.0 * rec.yOffset / height);
        }
    }
    if (m & CFM_COLOR) {
        if (rec.dwEffects & CFE_AUTOCOLOR)
            f.clearForeground();
        else
            f.setForeground(QColor(int(GetRValue(rec.crTextColor)), int(GetGValue(rec.crTextColor)),
                                   int(GetBValue(rec.crTextColor))));
    }
    // An empty face name leaves the family alone, and the pitch is stored only together with a
    // face.
    if ((m & CFM_FACE) && rec.szFaceName[0]) {
        const QString face = QString::fromUtf16(rec.szFaceName);
        f.setFontFamilies({face});
        // The document finds equal formats by their hash, which leaves a list of families out:
        // the face as a text makes formats of different faces hash apart.
        f.setProperty(kFaceKey, face);
        f.setProperty(kPitchFamily, int(rec.bPitchAndFamily));
    }
    if (m & CFM_CHARSET)
        f.setProperty(kCharSet, int(rec.bCharSet));
}

// Stored twips win over values derived from layout. Otherwise start is leftMargin + textIndent and
// offset is -textIndent. Example at 96 dpi: leftMargin 48 and textIndent -24 give start 360 and
// offset 360.
PARAFORMAT paraRecordOf(const QTextBlock& block)
{
    PARAFORMAT rec;
    rec.dwMask = PFM_ALL;
    const QTextBlockFormat f = block.blockFormat();
    const int offset = intProperty(f, kOffsetIndent, layoutToTwips(-f.textIndent()));
    rec.dxOffset = offset;
    rec.dxStartIndent =
        intProperty(f, kStartIndent, layoutToTwips(f.leftMargin() + f.textIndent()));
    rec.dxRightIndent = intProperty(f, kRightIndent, layoutToTwips(f.rightMargin()));
    rec.wAlignment = alignmentOf(f.alignment());
    // Only bullets are recognised: any list reads as PFN_BULLET, whatever its style.
    rec.wNumbering = block.textList() ? PFN_BULLET : 0;
    QList<int> tabs;
    if (f.hasProperty(kTabStops)) {
        tabs = f.property(kTabStops).value<QList<int>>();
    } else {
        for (const QTextOption::Tab& t : f.tabPositions()) {
            const int alignment = t.type == QTextOption::CenterTab    ? TAB_CENTER
                                  : t.type == QTextOption::RightTab   ? TAB_RIGHT
                                  : t.type == QTextOption::DelimiterTab ? TAB_DECIMAL
                                                                        : TAB_LEFT;
            // The position in twips goes in the low bits, and the alignment is shifted into bit 24
            // and up.
            tabs.append(layoutToTwips(t.position) | (alignment << 24));
        }
    }
    // Stops beyond MAX_TAB_STOPS are dropped.
    rec.cTabCount = short(std::min<qsizetype>(tabs.size(), MAX_TAB_STOPS));
    for (int i = 0; i < rec.cTabCount; ++i)
        rec.rgxTabs[i] = tabs[i];
    return rec;
}

// Starts from the block's current indents, so a mask naming only one of them keeps the other two.
void applyParaRecord(const PARAFORMAT& rec, QTextBlockFormat& f)
{
    const DWORD m = rec.dwMask;
    int start = intProperty(f, kStartIndent, layoutToTwips(f.leftMargin() + f.textIndent()));
    int offset = intProperty(f, kOffsetIndent, layoutToTwips(-f.textIndent()));
    int right = intProperty(f, kRightIndent, layoutToTwips(f.rightMargin()));
    if (m & PFM_STARTINDENT)
        start = rec.dxStartIndent;
    if (m & PFM_OFFSET)
        offset = rec.dxOffset;
    if (m & PFM_RIGHTINDENT)
        right = rec.dxRightIndent;
    // All three twips values are stored together, so they stay consistent with each other. The
    // layout puts the first line at start and the other lines at start + offset. Negative margins
    // are clamped to 0 on screen, while the stored twips keep the values that were asked for.
    if (m & (PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT)) {
        f.setProperty(kStartIndent, start);
        f.setProperty(kOffsetIndent, offset);
        f.setProperty(kRightIndent, right);
        f.setLeftMargin(std::max<qreal>(0.0, twipsToLayout(start + offset)));
        f.setTextIndent(twipsToLayout(-offset));
        f.setRightMargin(std::max<qreal>(0.0, twipsToLayout(right)));
    }
    if (m & PFM_ALIGNMENT)
        f.setAlignment(qtAlignmentOf(rec.wAlignment));
    // The count is clamped, so a negative or oversized cTabCount cannot read past rgxTabs.
    if (m & PFM_TABSTOPS) {
        QList<int> tabs;
        const int n = std::clamp<int>(rec.cTabCount, 0, MAX_TAB_STOPS);
        for (int i = 0; i < n; ++i)
            tabs.append(int(rec.rgxTabs[i]));
        // The layout wants its stops in ascending order.
        std::stable_sort(tabs.begin(), tabs.end(),
                         [](int a, int b) { return TabPosition(a) < TabPosition(b); });
        // A decimal tab is drawn as a delimiter tab on '.'.
        QList<QTextOption::Tab> positions;
        for (int t : tabs) {
            const qreal at = twipsToLayout(TabPosition(t));
            switch (TabAlignment(t)) {
            case TAB_CENTER: positions.append(QTextOption::Tab(at, QTextOption::CenterTab)); break;
            case TAB_RIGHT: positions.append(QTextOption::Tab(at, QTextOption::RightTab)); break;
            case TAB_DECIMAL:
                positions.append(QTextOption::Tab(at, QTextOption::DelimiterTab, QLatin1Char('.')));
                break;
            default: positions.append(QTextOption::Tab(at, QTextOption::LeftTab)); break;
            }
        }
        // The stored list keeps the raw values, alignment bits included, in sorted order.
        f.setProperty(kTabStops, QVariant::fromValue(tabs));
        f.setTabPositions(positions);
    }
}

void setBullets(QTextDocument* doc, int from, int to, bool on)
{
    // Every block added to a list makes the document revisit all of the list's blocks: long runs
    // of bullets go into several lists of a bounded length, which show alike.
    constexpr int kBlocksPerList = 64;
    QTextList* list = nullptr;
    const QTextBlock last = doc->findBlock(to);
    std::vector<QTextBlock> blocks;
    // The blocks are collected first and then changed, so the walk does not run over blocks whose
    // list membership is being edited.
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        blocks.push_back(b);
        if (b == last)
            break;
    }
    for (const QTextBlock& b : blocks) {
        if (on && !b.textList()) {
            // A new list is started when none exists yet or the current one holds 64 blocks.
            // Example: 150 new bullet blocks go into lists of 64, 64 and 22.
            if (!list || list->count() >= kBlocksPerList) {
                QTextCursor c(b);
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                lf.setIndent(0);
                list = c.createList(lf);
            } else {
                list->add(b);
            }
        } else if (!on && b.textList()) {
            // Removing a bullet also resets the block's indent level to 0.
            b.textList()->remove(b);
            QTextCursor c(b);
            QTextBlockFormat bf = b.blockFormat();
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
    }
}

}  // namespace richedit

using namespace richedit;

DWORD RtfGetSelCharFormat(QTextEdit* edit, CHARFORMAT* cf)
{
    if (!edit || !cf)
        return 0;
    // With no selection, or a selection with no fragments, the typing format is reported with the
    // full mask.
    const QTextCursor cursor = edit->textCursor();
    const std::vector<Span> spans =
        cursor.hasSelection() ? selectedSpans(cursor) : std::vector<Span>{};
    if (spans.empty()) {
        *cf = charRecordOf(edit->currentCharFormat(), edit->document());
        return cf->dwMask;
    }
    CHARFORMAT rec = charRecordOf(spans.front().format, edit->document());
    DWORD mask = CFM_ALL;
    // The mask narrows with each span and stops early once it is empty.
    for (size_t i = 1; i < spans.size() && mask; ++i)
        mask &= sameFields(rec, charRecordOf(spans[i].format, edit->document()));
    // An effect that is mixed reads as off, so that toggling it turns it on everywhere.
    rec.dwEffects &= ~(CFM_EFFECTS & ~mask);
    // A mixed offset reads as 0, which is neither superscript nor subscript.
    if (!(mask & CFM_OFFSET))
        rec.yOffset = 0;
    rec.dwMask = mask;
    *cf = rec;
    return mask;
}

BOOL RtfSetSelCharFormat(QTextEdit* edit, const CHARFORMAT* cf)
{
    if (!edit || !cf)
        return FALSE;
    QTextCursor cursor = edit->textCursor();
    const std::vector<Span> spans =
        cursor.hasSelection() ? selectedSpans(cursor) : std::vector<Span>{};
    // With nothing selected, only the typing format changes and no text is touched.
    if (spans.empty()) {
        QTextCharFormat f = edit->currentCharFormat();
        applyCharRecord(*cf, f);
        edit->setCurrentCharFormat(f);
        return TRUE;
    }
    // Each span keeps its own unmasked properties. The single edit block makes the change one undo
    // step, and the span positions stay valid because setting formats does not move text.
    QTextCursor c(edit->document());
    c.beginEditBlock();
    for (Span s : spans) {
        applyCharRecord(*cf, s.format);
        c.setPosition(s.from);
        c.setPosition(s.to, QTextCursor::KeepAnchor);
        c.setCharFormat(s.format);
    }
    c.endEditBlock();
    return TRUE;
}

// Returns 0 when the effect is on, 1 when it is off, and 2 when it is mixed or unknown.
int RtfGetEffectState(QTextEdit* edit, const CHARFORMAT* cf, DWORD mask, LONG effect)
{
    if (!edit || !cf || !(cf->dwMask & mask))
        return 2;
    if (mask == CFM_OFFSET) {
        // The sign of effect picks the case: positive means superscript, negative means subscript,
        // and 0 means normal.
        const bool match = effect > 0 ? cf->yOffset > 0 : effect < 0 ? cf->yOffset < 0
                                                                     : cf->yOffset == 0;
        return match ? 0 : 1;
    }
    return (cf->dwEffects & DWORD(effect)) ? 0 : 1;
}

// The outputs are cleared first, so a mixed face stays empty and a mixed size stays 0.
void RtfGetSelFont(QTextEdit* edit, QString* face, int* points)
{
    if (face)
        face->clear();
    if (points)
        *points = 0;
    CHARFORMAT cf;
    if (!RtfGetSelCharFormat(edit, &cf))
        return;
    if (face && (cf.dwMask & CFM_FACE))
        *face = QString::fromUtf16(cf.szFaceName);
    if (points && (cf.dwMask & CFM_SIZE))
        *points = TwipsToPoints(edit, cf.yHeight);
}

DWORD RtfGetSelParaFormat(QTextEdit* edit, PARAFORMAT* pf)
{
    if (!edit || !pf)
        return 0;
    // selectedBlocks gives at least the cursor's block, which front() relies on.
    const std::vector<QTextBlock> blocks = selectedBlocks(edit->textCursor());
    PARAFORMAT rec = paraRecordOf(blocks.front());
    DWORD mask = PFM_ALL;
    for (size_t i = 1; i < blocks.size() && mask; ++i)
        mask &= sameFields(rec, paraRecordOf(blocks[i]));
    rec.dwMask = mask;
    *pf = rec;
    return mask;
}

BOOL RtfSetSelParaFormat(QTextEdit* edit, const PARAFORMAT* pf)
{
    if (!edit || !pf)
        return FALSE;
    const QTextCursor sel = edit->textCursor();
    QTextCursor c(edit->document());
    // Block formats and bullets go into one edit block, so the whole change is one undo step.
    // Bullets are set only after the formats.
    c.beginEditBlock();
    for (const QTextBlock& b : selectedBlocks(sel)) {
        QTextBlockFormat f = b.blockFormat();
        applyParaRecord(*pf, f);
        c.setPosition(b.position());
        c.setBlockFormat(f);
    }
    if (pf->dwMask & PFM_NUMBERING)
        setBullets(edit->document(), sel.selectionStart(), sel.selectionEnd(),
                   pf->wNumbering == PFN_BULLET);
    c.endEditBlock();
    return TRUE;
}

WORD RtfGetParaAlignment(QTextEdit* edit)
{
    PARAFORMAT pf;
    // Returns 0 when the alignment differs between the selected paragraphs.
    if (!RtfGetSelParaFormat(edit, &pf) || !(pf.dwMask & PFM_ALIGNMENT))
        return 0;
    return pf.wAlignment;
}
