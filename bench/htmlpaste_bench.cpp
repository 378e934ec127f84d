// Pasting a large HTML page into the editor, laid out and its first screens drawn, beside Qt's own
// reading of the same page into a document (QTextDocument::setHtml, laid out and drawn alike) as
// the peer. The page holds about
// 2 MB of formatted paragraphs, lists and a table of 3000 cells; the second page names one local
// picture of 1000 x 1000 pixels under 50 names, which the paste reads and decodes once. The
// "limit_ms" counter shows the few seconds a paste may take.
//
//   build/bench/htmlpaste_bench
#include "app/panes/rtfeditor.h"
#include "app/panes/rtfeditor_html.h"
#include "bench/widgetmain.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QUrl>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr double kLimitMs = 5000.0;
constexpr int kWidth = 800;

enum Reader { Editor, QtPeer };
enum Page { Text, Pictures };

const QTemporaryDir& folder()
{
    static const QTemporaryDir dir;
    return dir;
}

QString page(Page kind)
{
    QString html = QStringLiteral("<html><body>");
    if (kind == Pictures) {
        const QString picture = folder().filePath(QStringLiteral("picture.png"));
        if (!QFile::exists(picture)) {
            QImage image(1000, 1000, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(picture, "PNG");
        }
        const QString url = QUrl::fromLocalFile(picture).toString();
        for (int i = 0; i < 50; ++i)
            html += QStringLiteral("<p>Picture %1: <img src=\"%2?%1\" width=\"40\" "
                                   "height=\"40\"></p>")
                        .arg(i)
                        .arg(url);
        return html + QStringLiteral("</body></html>");
    }
    for (int i = 0; html.size() < 2'000'000; ++i) {
        html += QStringLiteral("<h2>Section %1</h2><p>Paragraph %1 with <b>bold</b>, <i>italic</i> "
                               "and <a href=\"https://example.com/%1\">a link</a>, and some "
                               "<span style=\"color: #336699\">coloured words</span>.</p>"
                               "<ul><li>First item</li><li>Second <u>item</u></li></ul>")
                    .arg(i);
        if (i % 100 == 0) {
            html += QStringLiteral("<table border=\"1\">");
            for (int r = 0; r < 100; ++r)
                html += QStringLiteral("<tr><td>%1</td><td>cell</td><td><b>%2</b></td></tr>")
                            .arg(r)
                            .arg(i);
            html += QStringLiteral("</table>");
        }
    }
    return html + QStringLiteral("</body></html>");
}

// Lays out the document and draws its first screens, which reads the pictures shown there.
void show(QTextDocument* doc)
{
    benchmark::DoNotOptimize(doc->size());
    QImage screen(kWidth, 3000, QImage::Format_RGB32);
    QPainter painter(&screen);
    doc->drawContents(&painter, QRectF(screen.rect()));
}

void BM_PasteHtml(benchmark::State& state)
{
    const Reader reader = Reader(state.range(0));
    const Page kind = Page(state.range(1));
    const QString html = page(kind);
    for (auto _ : state) {
        if (reader == Editor) {
            QWidget parent;
            QTextEdit* edit = RtfCreateEditor(&parent);
            edit->document()->setTextWidth(kWidth);
            auto* data = new QMimeData;
            data->setHtml(html);
            QApplication::clipboard()->setMimeData(data);
            edit->paste();
            show(edit->document());
            if (kind == Text && edit->document()->rootFrame()->childFrames().isEmpty())
                state.SkipWithError("the page was pasted as plain text");
        } else {
            QTextDocument doc;
            doc.setTextWidth(kWidth);
            doc.setHtml(html);
            show(&doc);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size());
    state.SetLabel(QStringLiteral("%1, %2")
                       .arg(reader == Editor ? QStringLiteral("editor paste")
                                             : QStringLiteral("Qt setHtml (peer)"),
                            kind == Text ? QStringLiteral("2 MB page")
                                         : QStringLiteral("one picture under 50 names"))
                       .toStdString());
    state.counters["limit_ms"] = kLimitMs;
}

// The look at the page that decides whether the editor takes it as rich text: part of the paste
// above, shown alone.
void BM_MeasureHtml(benchmark::State& state)
{
    const QString html = page(Text);
    for (auto _ : state)
        benchmark::DoNotOptimize(richedit::htmlFitsEditor(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size());
    state.SetLabel("the editor's scan of the 2 MB page");
}

}  // namespace

BENCHMARK(BM_MeasureHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteHtml)
    ->ArgsProduct({{Editor, QtPeer}, {Text, Pictures}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
