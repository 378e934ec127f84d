// Versehall: the reader's entry point.
#include "app/panes/cviewercontrol.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/messagehook.h"
#include "app/reader/quitsignals.h"
#include "common/qvs_common.h"
#include "db/qvs_db.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <exception>
#include <thread>

#include <unistd.h>

namespace {

int g_moduleToken;

// Once the main loop has ended the settings are written at once; what follows is the libraries'
// and the web engine's own shut-down, which waits on helper processes and on threads talking to
// the session bus (gone at a logout, or launched on demand and stalled on a busy machine). It
// gets this long before the process ends without it, with the program's exit code (always 0).
constexpr auto kShutDownBound = std::chrono::seconds(10);

void BoundTheShutDown()
{
    std::thread([] {
        std::this_thread::sleep_for(kShutDownBound);
        ::_exit(0);
    }).detach();
}

// An exception escaping an event handler is swallowed: the event counts as not handled.
class CReaderApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            return theApp.ProcessWndProcException(e.what()) != 0;
        } catch (...) {
            return theApp.ProcessWndProcException(nullptr) != 0;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CReaderApplication app(argc, argv);
    // From the first moment the application exists: a logout or kill during the start is kept
    // until the start is done.
    InstallQuitSignals(&app, [] { theApp.OnQuitSignal(); });
    // unixODBC converts the drivers' 8-bit text through LC_CTYPE; numbers never follow the locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");

    LibMain(&g_moduleToken, 0, 0, nullptr);
    qv_SQLLibStart();

    // The document viewer's window class, before any document pane is made.
    RegisterDocumentViewer();
    // From here on the libraries' messages are message boxes, not lines on stderr.
    InstallMessageHooks();
    theApp.ReadEarlySettings();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { BoundTheShutDown(); });
    const int rc = theApp.Run();

    qv_SQLLibStop();
    WEP(0);
    return rc;
}
