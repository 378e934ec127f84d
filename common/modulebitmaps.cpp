// The library's two bitmaps, drawn here instead of loaded from resources: "BAR", a glossy strip
// laid over rollup captions (translucent, so the caption colour and title show through), and
// "CHECKED_PATTERN", the 8 x 8 checkerboard of light grey and white that CheckRect paints with.
#include "common/module.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr int kBarWidth = 1920;
constexpr int kBarHeight = 24;

std::mutex g_lock;
std::unique_ptr<QImage> g_bar;
std::unique_ptr<QImage> g_checked;

std::unique_ptr<QImage> drawBar()
{
    auto image = std::make_unique<QImage>(kBarWidth, kBarHeight, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    QPainter p(image.get());
    QLinearGradient shine(0, 0, 0, kBarHeight);
    shine.setColorAt(0.0, QColor(255, 255, 255, 110));
    shine.setColorAt(0.5, QColor(255, 255, 255, 40));
    shine.setColorAt(0.51, QColor(255, 255, 255, 0));
    shine.setColorAt(1.0, QColor(0, 0, 0, 30));
    p.fillRect(image->rect(), shine);
    return image;
}

std::unique_ptr<QImage> drawCheckedPattern()
{
    auto image = std::make_unique<QImage>(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image->setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(192, 192, 192));
    return image;
}

}  // namespace

namespace qvcommon {

void loadModuleBitmaps()
{
    std::lock_guard guard(g_lock);
    if (!g_bar)
        g_bar = drawBar();
    if (!g_checked)
        g_checked = drawCheckedPattern();
}

void freeModuleBitmaps()
{
    std::lock_guard guard(g_lock);
    g_bar.reset();
    g_checked.reset();
}

const QImage* moduleBitmap(const char* name)
{
    std::lock_guard guard(g_lock);
    if (!name)
        return nullptr;
    if (std::strcmp(name, "BAR") == 0)
        return g_bar.get();
    if (std::strcmp(name, "CHECKED_PATTERN") == 0)
        return g_checked.get();
    return nullptr;
}

}  // namespace qvcommon
