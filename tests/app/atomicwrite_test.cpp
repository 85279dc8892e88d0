// Whole-file writes: a file is replaced completely or not at all.
#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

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

}  // namespace
