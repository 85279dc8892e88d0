// Writing a whole file so that it is either replaced completely or left as
// it was: the bytes go to a temporary file in the same folder, which takes
// the file's place only once everything is on disk. A target that is no
// regular file (a named pipe, a device) is written into directly: replacing
// it would turn it into a plain file.
#pragma once

#include <QByteArray>
#include <QString>

namespace srccalc {

// Creates or replaces Path with Bytes. Throws std::runtime_error
// ("path: reason", the reason in the system's words) and leaves an existing
// file untouched on any failure.
void WriteFileAtomically(const QString& Path, const QByteArray& Bytes);

}  // namespace srccalc
