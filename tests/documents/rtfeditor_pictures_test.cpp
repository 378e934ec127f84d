// Pictures that pasted or dropped rich text names by a file: read as the editor opens files, or
// left out, and never read again by drawing, printing or copying the document.
#include "app/panes/editprint.h"
#include "app/panes/rtfeditor.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of its own with a FIFO without a writer, a real picture, a picture past the editor's
// limit (the picture's bytes, then a hole) and a sub-folder.
struct Fixture {
    QString dir;
    QString fifo;
    QString picture;
    QString huge;
    QString folder;
    QByteArray png;  // the picture's bytes: 3 x 2 pixels

    Fixture()
    {
        dir = QString::fromStdString(testsupport::makeTempDir("richedit-pictures").string());
        fifo = dir + QStringLiteral("/pipe.png");
        picture = dir + QStringLiteral("/small.png");
        huge = dir + QStringLiteral("/huge.png");
        folder = dir + QStringLiteral("/folder.png");
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        write(picture, png);
        write(huge, png);
        EXPECT_TRUE(QFile::resize(huge, kRtfMaxFileBytes + 1));
        EXPECT_TRUE(QDir().mkdir(folder));
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

// The clipboard's content is put back when a test that pastes ends.
class ClipboardKept {
public:
    ClipboardKept()
    {
        if (const QMimeData* now = QApplication::clipboard()->mimeData()) {
            for (const QString& format : now->formats())
                m_kept->setData(format, now->data(format));
        }
    }
    ~ClipboardKept() { QApplication::clipboard()->setMimeData(m_kept.release()); }

private:
    std::unique_ptr<QMimeData> m_kept = std::make_unique<QMimeData>();
};

// Counts, through the kernel's file events, how often a file was opened, by whatever name: the
// opens really made, whoever made them.
class OpenCounter {
public:
    explicit OpenCounter(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes are watched too: events alike that follow each other would be merged into one.
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(),
                                        IN_OPEN | IN_CLOSE_NOWRITE);
        EXPECT_GE(m_watch, 0) << "cannot watch " << path.toStdString();
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The opens since the last call.
    int take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return opens;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens += (event->mask & IN_OPEN) != 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    int m_watch = -1;
};

// Pastes (or drops) the content in the format into the editor, then lays it out and draws it:
// what the editor shows of the pictures is read by then.
void handOver(QTextEdit* edit, std::unique_ptr<QMimeData> data, bool drop = false)
{
    if (drop) {
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &enter);
        QDropEvent event(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &event);
    } else {
        QApplication::clipboard()->setMimeData(data.release());
        edit->paste();
    }
    edit->document()->size();
    edit->grab();
}

void handOver(QTextEdit* edit, const QString& content, const char* format = "text/html",
              bool drop = false)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(format), content.toUtf8());
    handOver(edit, std::move(data), drop);
}

// The pictures of the editor's text, each as the document shows it (null where none loads).
std::vector<QImage> picturesOf(QTextEdit* edit)
{
    std::vector<QImage> out;
    QTextDocument* doc = edit->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            const QVariant v = doc->resource(QTextDocument::ImageResource,
                                             QUrl(f.charFormat().toImageFormat().name()));
            QImage shown = v.value<QImage>();
            if (shown.isNull())
                shown = v.value<QPixmap>().toImage();
            out.insert(out.end(), f.length(), shown);
        }
    }
    return out;
}

// The words of the text, without its object characters.
QString wordsOf(QTextEdit* edit)
{
    return edit->toPlainText().remove(QChar(0xFFFC)).simplified();
}

// Sets the working folder for the life of the object.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& dir) : m_old(QDir::currentPath())
    {
        EXPECT_TRUE(QDir::setCurrent(dir));
    }
    ~WorkingFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

}  // namespace

TEST(RichEditPictures, OnlyRegularFilesWithinTheLimitAreRead)
{
    const Fixture fx;
    const ClipboardKept clipboard;
    const WorkingFolder cwd(fx.dir);  // for the relative names
    const QString image = QStringLiteral("<p>before <img src=\"%1\"> after</p>");
    struct Case {
        const char* name;
        QString html;  // or Markdown
        bool shown;  // the picture is in the text and shows the file's picture
        const char* words = "before after";
        const char* format = "text/html";
        bool drop = false;
    };
    const Case cases[] = {
        {"a FIFO without a writer", image.arg(QUrl::fromLocalFile(fx.fifo).toString()), false},
        {"a FIFO by a relative path", image.arg(QStringLiteral("pipe.png")), false},
        {"a FIFO dropped", image.arg(fx.fifo), false, "before after", "text/html", true},
        {"a FIFO in Qt's rich text", image.arg(fx.fifo), false, "before after",
         "application/x-qrichtext"},
        {"a FIFO in Markdown", QStringLiteral("before ![x](pipe.png) after"), false, "before after",
         "text/markdown"},
        {"a picture past the editor's limit", image.arg(fx.huge), false},
        {"a folder", image.arg(QUrl::fromLocalFile(fx.folder).toString()), false},
        {"a FIFO as a background",
         QStringLiteral("<p>before <span style=\"background-image: url(%1)\">x</span> after</p>")
             .arg(fx.fifo),
         false, "before x after"},
        {"a small picture", image.arg(QUrl::fromLocalFile(fx.picture).toString()), true},
        {"a small picture by its path", image.arg(fx.picture), true},
        {"a small picture by a relative path", image.arg(QStringLiteral("small.png")), true},
        {"a small picture in a data URL",
         image.arg(QStringLiteral("data:image/png;base64,") +
                   QString::fromLatin1(fx.png.toBase64())),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        QTextEdit* edit = RtfCreateEditor(&parent);
        testsupport::FifoWatchdog watchdog(QFile::encodeName(fx.fifo).toStdString());
        handOver(edit, c.html, c.format, c.drop);
        const std::vector<QImage> pictures = picturesOf(edit);
        EXPECT_FALSE(watchdog.stop()) << "it waited on the FIFO until the watchdog released it";
        EXPECT_EQ(wordsOf(edit), QLatin1String(c.words));
        if (c.shown) {
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_EQ(pictures[0].size(), QSize(3, 2));
            EXPECT_EQ(pictures[0].pixelColor(1, 1), QColor(Qt::red));
        } else {
            EXPECT_TRUE(pictures.empty()) << "the picture is left out";
        }
    }
}

// Once pasted, a picture belongs to the document: when its file has become a FIFO, copying and
// printing the text neither wait on it nor lose the picture.
TEST(RichEditPictures, APastedPictureIsNotReadAgain)
{
    const Fixture fx;
    const ClipboardKept clipboard;
    QWidget parent;
    QTextEdit* edit = RtfCreateEditor(&parent);
    const QString moved = fx.dir + QStringLiteral("/moved.png");
    Fixture::write(moved, fx.png);
    handOver(edit, QStringLiteral("<p>before <img src=\"%1\"> after</p>").arg(moved));
    ASSERT_EQ(picturesOf(edit).size(), 1u);
    ASSERT_TRUE(QFile::remove(moved));
    ASSERT_EQ(::mkfifo(QFile::encodeName(moved).constData(), 0600), 0);

    testsupport::FifoWatchdog watchdog(QFile::encodeName(moved).toStdString());
    edit->selectAll();
    edit->copy();
    const QByteArray rtf = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The page's painter draws in twips.
        QPainter painter(&page);
        painter.scale(page.logicalDpiX() / 1440.0, page.logicalDpiY() / 1440.0);
        FORMATRANGE fr;
        fr.hdc = &painter;
        fr.hdcTarget = &page;
        fr.rc = {0, 0, 8640, 11520};
        fr.rcPage = fr.rc;
        fr.chrg = {0, -1};
        RtfFormatRange(edit, TRUE, &fr);
        RtfFormatRange(edit, FALSE, nullptr);
    }
    EXPECT_FALSE(watchdog.stop()) << "it waited on the FIFO until the watchdog released it";
    EXPECT_TRUE(rtf.contains("\\pngblip")) << "the copy holds the picture";
    bool printed = false;
    for (int y = 0; y < page.height() && !printed; ++y) {
        for (int x = 0; x < page.width() && !printed; ++x)
            printed = page.pixelColor(x, y) == QColor(Qt::red);
    }
    EXPECT_TRUE(printed) << "the printed page shows the picture";
}

// /dev/zero read whole grows until memory runs out: the case runs in a process of its own whose
// address space may grow by 1 GiB only, so that a read without a bound ends that process rather
// than the suite or the machine.
TEST(RichEditPictures, ADeviceIsNotRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        unsigned long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const rlim_t wanted = pages * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
        if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max)
            limit.rlim_cur = wanted;
        setrlimit(RLIMIT_AS, &limit);
        QWidget parent;
        QTextEdit* edit = RtfCreateEditor(&parent);
        handOver(edit, QStringLiteral("<p>before <img src=\"file:///dev/zero\"> "
                                       "<img src=\"/dev/zero\"> after</p>"));
        const bool ok = picturesOf(edit).empty() && wordsOf(edit) == QStringLiteral("before after");
        std::fprintf(stderr, ok ? "device left out\n" : "device read\n");
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "device left out");
}

// One paste reads each local file once, whatever names it goes by (query strings, a fragment,
// links, a relative path), and every name still shows the file's picture or applies its sheet.
TEST(RichEditPictures, APasteReadsEachFileOnce)
{
    const Fixture fx;
    const ClipboardKept clipboard;
    const WorkingFolder cwd(fx.dir);  // for the relative names
    ASSERT_EQ(::symlink("small.png", QFile::encodeName(fx.dir + "/link.png").constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(fx.picture).constData(),
                     QFile::encodeName(fx.dir + "/hard.png").constData()),
              0);
    // A kind the editor keeps as PNG: decoded and written again when taken in.
    const QString bmp = fx.dir + QStringLiteral("/small.bmp");
    ASSERT_TRUE(QImage::fromData(fx.png).save(bmp, "BMP"));
    const QString sheet = fx.dir + QStringLiteral("/red.css");
    Fixture::write(sheet, "p { color: #ff0000 }");

    QString manyNames;
    for (int i = 0; i < 20; ++i)
        manyNames += QStringLiteral("<img src=\"small.bmp?%1\">").arg(i);
    QString sheets;
    for (int i = 0; i < 8; ++i)
        sheets += QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"red.css?%1\">")
                      .arg(i);
    struct Case {
        const char* name;
        QString file;  // the file watched
        QString html;  // or Markdown
        size_t pictures;
        const char* words = "before after";
        const char* format = "text/html";
        bool red = false;  // the sheet's colour is applied
    };
    const Case cases[] = {
        {"a picture under queries, a fragment, links and a relative path", fx.picture,
         QStringLiteral("<p>before <img src=\"small.png?1\"><img src=\"small.png?2\">"
                        "<img src=\"%1?3\"><img src=\"%2#top\"><img src=\"link.png\">"
                        "<img src=\"hard.png\"> after</p>")
             .arg(QUrl::fromLocalFile(fx.picture).toString(), fx.picture),
         6},
        {"a BMP picture under twenty names", bmp,
         QStringLiteral("<p>before %1 after</p>").arg(manyNames), 20},
        {"pictures in Markdown", fx.picture,
         QStringLiteral("before ![a](small.png?1) ![b](link.png) after"), 2, "before after",
         "text/markdown"},
        {"a background under several names", fx.picture,
         QStringLiteral("<p>before <span style=\"background-image: url(small.png?1)\">x</span> "
                        "<span style=\"background-image: url(link.png)\">y</span> after</p>"),
         0, "before x y after"},
        {"a style sheet under eight names", sheet,
         QStringLiteral("<html><head>%1</head><body><p>before after</p></body></html>")
             .arg(sheets),
         0, "before after", "text/html", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        QTextEdit* edit = RtfCreateEditor(&parent);
        OpenCounter opens(c.file);
        handOver(edit, c.html, c.format);
        EXPECT_EQ(opens.take(), 1) << "the file is read once";
        EXPECT_EQ(wordsOf(edit), QLatin1String(c.words));
        const std::vector<QImage> pictures = picturesOf(edit);
        ASSERT_EQ(pictures.size(), c.pictures);
        for (const QImage& shown : pictures) {
            EXPECT_EQ(shown.size(), QSize(3, 2));
            EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red));
        }
        std::set<QString> resources;
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    resources.insert(it.fragment().charFormat().toImageFormat().name());
            }
        }
        EXPECT_LE(resources.size(), 1u) << "one file is one picture of the document";
        if (c.red) {
            QTextCursor at(edit->document());
            at.movePosition(QTextCursor::NextCharacter);
            EXPECT_EQ(at.charFormat().foreground().color(), QColor(Qt::red));
        }
    }
}

// All the files of one paste are read within one budget, the editor's file limit: a file that
// would take the paste past it is left out as an unreadable one is, and a file named again costs
// nothing more.
TEST(RichEditPictures, APasteReadsItsFilesWithinOneBudget)
{
    const Fixture fx;
    const ClipboardKept clipboard;
    const WorkingFolder cwd(fx.dir);
    // Two pictures of 9 MiB each (the picture, then a hole): either fits alone, not both.
    for (const char* name : {"first.png", "second.png"}) {
        const QString path = fx.dir + QLatin1Char('/') + QLatin1String(name);
        Fixture::write(path, fx.png);
        ASSERT_TRUE(QFile::resize(path, qint64(9) << 20));
    }
    struct Case {
        const char* name;
        QString html;
        size_t pictures;
    };
    const Case cases[] = {
        {"two files past the budget together",
         QStringLiteral("<p>before <img src=\"first.png\"> <img src=\"second.png\"> after</p>"), 1},
        {"one file under two names",
         QStringLiteral("<p>before <img src=\"first.png\"> <img src=\"first.png?again\"> after</p>"),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        QTextEdit* edit = RtfCreateEditor(&parent);
        handOver(edit, c.html);
        EXPECT_EQ(wordsOf(edit), QStringLiteral("before after"));
        EXPECT_EQ(picturesOf(edit).size(), c.pictures);
    }
}

// A regular file whose read waits for data (the kernel's log, readable by root) is a file that
// cannot be read: left out of a paste, refused as a document, at once. The case runs in a process
// of its own that an alarm ends, as such a read holds its caller for good. Reading the log takes
// the messages waiting in it, as any reader of it does.
TEST(RichEditPictures, AFileWhoseReadWaitsIsLeftOut)
{
    static const char kLog[] = "/proc/kmsg";
    const int fd = ::open(kLog, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        SKIP_FOR_MISSING_PART(kLog << " cannot be read here: " << std::strerror(errno));
    ::close(fd);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        ::alarm(90);
        QWidget parent;
        QTextEdit* edit = RtfCreateEditor(&parent);
        handOver(edit, QStringLiteral("<p>before <img src=\"%1\"> after</p>").arg(kLog));
        const bool pasted =
            picturesOf(edit).empty() && wordsOf(edit) == QStringLiteral("before after");
        QString path = QLatin1String(kLog);
        const int opened = RtfOpenFile(path, RtfCreateEditor(&parent), QString(), nullptr, nullptr);
        std::fprintf(stderr, "pasted %s, opened %d\n", pasted ? "without it" : "with it", opened);
        std::_Exit(pasted && opened == -1 ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "pasted without it, opened -1");
}

namespace {

QString nestedTables(int depth, const QString& inside)
{
    return QStringLiteral("<table><tr><td>").repeated(depth) + inside +
           QStringLiteral("</td></tr></table>").repeated(depth);
}

}  // namespace

// HTML that nests deeper than the editor reads safely, or whose layout would take too long, is
// pasted as its plain text; HTML within the bounds stays rich text, also where it leaves elements
// open. Each case runs in a process of its own that an alarm ends: the faults are a crash deep
// in Qt's reader and a layout of minutes.
TEST(RichEditPictures, HtmlTooDeepOrTooLargeIsPastedAsItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QString chains;  // 300 tables: ten chains nested 30 deep
    for (int i = 0; i < 10; ++i)
        chains += nestedTables(30, QStringLiteral("w%1").arg(i));
    const QString markdown = QStringLiteral("before\n\n") +
                             nestedTables(30, QStringLiteral("deep")) +
                             QStringLiteral("\n\nafter\n");
    struct Case {
        const char* name;
        QString content;
        QString words;  // the text pasted
        bool rich;      // pasted as rich text: tables stay tables, bold stays bold
        const char* format = "text/html";
        QString plain = QString();  // text/plain beside it
        bool drop = false;
    };
    QString links;  // Markdown's links look like tags, but open nothing
    QString linkWords = QStringLiteral("bold");
    for (int i = 0; i < 600; ++i) {
        links += QStringLiteral(" <http://example.com/%1> <m%1@example.com>").arg(i);
        linkWords += QStringLiteral(" http://example.com/%1 m%1@example.com").arg(i);
    }
    const Case cases[] = {
        {"3000 nested tables", nestedTables(3000, QStringLiteral("deep")),
         QStringLiteral("deep"), false},
        {"300 tables nested 30 deep", chains, QStringLiteral("w0 w1 w2 w3 w4 w5 w6 w7 w8 w9"),
         false},
        {"200000 nested spans",
         QStringLiteral("<span>").repeated(200000) + QStringLiteral("deep &amp; wide") +
             QStringLiteral("</span>").repeated(200000),
         QStringLiteral("deep & wide"), false},
        {"nested tables dropped", chains, QStringLiteral("w0 w1 w2 w3 w4 w5 w6 w7 w8 w9"), false,
         "text/html", QString(), true},
        {"nested tables with plain text beside", chains, QStringLiteral("the plain text"), false,
         "text/html", QStringLiteral("the plain text")},
        {"nested tables in Qt's rich text", chains,
         QStringLiteral("w0 w1 w2 w3 w4 w5 w6 w7 w8 w9"), false, "application/x-qrichtext"},
        {"nested tables in Markdown", markdown, markdown.simplified(), false, "text/markdown"},
        {"tables nested 4 deep", nestedTables(4, QStringLiteral("<b>deep</b>")),
         QStringLiteral("deep"), true},
        {"paragraphs, list items and italics left open",
         QStringLiteral("<ul>") + QStringLiteral("<li><b>item</b>").repeated(1000) +
             QStringLiteral("</ul>") + QStringLiteral("<p><i>para").repeated(1000),
         (QStringLiteral("item ").repeated(1000) + QStringLiteral("para ").repeated(1000))
             .trimmed(),
         true},
        {"links in Markdown", QStringLiteral("**bold**") + links, linkWords, true,
         "text/markdown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&c] {
            ::alarm(90);
            QWidget parent;
            QTextEdit* edit = RtfCreateEditor(&parent);
            auto data = std::make_unique<QMimeData>();
            data->setData(QLatin1String(c.format), c.content.toUtf8());
            if (!c.plain.isNull())
                data->setText(c.plain);
            handOver(edit, std::move(data), c.drop);
            const QString words = wordsOf(edit);
            const bool tables = !edit->document()->rootFrame()->childFrames().isEmpty();
            const QTextCursor first = edit->document()->find(c.words.left(1));
            const bool bold = first.charFormat().fontWeight() == QFont::Bold;
            const bool ok = words == c.words && tables == (c.rich && c.content.contains("<table")) &&
                            bold == c.rich;
            std::fprintf(stderr, "%s: tables %d, bold %d, %s\n", ok ? "pasted" : "wrong", tables,
                         bold, ok ? "" : words.left(200).toUtf8().constData());
            std::_Exit(ok ? 0 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "pasted");
    }
}
