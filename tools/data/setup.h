// The set-up tool's pieces: it reads the three Bible databases and fills the runtime tree beside
// the program with the chapter pages, tables of contents, compare pages and theme files.
#pragma once

#include "app/reader/chapterpage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace setup {

// ---- The runtime tree --------------------------------------------------------------------------

// Replaces a file through a temporary file beside it and a rename, without flushing it to disk;
// false with the reason in error. The chapter pages are stored this way too.
bool storeFile(const QString& path, const std::string& bytes, std::string& error);

// Writes files below the runtime tree, each through a temporary file and a rename, and keeps the
// list of what it wrote (the manifest the freshness check reads back).
class TreeWriter {
public:
    explicit TreeWriter(const QString& home) : m_home(home) {}
    // The absolute path of a path relative to the tree.
    QString path(const QString& relative) const { return m_home + QLatin1Char('/') + relative; }
    // Writes the bytes; false with the reason in error().
    bool write(const QString& relative, const QByteArray& bytes);
    // Writes the text as UTF-8 with a byte order mark, as every page of the tree is.
    bool writePage(const QString& relative, const QString& html);
    // Notes a file written by someone else (the page writer) for the manifest.
    void note(const QString& relative) { m_written.append(relative); }
    const QStringList& written() const { return m_written; }
    const QString& error() const { return m_error; }
    void setError(const QString& error) { m_error = error; }

private:
    QString m_home;
    QStringList m_written;
    QString m_error;
};

// ---- The databases -----------------------------------------------------------------------------

// A translation as the tree shows it.
struct Translation {
    int number;             // 1 Yolathan, 2 Zemora, 3 Wuxandi
    QString folder;         // "yln", "zem", "wxdb"
    QString database;       // "yln.db", ...
    QString name;           // "Yolathan", ...
    QString edition;        // the public-domain edition behind it
};
const std::vector<Translation>& translations();

// The verses of one book of one translation.
struct BookRows {
    std::vector<ChapterPageRow> rows;  // in ID order
    bool complete = false;             // false when reading stopped on an error
    int lastChapter = 0;               // the chapter of the last row
};

// The whole text of one translation, read once.
struct Bible {
    Translation translation;
    std::vector<BookRows> books;  // index 0 is book 1; 66 entries
};

// Reads a translation's database from the tree's Database folder; false with a reason.
bool readBible(const QString& databasePath, const Translation& translation, Bible& bible,
               QString& error);

// ---- Pages -------------------------------------------------------------------------------------

// The chapter pages of one page folder, through the reader's page writer.
bool writeChapterPages(TreeWriter& tree, const Bible& bible, bool audio);
// index.htm, its eight colour variants, index2.htm and the contents frame of one page folder.
bool writeContentsPages(TreeWriter& tree, const Bible& bible, bool audio);
// The compare pages of the books folder: its contents frameset and one page per chapter.
bool writeComparePages(TreeWriter& tree, const std::vector<Bible>& bibles);

// ---- Themes ------------------------------------------------------------------------------------

struct Rgb {
    int r, g, b;
};
// "#RRGGBB".
QString cssColour(Rgb c);
// c mixed with white (lighten) or black (darken); amount 0 keeps c, 1 gives white or black.
Rgb lighten(Rgb c, double amount);
Rgb darken(Rgb c, double amount);
// The text colour, darkened as far as needed to be read on the background (contrast 4.5:1).
Rgb readableOn(Rgb text, Rgb background);

// A file of the tree by its name inside a folder, and its bytes.
struct NamedFile {
    QString name;
    QByteArray bytes;
};

// Every theme file of a page folder, the same in all six: the eight style sheets and css.css,
// main.css, the twenty background images and Image1.jpg, and the three navigation buttons.
std::vector<NamedFile> pageFolderThemeFiles();
// The books folder's style sheets: style/bible.css and the fourteen theme sheets.
std::vector<NamedFile> bibleSheets();

// The colours of a contents page variant ("index-blue.htm" and its kin).
struct ContentsColours {
    const char* file;
    Rgb pane;    // the background behind the list
    Rgb accent;  // links and headings
};
const std::vector<ContentsColours>& contentsVariants();
// The variant shipped as index.htm: the colours of the initial theme.
const ContentsColours& initialContentsVariant();

// The background images every theme names, drawn in the theme's colours, as JPEG files.
std::vector<NamedFile> drawThemeImages();
// The name of the image shipped as Image1.jpg (the initial theme's).
QString initialThemeImage();

// A navigation button of the chapter pages ("prev.gif", "up.gif", "next.gif") as a GIF file;
// empty for another name.
QByteArray drawNavigationGif(const QString& file);
// A GIF file of an 8-bit image with at most 256 colours; transparent is a palette index or -1.
QByteArray encodeGif(int width, int height, const std::vector<unsigned char>& pixels,
                     const std::vector<Rgb>& palette, int transparent);

// ---- Read-aloud recordings ---------------------------------------------------------------------

// Records the few chapters whose readings ship, into zem/audio/mp3, when their file is missing or
// older than the database. Returns false only when a recording failed; missing speech tools give
// a warning.
bool recordReadings(TreeWriter& tree, const Bible& zemora, const QString& databasePath);

}  // namespace setup
