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
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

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

// Pastes (or drops) the content in the format into the editor, then lays it out and draws it:
// what the editor shows of the pictures is read by then.
void handOver(QTextEdit* edit, const QString& content, const char* format = "text/html",
              bool drop = false)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(format), content.toUtf8());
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
