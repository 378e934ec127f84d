// The module's own window class: plain child windows that count themselves in and out.
#include "db/qvs_db.h"

#include "db/keywords.h"

#include "platform/qtstring.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include <atomic>

namespace {

// The teardown message that qv_SQLCreateWindow sends and qv_SQLWndProc counts.
constexpr uint32_t WM_NCDESTROY = 0x0082;

// The number of live windows of this class. Only the count itself is kept, with no ordering
// against other data.
std::atomic<int32_t> g_windowCount{0};

}  // namespace

intptr_t qv_SQLWndProc(QWidget*, uint32_t message, uintptr_t, intptr_t)
{
    // Each window reaches this once, through its destroyed signal, which lowers the count. Other
    // messages are ignored.
    if (message == WM_NCDESTROY)
        g_windowCount.fetch_sub(1, std::memory_order_relaxed);
    return 0;
}

QWidget* qv_SQLCreateWindow(QWidget* parent, const char16_t* title)
{
    // No window is made without a parent, so the parent owns and deletes every child made here.
    if (!parent)
        return nullptr;
    auto* window = new QWidget(parent);
    window->setObjectName(platform::toQString(qvdb::keyword(1)));
    window->setWindowTitle(platform::toQString(title));
    QStyle* style = parent->style();
    // The height fits a title bar plus a frame on both sides. The width is fixed at 100.
    int height = style->pixelMetric(QStyle::PM_TitleBarHeight) +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    window->setGeometry(0, 0, 100, height);
    g_windowCount.fetch_add(1, std::memory_order_relaxed);
    // The lambda passes the pointer on without dereferencing it, so reaching it during destruction
    // is harmless.
    QObject::connect(window, &QObject::destroyed, [window] {
        qv_SQLWndProc(window, WM_NCDESTROY, 0, 0);
    });
    return window;
}
