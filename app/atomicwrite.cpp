#include "atomicwrite.h"

#include <QSaveFile>

#include <stdexcept>

namespace srccalc {

namespace {
[[noreturn]] void Fail(const QString& Path, const QString& Reason)
{
    throw std::runtime_error((Path + QStringLiteral(": ") + Reason).toStdString());
}
}  // namespace

void WriteFileAtomically(const QString& Path, const QByteArray& Bytes)
{
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        Fail(Path, File.errorString());
    if (File.write(Bytes) != Bytes.size())
        Fail(Path, File.errorString());
    // commit() does not notice a buffered write that the system cut short
    // (a full disk, the file-size limit) and would put the truncated file in
    // place; the flush does.
    if (!File.flush()) {
        const QString Reason = File.errorString();
        File.cancelWriting();
        Fail(Path, Reason);
    }
    if (!File.commit())
        Fail(Path, File.errorString());
}

}  // namespace srccalc
