// The editor's dialogs: the font dialog, the text colour popup and the rich text file dialog.
#include "app/panes/rtfeditor.h"

#include "app/res/stringtable.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTextEdit>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct ColorEntry {
    COLORREF color;
    UINT nameId;
};
// Entry 17 ("Auto") takes the window-text colour whenever it is asked for.
constexpr ColorEntry kColors[17] = {
    {0x000000, 10040}, {0x0000FF, 10050}, {0x000080, 10043}, {0xFF00FF, 10053},
    {0x800080, 10046}, {0x00FFFF, 10052}, {0x008080, 10045}, {0xFFFF00, 10051},
    {0xFF0000, 10048}, {0x800000, 10041}, {0x00FF00, 10049}, {0x008000, 10042},
    {0x808000, 10044}, {0x808080, 10047}, {0xC0C0C0, 10055}, {0xFFFFFF, 10054},
    {0x000000, 10056},
};

COLORREF windowTextColor()
{
    const QColor c = QApplication::palette().color(QPalette::WindowText);
    // The colour is packed with RGB so it compares with the table's COLORREF values, as
    // RtfTextColorPopup does.
    return RGB(c.red(), c.green(), c.blue());
}

QColor toQColor(COLORREF c)
{
    return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

}  // namespace

// Entries are numbered 1 to 17. Any other n returns FALSE and writes nothing. Either out pointer
// may be null.
BOOL RtfGetColorEntry(int n, COLORREF* color, UINT* nameId)
{
    if (n < 1 || n > 17)
        return FALSE;
    if (color)
        *color = n == 17 ? windowTextColor() : kColors[n - 1].color;
    if (nameId)
        *nameId = kColors[n - 1].nameId;
    return TRUE;
}

// The entry's colour is drawn inset one pixel with a one-pixel sunken frame. A null painter or an
// id outside 1 to 17 returns 0 and draws nothing.
int RtfColorMenuItem(QPainter* painter, const QRect& rect, int id)
{
    COLORREF color = 0;
    if (!painter || !RtfGetColorEntry(id, &color, nullptr))
        return 0;
    const QRect swatch = rect.adjusted(1, 1, -1, -1);
    painter->fillRect(swatch, toQColor(color));
    qDrawShadePanel(painter, swatch, QApplication::palette(), true, 1);
    return 1;
}

BOOL RtfFontDialog(QWidget* owner, QTextEdit* edit)
{
    if (!edit)
        return FALSE;
    CHARFORMAT cf;
    RtfGetSelCharFormat(edit, &cf);
    // Sizes convert at the DPI of the editor's parent, or of the editor when it has none.
    QPaintDevice* dc = edit->parentWidget() ? static_cast<QPaintDevice*>(edit->parentWidget())
                                            : static_cast<QPaintDevice*>(edit);
    QFont initial(QString::fromUtf16(cf.szFaceName));
    // Example at 96 DPI: 200 twips (10 points) gives 13 pixels. A size that converts to 0 still
    // gives 1.
    initial.setPixelSize(std::max(1, std::abs(TwipsToPixels(dc, cf.yHeight, FALSE))));
    initial.setWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    initial.setItalic(cf.dwEffects & CFE_ITALIC);
    initial.setUnderline(cf.dwEffects & CFE_UNDERLINE);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner);
    if (ok) {
        // The offset read above is written back unchanged with the new font.
        cf.dwMask = CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
        // Whole half points, as rich text stores them: the chosen size survives a save.
        const LONG twips = chosen.pointSizeF() > 0
                               ? LONG(std::lround(chosen.pointSizeF() * 20.0))
                               : std::abs(PixelsToTwips(dc, chosen.pixelSize(), FALSE));
        // The size is rounded to the nearest half point, at least 10 twips: 10.3 points is 206
        // twips and becomes 210, and 10.2 points becomes 200.
        cf.yHeight = std::max<LONG>(10, (twips + 5) / 10 * 10);
        cf.dwEffects = 0;
        // Only a weight of exactly QFont::Bold sets bold.
        if (chosen.weight() == QFont::Bold)
            cf.dwEffects |= CFE_BOLD;
        if (chosen.italic())
            cf.dwEffects |= CFE_ITALIC;
        if (chosen.underline())
            cf.dwEffects |= CFE_UNDERLINE;
        const QString face = chosen.family().left(LF_FACESIZE - 1);
        // The buffer is cleared first, so a shorter face leaves nothing of the old name and stays
        // terminated.
        std::fill(std::begin(cf.szFaceName), std::end(cf.szFaceName), u'\0');
        std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), cf.szFaceName);
        RtfSetSelCharFormat(edit, &cf);
    }
    // Focus returns to the editor whether or not the dialog was accepted.
    edit->setFocus();
    return ok;
}

int RtfTextColorPopup(QWidget* owner, QTextEdit* edit, COLORREF background)
{
    if (!edit)
        return 0;
    QMenu menu(owner ? owner : edit);
    for (int id = 1; id <= 17; ++id) {
        UINT nameId = 0;
        RtfGetColorEntry(id, nullptr, &nameId);
        QPixmap swatch(30, 14);
        swatch.fill(Qt::transparent);
        {
            QPainter p(&swatch);
            RtfColorMenuItem(&p, swatch.rect(), id);
        }
        QString name;
        LoadResString(nameId, name);
        QAction* action = menu.addAction(QIcon(swatch), name);
        action->setData(id);
    }
    // Closing the menu without a choice gives id 0, which RtfGetColorEntry rejects, so 0 is
    // returned and nothing changes.
    const QAction* chosen = menu.exec(QCursor::pos());
    edit->setFocus();
    const int id = chosen ? chosen->data().toInt() : 0;
    COLORREF color = 0;
    // A colour equal to the background is not applied, but its id is still returned.
    if (!RtfGetColorEntry(id, &color, nullptr) || color == background)
        return id;
    CHARFORMAT cf;
    cf.dwMask = CFM_COLOR;
    // Any entry equal to the current window-text colour, Auto or black under a black-text palette,
    // is stored as automatic colour and follows the palette.
    if (color == windowTextColor())
        cf.dwEffects = CFE_AUTOCOLOR;
    else
        cf.crTextColor = color;
    RtfSetSelCharFormat(edit, &cf);
    return id;
}

BOOL RtfFileDialog(QWidget* owner, QString& path, BOOL open, const QString& title)
{
    // The dialog starts in the home folder when path is empty. path changes only when a file is
    // accepted.
    QFileDialog dialog(owner, title, path.isEmpty() ? QDir::homePath() : path,
                       QStringLiteral("Rich Text Files (*.RTF *.rtf)"));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The suffix is added to a typed name that has none.
    dialog.setDefaultSuffix(QStringLiteral("RTF"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    path = dialog.selectedFiles().first();
    return TRUE;
}
