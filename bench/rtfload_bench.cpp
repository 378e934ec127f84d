// Reading rich text of about 2 MB into a document: one with a font of its own for every run,
// one of bullet paragraphs, and beside them plain paragraphs of the same size as the peer. Each
// kind must read in well under the limit of one second that the "limit_ms" counter shows; the
// time per byte must not grow with the size.
//
//   build/bench/rtfload_bench
#include "app/panes/rtfeditor.h"
#include "bench/widgetmain.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr double kLimitMs = 1000.0;

enum Kind { Plain, Fonts, Bullets };

// Rich text of about bytes bytes of the kind.
QByteArray document(Kind kind, qsizetype bytes)
{
    std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}";
    std::string body;
    int n = 0;
    while (qsizetype(head.size() + body.size()) < bytes) {
        const std::string i = std::to_string(n++);
        switch (kind) {
        case Plain:
            body += "\\pard Paragraph number " + i + " of the text.\\par\r\n";
            break;
        case Fonts:
            head += "{\\f" + std::to_string(n) + "\\fswiss Face " + i + ";}";
            body += "{\\f" + std::to_string(n) + " run " + i + "}";
            break;
        case Bullets:
            body += "\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}Item " + i + "\\par\r\n";
            break;
        }
    }
    return QByteArray::fromStdString(head + "}" + body + "}");
}

void BM_ReadRichText(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const QByteArray rtf = document(kind, state.range(1));
    for (auto _ : state) {
        QTextDocument doc;
        QString error;
        if (!RtfParse(rtf, &doc, &error))
            state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(doc.blockCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.SetLabel(kind == Plain ? "plain paragraphs (peer)" : kind == Fonts ? "a font per run"
                                                                             : "bullet paragraphs");
    state.counters["limit_ms"] = kLimitMs;
}

}  // namespace

BENCHMARK(BM_ReadRichText)
    ->ArgsProduct({{Plain, Fonts, Bullets}, {512 * 1024, 2 * 1024 * 1024}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
