// The toolbar class the frame uses: a flat tool bar whose button images are drawn by the program,
// with a disabled look of their own.
#pragma once

#include "platform/types.h"

#include <QHash>
#include <QIcon>
#include <QToolBar>

// Notification codes the toolbars send their owner.
constexpr UINT QVSN_SHOWPROMPT = 7700;

class CTrueColorToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit CTrueColorToolBar(QWidget* parent = nullptr);
    ~CTrueColorToolBar() override = default;

    // Makes the button images of the strip (normal, hot or 0, disabled) at buttonWidth pixels;
    // nonzero on success, 0 for an unknown strip.
    BOOL LoadTrueColorToolBar(int buttonWidth, UINT normalId, UINT hotId, UINT disabledId);
    // The image of a command's button; a null icon for a command the strip lacks.
    QIcon ButtonIcon(UINT id) const { return m_icons.value(id); }
    // Button and image size, and the bar's height.
    void SetButtonSize(int cx, int cy, int image);
    // A separator of the width in pixels.
    void AddSeparator(int width);

private:
    QHash<UINT, QIcon> m_icons;
};

class CGUI_ToolBar : public CTrueColorToolBar {
    Q_OBJECT

public:
    explicit CGUI_ToolBar(QWidget* parent = nullptr) : CTrueColorToolBar(parent) {}
    ~CGUI_ToolBar() override = default;
};

// The program's drawing of a toolbar image for a command at size pixels; disabled gives the
// greyed look.
QPixmap DrawToolbarImage(UINT id, int size, bool disabled);
