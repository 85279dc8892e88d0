// main() of the benchmarks that build the calculator window: the
// application object the window needs, headless unless a platform was
// chosen explicitly.
#include "application.h"

#include <benchmark/benchmark.h>

using namespace srccalc;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
