// Versehall: the reader's entry point.
#include <QApplication>
#include <QMainWindow>

#include <clocale>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // unixODBC converts the drivers' 8-bit text through LC_CTYPE; numbers never follow the locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Versehall"));
    frame.resize(1000, 700);
    frame.show();
    return app.exec();
}
