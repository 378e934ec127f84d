// For the benchmarks that need widgets: the offscreen platform unless another one is set, the
// application object, then the benchmarks the command line asks for.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The program's exit code: 1 for an argument the benchmark library does not know.
inline int RunWidgetBenchmarks(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
