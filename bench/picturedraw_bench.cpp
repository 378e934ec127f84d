// Repainting the editor while it shows a large picture: a 4000 x 3000 PNG shown at 400 x 300
// points, once with an alpha channel and once opaque (the peer) in the same run. A repaint must
// cost about the same for both, far below the "frame_ms" counter (one frame at 60 Hz), whatever
// the picture's channels; the second and later repaints draw what the first one prepared.
//
//   build-bench/bench/picturedraw_bench
#include "app/panes/rtfeditor.h"
#include "bench/widgetmain.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;

// Rich text holding one picture of the full size, shown at 400 x 300 points.
QByteArray document(bool alpha)
{
    QImage image(kPictureWidth, kPictureHeight,
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    {
        QPainter p(&image);
        QLinearGradient g(0, 0, kPictureWidth, kPictureHeight);
        g.setColorAt(0, alpha ? QColor(200, 30, 30, 90) : QColor(200, 30, 30));
        g.setColorAt(1, alpha ? QColor(30, 30, 200, 240) : QColor(30, 30, 200));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(image.rect(), g);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\rtf1\\ansi Before the picture.\\par{\\pict\\pngblip\\picw" +
           QByteArray::number(kPictureWidth) + "\\pich" + QByteArray::number(kPictureHeight) +
           "\\picwgoal8000\\pichgoal6000 " + png.toHex() + "}\\par After the picture.\\par}";
}

void BM_RepaintPicture(benchmark::State& state)
{
    const bool alpha = state.range(0) != 0;
    auto edit = std::unique_ptr<QTextEdit>(RtfCreateEditor(nullptr));
    edit->resize(800, 600);
    QString error;
    if (!RtfStreamIn(edit.get(), document(alpha), SF_RTF, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    QImage target(edit->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Laid out and drawn once before timing: a repaint is what typing and scrolling cost.
    edit->viewport()->render(&target);
    for (auto _ : state) {
        edit->viewport()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(alpha ? "with alpha" : "opaque (peer)");
    state.counters["frame_ms"] = kFrameMs;
}

}  // namespace

BENCHMARK(BM_RepaintPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
