// versehall_setup: fills the runtime tree beside the program from the three Bible databases in
// its Database folder. Run by the build after the databases are extracted:
//
//     versehall_setup --home <tree> --stamp <file> [--force]
//
// The stamp file lists every file written; when it is newer than the databases and this program
// and all those files exist, nothing is done.
#include "tools/data/setup.h"

#include "platform/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace setup;

// Printed to stderr when --home or --stamp is missing or an argument is not recognised; main then
// exits with 2.
const char* const kUsage = "usage: versehall_setup --home <runtime tree> --stamp <file> [--force]\n";

// The page folders of each translation: its own and its read-aloud folder.
const bool kAudioFolders[] = {false, true};

// Returns true only if all of these hold: the stamp exists; every input was modified strictly
// before it; the stamp can be read; it lists at least one name; and each listed name exists under
// home. An input with the same time as the stamp counts as newer, so a tie rebuilds, and an empty
// or unreadable stamp rebuilds as well.
bool isFresh(const QString& stamp, const QStringList& inputs, const QString& home)
{
    const QFileInfo stampInfo(stamp);
    if (!stampInfo.exists())
        return false;
    for (const QString& input : inputs) {
        if (QFileInfo(input).lastModified() >= stampInfo.lastModified())
            return false;
    }
    QFile file(stamp);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One name per line, relative to home, as main writes them from tree.written(). SkipEmptyParts
    // drops blank lines, such as the piece after a trailing newline.
    const QStringList written = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'),
                                                                        Qt::SkipEmptyParts);
    if (written.isEmpty())
        return false;
    for (const QString& relative : written) {
        if (!QFileInfo::exists(home + QLatin1Char('/') + relative))
            return false;
    }
    return true;
}

// Prints the message after the program's prefix and returns false, so a bool function can end with
// return fail(...) and main can call it and then return its own code.
bool fail(const QString& message)
{
    std::fprintf(stderr, "versehall_setup: %s\n", message.toLocal8Bit().constData());
    return false;
}

// Writes every file of the tree through tree and stops at the first failure, after printing its
// reason. bibles needs at least one entry, because the readings are recorded from bibles.front().
bool fillTree(TreeWriter& tree, const std::vector<Bible>& bibles, const QString& zemoraDb)
{
    for (const char* folder : {"config", "resource", "export", "books/style", "zem/audio/mp3",
                               "yln/audio/mp3", "wxdb/audio/mp3"}) {
        // QDir::mkpath also succeeds when the folder already exists, so a rerun over an existing
        // tree passes this step.
        if (!QDir().mkpath(tree.path(QLatin1String(folder))))
            return fail(QStringLiteral("cannot create %1").arg(tree.path(QLatin1String(folder))));
    }
    // Drawn once and then written into every page folder. An empty entry means a file failed to
    // encode; for the JPEG tiles, jpegBytes returns empty when the image writer fails.
    const std::vector<NamedFile> themeFiles = pageFolderThemeFiles();
    for (const NamedFile& file : themeFiles) {
        if (file.bytes.isEmpty())
            return fail(QStringLiteral("could not draw %1 (is Qt's JPEG plugin installed?)")
                            .arg(file.name));
    }
    for (const Bible& bible : bibles) {
        // Each translation gets the same theme files and pages twice: in its own folder and in its
        // audio/ subfolder, with audio telling the page writers which one they are filling.
        for (bool audio : kAudioFolders) {
            const QString folder = bible.translation.folder
                                   + (audio ? QStringLiteral("/audio/") : QStringLiteral("/"));
            for (const NamedFile& file : themeFiles) {
                if (!tree.write(folder + file.name, file.bytes))
                    return fail(tree.error());
            }
            if (!writeChapterPages(tree, bible, audio) || !writeContentsPages(tree, bible, audio))
                return fail(tree.error());
        }
    }
    // The sheet names already begin with style/, so they land in books/style/, which is created
    // above.
    for (const NamedFile& sheet : bibleSheets()) {
        if (!tree.write(QStringLiteral("books/") + sheet.name, sheet.bytes))
            return fail(tree.error());
    }
    // The compare pages take all the bibles together; blank.htm is an empty UTF-8 page ending in
    // CRLF.
    if (!writeComparePages(tree, bibles)
        || !tree.writePage(QStringLiteral("config/blank.htm"),
                           QStringLiteral("<HTML><HEAD><META http-equiv=\"Content-Type\" "
                                          "content=\"text/html; charset=UTF-8\"><TITLE></TITLE>"
                                          "</HEAD><BODY></BODY></HTML>\r\n"))
        || !recordReadings(tree, bibles.front(), zemoraDb))
        return fail(tree.error());
    return true;
}

}  // namespace

// Exits with 0 on success or when the tree is already fresh, 1 on any failure, and 2 on bad
// arguments.
int main(int argc, char** argv)
{
    QString home, stamp;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--home") && i + 1 < argc)
            home = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--stamp") && i + 1 < argc)
            stamp = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--force"))
            force = true;
        else
            home.clear(), i = argc;
    }
    if (home.isEmpty() || stamp.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Made absolute so that the names in the stamp, which isFresh joins onto home, resolve the
    // same from any working directory.
    home = QDir(home).absolutePath();
    const QString zemoraDb = home + QStringLiteral("/Database/zem.db");

    // A new build of this program writes the tree anew, as new databases do.
    QStringList inputs = {QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()};
    for (const Translation& translation : translations())
        inputs.append(home + QStringLiteral("/Database/") + translation.database);
    // A missing input stops the run before the freshness check, even with --force.
    for (const QString& input : inputs) {
        if (!QFileInfo::exists(input)) {
            fail(QStringLiteral("%1 is missing; the databases are extracted first").arg(input));
            return 1;
        }
    }
    // --force skips only the freshness check; the input checks above still apply.
    if (!force && isFresh(stamp, inputs, home))
        return 0;

    // Drawing the buttons' text needs a GUI application; no display is needed or wanted, nor
    // the user's runtime folder.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before app, so the temporary folder outlives the application object. A value the
    // user already set is kept. Both variables are set before QGuiApplication is constructed,
    // because the application reads them when it starts.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QGuiApplication app(argc, argv);

    std::vector<Bible> bibles;
    // The databases are read in translations() order, so the first translation becomes
    // bibles.front() in fillTree.
    for (const Translation& translation : translations()) {
        Bible bible;
        QString error;
        if (!readBible(home + QStringLiteral("/Database/") + translation.database, translation,
                       bible, error)) {
            fail(error);
            return 1;
        }
        bibles.push_back(std::move(bible));
    }
    TreeWriter tree(home);
    if (!fillTree(tree, bibles, zemoraDb))
        return 1;
    std::string error;
    // The stamp is written only after the whole tree has been filled, as the newline-joined names
    // that isFresh later reads back.
    if (!platform::replaceFile(stamp.toStdString(),
                               tree.written().join(QLatin1Char('\n')).toStdString(), &error)) {
        fail(QStringLiteral("%1: %2").arg(stamp, QString::fromStdString(error)));
        return 1;
    }
    std::printf("versehall_setup: %lld files written into %s\n",
                static_cast<long long>(tree.written().size()), home.toLocal8Bit().constData());
    return 0;
}
