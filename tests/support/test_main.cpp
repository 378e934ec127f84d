// The one main of every test binary: a UTF-8 character locale with the "C" numeric locale, a
// private temporary folder for settings and ODBC configuration, and an offscreen QApplication.
#include "tests/support/libraries.h"
#include "tests/support/sandbox.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    testing::InitGoogleTest(&argc, argv);

    testsupport::sandboxDir();  // sets XDG_CONFIG_HOME, ODBCINI, ODBCSYSINI before anything reads them

    // The web engine needs shared OpenGL contexts, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // QApplication sets the locale from the environment; the system's rules come after it.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "en_US.UTF-8");
    std::setlocale(LC_NUMERIC, "C");

    testsupport::startLibraries();
    int rc = RUN_ALL_TESTS();
    testsupport::stopLibraries();
    testsupport::PostgresCluster::stopIfStarted();
    testsupport::removeSandbox();
    return rc;
}
