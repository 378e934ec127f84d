// Changes to the selection's formats: effects, raised and lowered text, font size steps, fonts,
// the default format of an empty document, alignment, bullets and indents.
#include "app/panes/rtfeditor.h"

#include "app/res/stringtable.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Sizes and offsets that the commands set are whole points, kept exactly in twips: rich text
// stores them in half points, so each one survives a save and a reopen. (Going through the
// screen's pixels would give quarter points that a save rounds to another size.)
int pointsOf(LONG twips)
{
    return int(std::lround(twips / 20.0));
}

LONG twipsOf(int points)
{
    return LONG(points) * 20;
}

}  // namespace

// A nonzero effect flips every effect bit of the read format and zero clears them; only mask's
// bits are written, so the masked effect toggles against its current state. For CFM_OFFSET, effect
// 1 raises and -1 lowers text by 2 points, and the same command again returns it to the line.
void RtfSetCharEffects(QTextEdit* edit, DWORD mask, LONG effect)
{
    if (!edit)
        return;
    CHARFORMAT cf;
    RtfGetSelCharFormat(edit, &cf);
    if (mask != CFM_OFFSET)
        cf.dwEffects = effect ? ~cf.dwEffects : 0;
    int old = 0;
    if (mask & CFM_OFFSET) {
        // old is the current offset in points, 0 when the read format has no valid offset.
        old = (cf.dwMask & CFM_OFFSET) ? std::abs(pointsOf(cf.yOffset)) : 0;
        int offset = 0;
        if (effect == 1) {
            // Raised text returns to the line (offset 0). Lowered text switches sides and keeps
            // its distance: -40 twips gives old 2, so the new offset is 2 points.
            offset = cf.yOffset > 0 ? 0 : 2;
            if (offset && old)
                offset = old;
        } else if (effect == -1) {
            offset = cf.yOffset < 0 ? 0 : -2;
            if (offset && old)
                offset = -old;
        }
        if (offset)
            offset = pointsOf(cf.yHeight) > 4 ? twipsOf(offset) : 0;
        // Only text leaving the line shrinks by 2 points. cf still holds the old height, but only
        // mask's fields are written below, so the shrink stands.
        if (offset && old == 0)
            RtfStepFontSize(edit, -2);
        // old survives only when the offset is removed, to grow the text back afterwards: 10-point
        // text raised becomes 8 points, then returns to 10.
        if (offset)
            old = 0;
        cf.yOffset = offset;
    }
    cf.dwMask = mask;
    RtfSetSelCharFormat(edit, &cf);
    if (old)
        RtfStepFontSize(edit, old);
}

void RtfStepFontSize(QTextEdit* edit, int delta)
{
    if (!edit)
        return;
    CHARFORMAT cf;
    RtfGetSelCharFormat(edit, &cf);
    // A result outside 2 to 128 points leaves yHeight as read, so the read height is written back.
    const int points = pointsOf(cf.yHeight);
    const int raised = (cf.dwMask & CFM_OFFSET) && cf.yOffset >= 1 ? pointsOf(cf.yOffset) : 0;
    const DWORD validOffset = cf.dwMask & CFM_OFFSET;
    cf.dwMask = CFM_SIZE;
    if (points + delta >= 2 && points + delta <= 128)
        cf.yHeight = twipsOf(points + delta);
    RtfSetSelCharFormat(edit, &cf);
    // Raised text that shrinks is lifted a little so that it stays clear of the line.
    if (delta < 0 && validOffset && raised >= 1 && raised <= 5 && points >= 10) {
        // Example: 12-point text raised 2 points, stepped by -2, becomes 10 points with a 4-point
        // (80-twip) offset. The test uses the size before the step.
        cf.dwMask = CFM_OFFSET;
        cf.yOffset = twipsOf(raised + 2);
        RtfSetSelCharFormat(edit, &cf);
    }
}

void RtfSetSelFont(QTextEdit* edit, const QString& face, int points, BYTE pitchAndFamily)
{
    // A face or a positive size is needed; whichever is missing stays out of the mask.
    if (!edit || (face.isEmpty() && points <= 0))
        return;
    CHARFORMAT cf;
    if (!face.isEmpty()) {
        cf.dwMask |= CFM_FACE;
        // A longer name is cut to LF_FACESIZE - 1 UTF-16 units.
        const int n = std::min<int>(int(face.size()), LF_FACESIZE - 1);
        std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), n, cf.szFaceName);
    }
    if (points > 0) {
        cf.dwMask |= CFM_SIZE;
        cf.yHeight = twipsOf(points);
    }
    cf.bPitchAndFamily = pitchAndFamily;
    RtfSetSelCharFormat(edit, &cf);
}

// The default is the face from string 10036 at 10 points, no effects, automatic colour and one tab
// stop at 720 twips.
void RtfResetFormat(QTextEdit* edit)
{
    if (!edit)
        return;
    QString face;
    LoadResString(10036, face);
    edit->setUpdatesEnabled(false);
    CHARFORMAT effects;
    effects.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED |
                     CFM_COLOR | CFM_OFFSET;
    effects.dwEffects = CFE_AUTOCOLOR;
    PARAFORMAT tabs;
    tabs.dwMask = PFM_TABSTOPS;
    tabs.cTabCount = 1;
    tabs.rgxTabs[0] = 720;
    auto applyAll = [&] {
        RtfSetSelFont(edit, face, 10, 0x22);
        RtfSetSelCharFormat(edit, &effects);
        RtfSetSelParaFormat(edit, &tabs);
    };
    // The format is applied to all text, then again with the cursor collapsed at 0, so typing into
    // an empty document takes it too.
    edit->selectAll();
    applyAll();
    QTextCursor c = edit->textCursor();
    c.setPosition(0);
    edit->setTextCursor(c);
    applyAll();
    edit->setUpdatesEnabled(true);
    // The reset cannot be undone, and nothing before it can be undone either.
    edit->document()->clearUndoRedoStacks();
}

BOOL RtfSetEditable(QTextEdit* edit, BOOL editable)
{
    if (!edit)
        return FALSE;
    // A call that changes nothing returns TRUE without a reset.
    if (edit->isReadOnly() == !editable)
        return TRUE;
    edit->setReadOnly(!editable);
    if (editable && edit->document()->isEmpty())
        RtfResetFormat(edit);
    return TRUE;
}

BOOL RtfSetParaAlignment(QTextEdit* edit, QWidget*, WORD alignment, int bullet)
{
    // Alignment must be 1 to 3 unless bullet == 1 toggles bullets; alignment 0 then leaves
    // alignment alone.
    if (!edit || ((alignment < 1 || alignment > 3) && bullet != 1))
        return FALSE;
    PARAFORMAT pf;
    if (bullet == 1) {
        PARAFORMAT current;
        RtfGetSelParaFormat(edit, &current);
        // Bullets turn on unless the read format already has bullet numbering. Turning them on
        // hangs the text 360 twips past the bullet.
        const bool on = !((current.dwMask & PFM_NUMBERING) && current.wNumbering == PFN_BULLET);
        pf.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_NUMBERING;
        pf.wNumbering = on ? PFN_BULLET : 0;
        pf.dxOffset = on ? 360 : 0;
    }
    if (alignment) {
        pf.dwMask |= PFM_ALIGNMENT;
        pf.wAlignment = alignment;
    }
    return RtfSetSelParaFormat(edit, &pf);
}

BOOL RtfSetParaIndents(QTextEdit* edit, LONG start, LONG right, LONG offset, const LONG* tabs,
                       int tabCount)
{
    if (!edit)
        return FALSE;
    PARAFORMAT pf;
    pf.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET;
    pf.dxStartIndent = start;
    pf.dxRightIndent = right;
    pf.dxOffset = offset;
    // A negative tabCount leaves the stops alone, a null tabs clears them, and a count past
    // MAX_TAB_STOPS is cut to it.
    if (tabCount >= 0) {
        // The ruler knows positions only: a stop that stays where it was keeps its alignment.
        PARAFORMAT current;
        RtfGetSelParaFormat(edit, &current);
        pf.dwMask |= PFM_TABSTOPS;
        pf.cTabCount = short(std::min(tabCount, MAX_TAB_STOPS));
        for (int i = 0; i < pf.cTabCount && tabs; ++i) {
            pf.rgxTabs[i] = TabPosition(tabs[i]);
            // When two current stops share a position, the later one wins.
            for (int j = 0; (current.dwMask & PFM_TABSTOPS) && j < current.cTabCount; ++j) {
                if (TabPosition(current.rgxTabs[j]) == pf.rgxTabs[i])
                    pf.rgxTabs[i] = current.rgxTabs[j];
            }
        }
        if (!tabs)
            pf.cTabCount = 0;
    }
    return RtfSetSelParaFormat(edit, &pf);
}
