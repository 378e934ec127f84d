#include "app/reader/cgui_bitmapdialog.h"

#include "app/control/screenplacement.h"

#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>

CGUI_BitmapDialog::CGUI_BitmapDialog(UINT templateId, QWidget* parent)
    : QDialog(parent), m_nTemplateId(templateId)
{
}

BOOL CGUI_BitmapDialog::SetBitmap(const QString& name, int)
{
    if (name.compare(QLatin1String("QVS_BROWSER_ZEM"), Qt::CaseInsensitive) != 0 &&
        name.compare(QLatin1String("DLG_BACKGROUND"), Qt::CaseInsensitive) != 0)
        return FALSE;
    m_strBitmap = name.toUpper();
    update();
    return TRUE;
}

void CGUI_BitmapDialog::showEvent(QShowEvent* event)
{
    // A dialog its caller did not place opens centred over the owner's window. Placing it here
    // also keeps QDialog from placing it again by its own guess at the frames.
    if (!event->spontaneous() && !testAttribute(Qt::WA_Moved))
        CentreOverOwner(this);
    else
        PlaceOnScreen(this);
    QDialog::showEvent(event);
}

void CGUI_BitmapDialog::paintEvent(QPaintEvent* event)
{
    if (m_strBitmap.isEmpty()) {
        QDialog::paintEvent(event);
        return;
    }
    // The backgrounds are drawn, not loaded: a soft vertical wash, darker for the About box.
    QPainter painter(this);
    QLinearGradient wash(0, 0, 0, height());
    if (m_strBitmap == QLatin1String("QVS_BROWSER_ZEM")) {
        wash.setColorAt(0, QColor(0xE8, 0xEE, 0xFA));
        wash.setColorAt(1, QColor(0xB8, 0xC8, 0xEC));
    } else {
        wash.setColorAt(0, QColor(0xFB, 0xFB, 0xF6));
        wash.setColorAt(1, QColor(0xE6, 0xEA, 0xF2));
    }
    painter.fillRect(rect(), wash);
}
