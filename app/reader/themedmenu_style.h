// The style that hands the items of themed menus to the menu object for measuring and painting;
// every other element is drawn by the application's style.
#pragma once

#include <QProxyStyle>

struct DRAWITEMSTRUCT;

class CThemedMenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    CThemedMenuStyle() = default;

    // The one style all themed menus share; made on first use, owned by the application object.
    static CThemedMenuStyle* Shared();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

private:
    void DrawSubmenuArrow(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                          const DRAWITEMSTRUCT& draw) const;
};
