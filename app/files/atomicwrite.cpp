#include "atomicwrite.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srccalc {

namespace {

[[noreturn]] void Fail(const QString& Path, const QString& Reason)
{
    throw std::runtime_error((Path + QStringLiteral(": ") + Reason).toStdString());
}

// The system's reason for a failed call, as the system words it ("No space
// left on device"), in English as every other message of the program.
QString SystemReason(int Error)
{
    if (const char* Text = ::strerrordesc_np(Error))
        return QString::fromLatin1(Text);
    return QString::fromLocal8Bit(std::strerror(Error));
}

// Writes all of Bytes to the open descriptor; the errno of the failure, or 0.
int WriteAll(int Descriptor, const QByteArray& Bytes)
{
    const char* Next = Bytes.constData();
    qsizetype Left = Bytes.size();
    while (Left > 0) {
        const ssize_t Written = ::write(Descriptor, Next, static_cast<std::size_t>(Left));
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (Written == 0)
            return EIO;
        Next += Written;
        Left -= Written;
    }
    return 0;
}

// A named pipe, a terminal or a device has no contents to replace: the bytes
// go into it as they are. A pipe without a reader is refused at once rather
// than waited for.
void WriteIntoTarget(const QString& Path, const QByteArray& Bytes)
{
    const QByteArray Name = QFile::encodeName(Path);
    const int Descriptor = ::open(Name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Descriptor < 0)
        Fail(Path, SystemReason(errno));
    const int Flags = ::fcntl(Descriptor, F_GETFL);
    if (Flags >= 0)
        ::fcntl(Descriptor, F_SETFL, Flags & ~O_NONBLOCK);
    const int Error = WriteAll(Descriptor, Bytes);
    const int CloseError = ::close(Descriptor) == 0 ? 0 : errno;
    if (Error != 0 || CloseError != 0)
        Fail(Path, SystemReason(Error != 0 ? Error : CloseError));
}

// A regular file (or none yet): a temporary file beside it takes its place
// once every byte is on disk, so a failure leaves the old file whole.
void ReplaceRegularFile(const QString& Path, const QByteArray& Bytes, const struct stat* Old)
{
    static std::atomic<unsigned> Serial{0};
    const QFileInfo Info(Path);
    const QString Folder = Info.absolutePath();
    int Descriptor = -1;
    QByteArray TemporaryName;
    for (int Attempt = 0; Descriptor < 0; ++Attempt) {
        TemporaryName = QFile::encodeName(Folder + QStringLiteral("/.") + Info.fileName() +
                                          QStringLiteral(".%1-%2.tmp").arg(::getpid()).arg(Serial++));
        // 0666 less the umask, as any new file; an old file's mode is kept below.
        Descriptor = ::open(TemporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Descriptor < 0 && (errno != EEXIST || Attempt > 100))
            Fail(Path, SystemReason(errno));
    }
    int Error = WriteAll(Descriptor, Bytes);
    if (Error == 0 && Old && ::fchmod(Descriptor, Old->st_mode & 07777) != 0)
        Error = errno;
    if (Error == 0 && ::fsync(Descriptor) != 0)
        Error = errno;
    if (::close(Descriptor) != 0 && Error == 0)
        Error = errno;
    if (Error == 0 && ::rename(TemporaryName.constData(), QFile::encodeName(Path).constData()) != 0)
        Error = errno;
    if (Error != 0) {
        ::unlink(TemporaryName.constData());
        Fail(Path, SystemReason(Error));
    }
}

}  // namespace

void WriteFileAtomically(const QString& Path, const QByteArray& Bytes)
{
    // A link is followed: its target is the file that changes.
    struct stat Existing {};
    if (::stat(QFile::encodeName(Path).constData(), &Existing) != 0) {
        if (errno != ENOENT)
            Fail(Path, SystemReason(errno));
        ReplaceRegularFile(Path, Bytes, nullptr);
        return;
    }
    if (S_ISDIR(Existing.st_mode))
        Fail(Path, QStringLiteral("is a folder"));
    if (!S_ISREG(Existing.st_mode)) {
        WriteIntoTarget(Path, Bytes);
        return;
    }
    const QFileInfo Info(Path);
    const QString Canonical = Info.isSymLink() ? Info.canonicalFilePath() : QString();
    ReplaceRegularFile(Canonical.isEmpty() ? Path : Canonical, Bytes, &Existing);
}

}  // namespace srccalc
