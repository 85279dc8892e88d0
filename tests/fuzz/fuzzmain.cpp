// libFuzzer entry for one target body (chosen at build time): a failed
// check is a crash, so libFuzzer keeps the input that caused it.
#include "fuzztargets.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#ifndef SRCCALC_FUZZ_BODY
#error "SRCCALC_FUZZ_BODY names the target body"
#endif

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // Widgets need an application object, but no screen. It gets its own
    // arguments, so that it takes none of libFuzzer's away.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "srccalc-fuzz";
    static char* Argv[] = {Name, nullptr};
    static QApplication Application(Argc, Argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString Failure = SRCCALC_FUZZ_BODY(Data, Size);
    if (!Failure.isEmpty()) {
        std::fprintf(stderr, "fuzz check failed: %s\n", Failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
