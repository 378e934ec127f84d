/*
 * Turns the platform layer's message and beep requests into Qt. The style's icon bits pick the box
 * icon, its low bits pick the buttons, and the pressed button is mapped back to a platform answer
 * code. A request from another thread is handed to the user-interface thread, and the caller waits
 * there for the answer.
 */
#include "app/reader/messagehook.h"

#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

// Only the icon bits of style are read. Any unknown value shows no icon.
QMessageBox::Icon IconOf(unsigned style)
{
    switch (style & 0xF0) {
    case platform::MB_ICONERROR: return QMessageBox::Critical;
    case platform::MB_ICONQUESTION: return QMessageBox::Question;
    case platform::MB_ICONWARNING: return QMessageBox::Warning;
    case platform::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int ShowMessageBox(const char16_t* text, const char16_t* caption, unsigned style)
{
    // Widgets live on the user-interface thread: a message from another thread waits there.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // The lambda captures these locals by reference. That is sound only because the blocking
        // connection keeps this frame alive until the lambda has run.
        int answer = platform::IDOK;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { answer = ShowMessageBox(text, caption, style); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    // Without a main frame the active window owns the box, and with neither the box has no owner.
    QWidget* owner = theApp.MainFrame();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(IconOf(style),
                    caption && *caption ? platform::toQString(caption) : QStringLiteral("Versehall"),
                    text ? platform::toQString(text) : QString(), QMessageBox::NoButton, owner);
    // Any button code other than these three shows OK alone.
    switch (style & 0xF) {
    case platform::MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case platform::MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case platform::MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Ok, and any close that returns no Yes, No or Cancel, are both reported as IDOK. For example,
    // No in a Yes/No box returns IDNO.
    switch (box.exec()) {
    case QMessageBox::Yes: return platform::IDYES;
    case QMessageBox::No: return platform::IDNO;
    case QMessageBox::Cancel: return platform::IDCANCEL;
    default: return platform::IDOK;
    }
}

// The platform's beep type is dropped; every request makes the same system beep.
void Beep(unsigned)
{
    QApplication::beep();
}

}  // namespace

void InstallMessageHooks()
{
    platform::setMessageHook(ShowMessageBox);
    platform::setBeepHook(Beep);
}

void RemoveMessageHooks()
{
    platform::setMessageHook(nullptr);
    platform::setBeepHook(nullptr);
}
