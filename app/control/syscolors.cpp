/*
 * Maps each SysColor to a role in the active group of the application palette.
 */
#include "app/control/syscolors.h"

#include <QGuiApplication>
#include <QPalette>

QColor SysQColor(SysColor index)
{
    // The palette is read on every call, so a palette change shows in the next colour asked for.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case SysColor::Window:
        return palette.color(QPalette::Active, QPalette::Base);
    case SysColor::WindowText:
        return palette.color(QPalette::Active, QPalette::Text);
    case SysColor::BtnFace:
        return palette.color(QPalette::Active, QPalette::Button);
    case SysColor::BtnText:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case SysColor::BtnShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case SysColor::BtnHighlight:
        return palette.color(QPalette::Active, QPalette::Light);
    case SysColor::WindowFrame:
        return palette.color(QPalette::Active, QPalette::Shadow);
    }
    // A value outside the enumerators falls through the switch to black.
    return QColor(Qt::black);
}

COLORREF SysColorRef(SysColor index)
{
    // The alpha is dropped, since a COLORREF keeps only red, green and blue.
    return ToColorRef(SysQColor(index));
}
