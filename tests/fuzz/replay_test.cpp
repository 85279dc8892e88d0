// Every committed fuzz input -- the seed corpus and the inputs of past
// findings -- through the fuzz target bodies, in the ordinary build.
#include "fuzztargets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using TBody = QString (*)(const std::uint8_t*, std::size_t);

struct TTarget {
    const char* Name;   // folder under corpus/ and regressions/
    TBody Body;
};

const TTarget kTargets[] = {
    {"parse", FuzzParse},
    {"numbertext", FuzzNumberText},
    {"export", FuzzExport},
    {"ini", FuzzIni},
};

class ReplayTest : public testing::TestWithParam<TTarget> {};

TEST_P(ReplayTest, EveryCommittedInputPassesTheChecks)
{
    int Replayed = 0;
    for (const char* Kind : {"corpus", "regressions"}) {
        const QDir Folder(QStringLiteral(SRCCALC_FUZZ_DIR "/") + QLatin1String(Kind) +
                          QLatin1Char('/') + QLatin1String(GetParam().Name));
        for (const QString& Name : Folder.entryList(QDir::Files, QDir::Name)) {
            QFile File(Folder.filePath(Name));
            ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << File.fileName().toStdString();
            const QByteArray Data = File.readAll();
            const QString Failure =
                GetParam().Body(reinterpret_cast<const std::uint8_t*>(Data.constData()),
                                static_cast<std::size_t>(Data.size()));
            EXPECT_TRUE(Failure.isEmpty())
                << Kind << "/" << GetParam().Name << "/" << Name.toStdString() << ": "
                << Failure.toStdString();
            ++Replayed;
        }
    }
    // An empty or misplaced corpus would make this test pass vacuously.
    EXPECT_GT(Replayed, 0) << "no inputs found for " << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplayTest, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<TTarget>& Info) {
                             return std::string(Info.param.Name);
                         });

}  // namespace
