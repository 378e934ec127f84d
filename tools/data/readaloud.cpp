// The recorded readings that ship: a few Zemora chapters spoken by espeak-ng and encoded by lame
// into zem/audio/mp3, where the read-aloud pages' players look for them. Every other read-aloud
// page has no recording; its text shows all the same.
#include "tools/data/setup.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace setup {
namespace {

// A chapter to record, given by book number and chapter number.
struct Reading {
    int book;
    int chapter;
};

// Genesis 1, Psalm 23, John 1.
const Reading kReadings[] = {{1, 1}, {19, 23}, {43, 1}};

// Starts with a heading from the book's first row title, then adds each verse of the chapter on
// its own line. For example, {19, 23} gives "<title>, chapter 23." followed by the chapter's
// verses. readBible guarantees that rows is not empty, so front() is valid.
QString chapterText(const Bible& zemora, const Reading& reading)
{
    const BookRows& book = zemora.books[size_t(reading.book - 1)];
    QString text = QStringLiteral("%1, chapter %2.\n")
                       .arg(book.rows.front().bookTitle)
                       .arg(reading.chapter);
    for (const ChapterPageRow& row : book.rows) {
        // Rows are stored per book, so the whole book is scanned to collect one chapter.
        if (ChapterPageWriter::ChapterOfRow(row.verse) == reading.chapter)
            text += row.text + QLatin1Char('\n');
    }
    return text;
}

// Merging the output channels puts stderr into the error text too. The timeout is 600000 ms, which
// is ten minutes. A program that fails to start, runs too long, crashes or exits non-zero all
// count as failure.
bool run(const QString& program, const QStringList& arguments, QString& error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        error = QStringLiteral("%1 failed: %2").arg(program,
                                                    QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

}  // namespace

bool recordReadings(TreeWriter& tree, const Bible& zemora, const QString& databasePath)
{
    const QString folder = QStringLiteral("zem/audio/mp3/");
    // A recording is kept only if it is strictly newer than the database. A kept recording is
    // noted for the manifest and not made again.
    const QDateTime source = QFileInfo(databasePath).lastModified();
    std::vector<const Reading*> missing;
    for (const Reading& reading : kReadings) {
        const QString name = folder + ChapterPageWriter::ChapterPageName(reading.book, reading.chapter, true);
        const QFileInfo mp3(tree.path(name));
        if (mp3.exists() && mp3.lastModified() > source)
            tree.note(name);
        else
            missing.push_back(&reading);
    }
    if (missing.empty())
        return true;
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    // Missing tools are not an error. The missing recordings are simply neither written nor noted.
    if (espeak.isEmpty() || lame.isEmpty()) {
        std::fprintf(stderr, "versehall_setup: warning: espeak-ng or lame is not installed; the "
                             "read-aloud pages ship without recordings\n");
        return true;
    }
    // The temporary folder and its work files are deleted when work goes out of scope.
    QTemporaryDir work;
    if (!work.isValid()) {
        tree.setError(QStringLiteral("cannot create a temporary folder for the recordings"));
        return false;
    }
    for (const Reading* reading : missing) {
        // The page's audio name serves both as the file name in the tree and as the stem of the
        // text and WAV work files.
        const QString name = ChapterPageWriter::ChapterPageName(reading->book, reading->chapter, true);
        const QString textFile = work.filePath(name + QStringLiteral(".txt"));
        const QString wavFile = work.filePath(name + QStringLiteral(".wav"));
        const QString mp3File = work.filePath(name);
        QFile text(textFile);
        if (!text.open(QIODevice::WriteOnly)
            || text.write(chapterText(zemora, *reading).toUtf8()) < 0) {
            tree.setError(QStringLiteral("cannot write %1").arg(textFile));
            return false;
        }
        // Closing flushes the text to disk before espeak-ng reads it.
        text.close();
        QString error;
        // espeak-ng speaks the text file with the en-us voice at 150 words per minute into a WAV
        // file. lame then encodes that WAV quietly as a mono 48 kbit/s MP3.
        if (!run(espeak, {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"),
                          QStringLiteral("150"), QStringLiteral("-w"), wavFile,
                          QStringLiteral("-f"), textFile},
                 error)
            || !run(lame, {QStringLiteral("--quiet"), QStringLiteral("-m"), QStringLiteral("m"),
                           QStringLiteral("-b"), QStringLiteral("48"), wavFile, mp3File},
                    error)) {
            tree.setError(error);
            return false;
        }
        QFile mp3(mp3File);
        // A failed tree.write already leaves its own reason in error(). The fallback message only
        // fills an empty error, which happens when the MP3 could not be opened.
        if (!mp3.open(QIODevice::ReadOnly) || !tree.write(folder + name, mp3.readAll())) {
            if (tree.error().isEmpty())
                tree.setError(QStringLiteral("cannot read %1").arg(mp3File));
            return false;
        }
    }
    return true;
}

}  // namespace setup
