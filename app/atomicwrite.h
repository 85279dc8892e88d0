// Writing a whole file so that it is either replaced completely or left as
// it was: the bytes go to a temporary file in the same folder, which takes
// the file's place only once everything is on disk.
#pragma once

#include <QByteArray>
#include <QString>

namespace srccalc {

// Creates or replaces Path with Bytes. Throws std::runtime_error
// ("path: reason") and leaves an existing file untouched on any failure.
void WriteFileAtomically(const QString& Path, const QByteArray& Bytes);

}  // namespace srccalc
