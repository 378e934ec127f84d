// The signal handlers only write a byte into a socket pair; a notifier on its other end turns
// that into a call on the user-interface thread, where closing windows is safe.
#include "app/reader/quitsignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pair: written by the handlers, so set before they are installed and never
// closed (a handler may still run on any thread while the process ends).
volatile sig_atomic_t g_writeFd = -1;

void OnQuitSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    // Non-blocking: with bytes already waiting the notifier fires anyway, so a full pipe loses
    // nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_writeFd, &byte, 1);
    errno = saved;
}

}  // namespace

bool InstallQuitSignals(QObject* owner, std::function<void()> onQuit)
{
    if (g_writeFd >= 0)
        return false;
    int pair[2];
    // Close-on-exec: the web engine's helper processes must not hold the program's pipe.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    const int readFd = pair[0];
    g_writeFd = pair[1];

    auto* notifier = new QSocketNotifier(qintptr(readFd), QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [readFd, onQuit] {
        // Signals that came together are one request.
        char bytes[64];
        while (::read(readFd, bytes, sizeof bytes) > 0) {
        }
        onQuit();
    });

    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts go on: the handler changes nothing they depend on.
    action.sa_flags = SA_RESTART;
    for (int signal : kQuitSignals)
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    return true;
}
