#include "windowprogram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace srccalc {

QString WindowProgramPath()
{
    // Before any application object exists, so not applicationDirPath(): the
    // kernel's link to the running file, which a relative argv[0] or a
    // symbolic link to the program do not mislead.
    std::error_code Error;
    const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
    const std::filesystem::path Dir = Error ? std::filesystem::path(".") : Self.parent_path();
    return QString::fromStdString((Dir / SRCCALC_WINDOW_PROGRAM).lexically_normal().string());
}

int RunWindowProgram(char** argv)
{
    const QByteArray Path = WindowProgramPath().toLocal8Bit();
    ::execv(Path.constData(), argv);
    const int Reason = errno;
    std::fprintf(stderr, "srccalc: cannot load the window: %s: %s\n", Path.constData(), std::strerror(Reason));
    return 1;
}

}  // namespace srccalc
