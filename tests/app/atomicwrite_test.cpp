// Whole-file writes: a file is replaced completely or not at all.
#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace srccalc;

namespace {

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
}

// The error text of the write, or empty when it succeeded.
QString WriteError(const QString& Path, const QByteArray& Bytes)
{
    try {
        WriteFileAtomically(Path, Bytes);
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

class AtomicWriteTest : public ::testing::Test {
protected:
    QString File(const char* Name) const { return Dir.filePath(QString::fromLatin1(Name)); }
    QStringList Entries() const
    {
        return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir Dir;
};

TEST_F(AtomicWriteTest, CreatesAndReplaces)
{
    EXPECT_EQ(WriteError(File("f.txt"), "first"), QString());
    EXPECT_EQ(ReadAll(File("f.txt")), QByteArray("first"));
    EXPECT_EQ(WriteError(File("f.txt"), "second, longer"), QString());
    EXPECT_EQ(ReadAll(File("f.txt")), QByteArray("second, longer"));
    EXPECT_EQ(WriteError(File("f.txt"), ""), QString());
    EXPECT_EQ(ReadAll(File("f.txt")), QByteArray());
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("f.txt")});
}

TEST_F(AtomicWriteTest, AWriteCutShortLeavesTheOldFile)
{
    // The file-size limit binds root too. The system then writes only part
    // of the buffer; the old file must stay as it was, with no temporary
    // file left behind.
    ASSERT_EQ(WriteError(File("old.txt"), "old content"), QString());
    rlimit Saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
    const auto PreviousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Saved;
    Small.rlim_cur = 64;  // bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    const QString Error = WriteError(File("old.txt"), QByteArray(500, 'x'));
    setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, PreviousSignal);

    EXPECT_TRUE(Error.startsWith(File("old.txt") + QStringLiteral(": "))) << Error.toStdString();
    EXPECT_EQ(ReadAll(File("old.txt")), QByteArray("old content"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("old.txt")});
}

TEST_F(AtomicWriteTest, AFolderInTheWayIsAnErrorNamingThePath)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("taken/inner")));
    for (const char* Name : {"taken", "missing/f.txt"}) {
        const QString Error = WriteError(File(Name), "x");
        EXPECT_TRUE(Error.startsWith(File(Name) + QStringLiteral(": "))) << Error.toStdString();
    }
    EXPECT_TRUE(QDir(File("taken/inner")).exists());
}

// A named pipe or a device has no contents to replace: the bytes go into
// it and it stays a pipe or a device; the failures carry the system's own
// reason. Before, a temporary file was renamed over it.
TEST_F(AtomicWriteTest, APipeOrADeviceIsWrittenIntoAndKept)
{
    const QString Pipe = File("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    // No reader: refused at once rather than waited for.
    EXPECT_EQ(WriteError(Pipe, "x"), Pipe + QStringLiteral(": No such device or address"));

    const QByteArray Bytes(200'000, 'p');  // more than the pipe's buffer
    QByteArray Received;
    int Opened = -1;
    std::thread Reader([&] {
        Opened = ::open(QFile::encodeName(Pipe).constData(), O_RDONLY);
        char Buffer[4096];
        for (ssize_t n; Opened >= 0 && (n = ::read(Opened, Buffer, sizeof Buffer)) > 0;)
            Received.append(Buffer, n);
    });
    QString Error = QStringLiteral("not tried");
    for (int Attempt = 0; Attempt < 200 && !Error.isEmpty(); ++Attempt) {
        Error = WriteError(Pipe, Bytes);
        if (!Error.isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Reader.join();
    if (Opened >= 0)
        ::close(Opened);
    EXPECT_EQ(Error, QString());
    EXPECT_EQ(Received, Bytes);
    struct stat Status {};
    ASSERT_EQ(::stat(QFile::encodeName(Pipe).constData(), &Status), 0);
    EXPECT_TRUE(S_ISFIFO(Status.st_mode));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("pipe")});

    EXPECT_EQ(WriteError(QStringLiteral("/dev/full"), "x"), QStringLiteral("/dev/full: No space left on device"));
    EXPECT_EQ(WriteError(QStringLiteral("/dev/null"), Bytes), QString());
    ASSERT_EQ(::stat("/dev/null", &Status), 0);
    EXPECT_TRUE(S_ISCHR(Status.st_mode));
}

// A regular file keeps its permissions when it is replaced, and a write cut
// short by the system names the system's reason ("File too large"), not an
// unknown error.
TEST_F(AtomicWriteTest, TheSystemsReasonAndTheOldModeAreKept)
{
    ASSERT_EQ(WriteError(File("ro.txt"), "old"), QString());
    ASSERT_TRUE(QFile::setPermissions(File("ro.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_EQ(WriteError(File("ro.txt"), "new"), QString());
    EXPECT_EQ(QFile::permissions(File("ro.txt")) & 0x7077,
              (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) & 0x7077);

    rlimit Saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
    const auto PreviousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Saved;
    Small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    const QString Error = WriteError(File("big.txt"), QByteArray(1'000'000, 'x'));
    setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, PreviousSignal);
    EXPECT_EQ(Error, File("big.txt") + QStringLiteral(": File too large"));
}

}  // namespace
