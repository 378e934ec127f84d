// Versehall: the reader's entry point.
#include "app/panes/cviewercontrol.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/messagehook.h"
#include "common/qvs_common.h"
#include "db/qvs_db.h"

#include <QApplication>

#include <clocale>
#include <exception>

namespace {

int g_moduleToken;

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
    const int rc = theApp.Run();

    qv_SQLLibStop();
    WEP(0);
    return rc;
}
