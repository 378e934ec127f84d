// A known palette for the system colours themed menus paint with, and the class-wide state of
// the themed menus put back after each case.
#pragma once

#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cthemedmenu.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace themedmenutest {

// Each constant is put into the application palette by SetUp, so tests can compare painted pixels
// with these exact values.
constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHilight = RGB(255, 255, 255);
constexpr COLORREF kHighlight = RGB(10, 36, 106);
constexpr COLORREF kHighlightText = RGB(255, 254, 253);
constexpr COLORREF kWindowText = RGB(1, 2, 3);
constexpr COLORREF kMenu = RGB(240, 240, 240);
constexpr COLORREF kGrayText = RGB(109, 109, 109);

inline QColor Q(COLORREF c)
{
    // Alpha is left opaque; only the three colour bytes of the COLORREF are used.
    return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

inline COLORREF PixelAt(const QImage& image, int x, int y)
{
    // Alpha is dropped, so a fully transparent pixel still reports its colour channels and tests
    // check qAlpha separately.
    const QRgb c = image.pixel(x, y);
    return RGB(uint32_t(qRed(c)), uint32_t(qGreen(c)), uint32_t(qBlue(c)));
}

class ThemedMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedPalette = QApplication::palette();
        QPalette pal = m_savedPalette;
        // Only the Active and Inactive groups get these roles; the Disabled group changes only
        // Text, to kGrayText.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::Button, Q(kFace));
            pal.setColor(group, QPalette::Dark, Q(kShadow));
            pal.setColor(group, QPalette::Light, Q(kHilight));
            pal.setColor(group, QPalette::Highlight, Q(kHighlight));
            pal.setColor(group, QPalette::HighlightedText, Q(kHighlightText));
            pal.setColor(group, QPalette::WindowText, Q(kWindowText));
            pal.setColor(group, QPalette::Window, Q(kMenu));
        }
        pal.setColor(QPalette::Disabled, QPalette::Text, Q(kGrayText));
        QApplication::setPalette(pal);
        // The current colour command and menu font flag are saved here and put back in TearDown,
        // so one case cannot leak them into the next.
        m_savedColor = theApp.m_nCurrentColorCommand;
        m_savedMenuFont = theApp.m_bMenuFont;
        theApp.m_bMenuFont = 0;
        // Every case starts at shell type 8; a case that sets another value gets 8 back in
        // TearDown.
        CThemedMenu::s_nShellType = 8;
        // Cleared before each case, so a test sees this flag set only if its own calls loaded
        // plain bitmaps.
        CThemedMenu::s_bPlainBitmapsLoaded = FALSE;
    }
    void TearDown() override
    {
        QApplication::setPalette(m_savedPalette);
        theApp.m_nCurrentColorCommand = m_savedColor;
        theApp.m_bMenuFont = m_savedMenuFont;
        CThemedMenu::s_nShellType = 8;
    }

private:
    QPalette m_savedPalette;
    UINT m_savedColor = 0;
    BOOL m_savedMenuFont = 0;
};

}  // namespace themedmenutest
