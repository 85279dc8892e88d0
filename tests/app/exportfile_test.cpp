// The export's folder, its file name with the operating point, the removal
// of earlier exports of the same name, and the write.
#include "exportfile.h"

#include "numbertext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace srccalc;

namespace {

// A number text as the user's locale writes it: "0.5" -> "0,5".
QString Local(QString Text)
{
    // Every '.' becomes the locale's decimal separator, so the expected texts below can be written
    // once with '.' and still match in any locale; a text without '.' comes back unchanged.
    return Text.replace(QLatin1Char('.'), DecimalSeparator());
}

// The message of the refusal, or empty when the name was built.
QString Refusal(const TExportName& Parts)
{
    // Only a std::runtime_error counts as a refusal; an exception of any other type leaves this
    // helper and fails the test.
    try {
        TExportFile::FileName(Parts);
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    // An empty QString means FileName returned normally, so callers test isEmpty() for success.
    return QString();
}

// Creates or truncates the file; true only when it opened and every byte was written, so a short
// write fails the ASSERT at the call site.
bool Touch(const QString& Path, const QByteArray& Bytes = "x")
{
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
}

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    // A marker text stands in for a file that can't be opened, so a missing file never equals an
    // expected empty or short content.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
}

TEST(ExportFolder, GetsOneFinalSeparator)
{
    struct Case {
        const char* Typed;
        const char* Folder;
    };
    // "\" counts as a separator too, also inside the path.
    const Case Cases[] = {
        {"", ""},           {"out", "out/"},       {"out/", "out/"},
        {"out\\", "out/"},  {"a\\b", "a/b/"},      {"/abs/dir", "/abs/dir/"},
        {"../up", "../up/"},
    };
    // For example "a\\b" gives "a/b/": the inner backslash becomes "/" and one final "/" is added,
    // while an empty text stays empty with no "/" at all.
    for (const Case& c : Cases)
        EXPECT_EQ(TExportFile::FolderText(QString::fromLatin1(c.Typed)),
                  QString::fromLatin1(c.Folder))
            << c.Typed;
}

TEST(ExportName, CarriesTheOperatingPoint)
{
    struct Case {
        const char* Name;
        TExportName Parts;  // number texts with "." for the separator
        const char* File;   // likewise
    };
    // Worked values: "163.9344262K" is 163934.4262 Hz, 163.93 kHz, rounded to 164; "1.5m" A is
    // 0.0015; "2.25k" V is 2250; "1M" Hz is 1000 kHz; "100n" is written 1E-7.
    const Case Cases[] = {
        // The defaults: LabelSwitchingFrequency shows 1/6.1 µs with 10 digits.
        {"defaults", {"analysis", "380", "10", "18", "163.9344262K"},
         "analysis_380#V_10#A_18#V_164kHz.table"},
        {"prefixes and decimals", {"run", "400.5", "1.5m", "2.25k", "1M"},
         "run_400.5#V_0.0015#A_2250#V_1000kHz.table"},
        {"the plain number text's exponent form", {"x", "380", "100n", "1e15", "50K"},
         "x_380#V_1E-7#A_1E15#V_50kHz.table"},
        {"kHz ties go to even: 0.5", {"t", "1", "1", "1", "500"}, "t_1#V_1#A_1#V_0kHz.table"},
        {"kHz ties go to even: 1.5", {"t", "1", "1", "1", "1500"}, "t_1#V_1#A_1#V_2kHz.table"},
        {"kHz ties go to even: 2.5", {"t", "1", "1", "1", "2500"}, "t_1#V_1#A_1#V_2kHz.table"},
        {"kHz rounded: 2.5001", {"t", "1", "1", "1", "2500.1"}, "t_1#V_1#A_1#V_3kHz.table"},
        {"negative values", {"t", "-5", "-0.25", "-18", "-1500"},
         "t_-5#V_-0.25#A_-18#V_-2kHz.table"},
        {"an empty export name", {"", "1", "1", "1", "1K"}, "_1#V_1#A_1#V_1kHz.table"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // The name is passed as typed; only the four values are localized, because the code reads
        // them as number texts in the user's locale.
        const TExportName Parts{c.Parts.Name, Local(c.Parts.Vin), Local(c.Parts.Iout),
                                Local(c.Parts.Vout), Local(c.Parts.Frequency)};
        const QString Expected = QString::fromLatin1(c.File);
        // chopped(6) cuts ".table" before localizing, so the extension keeps its dot while "400.5"
        // in the values becomes "400,5" under a comma locale.
        EXPECT_EQ(TExportFile::FileName(Parts), Local(Expected.chopped(6)) + QStringLiteral(".table"));
    }
}

TEST(ExportName, RefusesAPieceThatIsNotANumberNamingTheField)
{
    // A fully valid set proves that each refusal below comes from the one altered field alone.
    const TExportName Good{"analysis", "380", "10", "18", "1K"};
    struct Case {
        const char* Field;  // named in the message
        TExportName Parts;
    };
    const Case Cases[] = {
        {"Vin", {"analysis", "abc", "10", "18", "1K"}},
        {"Vin", {"analysis", "", "10", "18", "1K"}},
        {"Iout", {"analysis", "380", "1A", "18", "1K"}},
        {"Vout", {"analysis", "380", "10", "NaN", "1K"}},
        {"switching frequency", {"analysis", "380", "10", "18", ""}},
        {"switching frequency", {"analysis", "380", "10", "18", "inf"}},
    };
    // The streamed message runs only on failure and shows the unexpected refusal.
    EXPECT_TRUE(Refusal(Good).isEmpty()) << Refusal(Good).toStdString();
    for (const Case& c : Cases) {
        const QString Message = Refusal(c.Parts);
        EXPECT_TRUE(Message.contains(QLatin1String(c.Field))) << Message.toStdString();
        // Besides naming the field, no message may contain "Nan", whatever the bad text was; the
        // check is case-sensitive, so the typed "NaN" itself does not trip it.
        EXPECT_FALSE(Message.contains(QLatin1String("Nan"))) << Message.toStdString();
    }
}

TEST(ExportName, RefusesANameThatCouldLeaveTheFolder)
{
    // Each name holds a separator or "..", even "a..b", which would stay inside the folder yet is
    // still refused.
    for (const char* Name : {"../analysis", "sub/analysis", "/tmp/analysis", "..", "a..b",
                             "back\\slash"}) {
        // The four values are valid, so only the name can cause the refusal, and the message must
        // quote it exactly as typed.
        const QString Message = Refusal({QString::fromLatin1(Name), "380", "10", "18", "1K"});
        EXPECT_TRUE(Message.contains(QString::fromLatin1(Name))) << Name << ": " << Message.toStdString();
    }
}

class ExportFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT failing in SetUp skips the test body; the temporary root and everything under
        // it go when the fixture is destroyed.
        ASSERT_TRUE(Root.isValid());
        ASSERT_TRUE(QDir(Root.path()).mkpath(QStringLiteral("base/out/analysis_sub")));
    }

    QString Path(const QString& Relative) const { return Root.filePath(Relative); }

    TExportFile Export(const QString& Folder, const QString& Name = QStringLiteral("analysis")) const
    {
        // Exports resolve against "base" with the example values, so the file name is
        // analysis_380#V_10#A_18#V_164kHz.table unless Name changes.
        return TExportFile(Path(QStringLiteral("base")), Folder, {Name, "380", "10", "18", "164K"});
    }

    QTemporaryDir Root;
};

TEST_F(ExportFolderTest, ResolvesAgainstTheBaseFolder)
{
    struct Case {
        const char* Typed;
        const char* Folder;  // relative to Root
    };
    // "./out/../out" cleans to base/out, and ".." climbs from base to the root itself, which
    // Path("") names.
    const Case Cases[] = {
        {"", "base"}, {"out", "base/out"}, {"out/", "base/out"}, {"out\\", "base/out"},
        {"./out/../out", "base/out"}, {"..", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Typed);
        const TExportFile File = Export(QString::fromLatin1(c.Typed));
        // cleanPath drops trailing separators and "." or ".." parts, so the expected folder
        // compares equal to the resolved one.
        const QString Folder = QDir::cleanPath(Path(QString::fromLatin1(c.Folder)));
        EXPECT_EQ(File.Folder(), Folder);
        EXPECT_EQ(File.FilePath(), Folder + QStringLiteral("/analysis_380#V_10#A_18#V_164kHz.table"));
    }
    const QString Absolute = Path(QStringLiteral("base/out"));
    // An absolute folder is kept as it is, not joined onto base.
    EXPECT_EQ(Export(Absolute).Folder(), Absolute);
}

// Only the tables this export wrote go: the export name, its four values
// and ".table"; never another file that shares the name's start (the run's
// own parameter file, notes), never the open parameter file.
TEST_F(ExportFolderTest, DeletesOnlyEarlierTablesOfThisExportInThatFolder)
{
    const QString Out = Path(QStringLiteral("base/out/"));
    struct Entry {
        const char* Name;
        bool Deleted;
    };
    // Deleted names are the export name, "_", four signed number texts in either decimal separator
    // or exponent form with their unit tags, then ".table"; any other extension, suffix, prefix or
    // letter case is kept.
    const Entry Files[] = {
        {"analysis_380#V_10#A_18#V_164kHz.table", true},
        {"analysis_400.5#V_0.0015#A_2250#V_1000kHz.table", true},
        {"analysis_400,5#V_1E-7#A_-18#V_-2kHz.table", true},
        {"analysis_params.ini", false},   {"analysis_notes.txt", false},
        {"analysis_1.table", false},      {"analysis_.table", false},
        {"analysis_380#V_10#A_18#V_164kHz.table.bak", false},
        {"analysis_380#V_10#A_18#V_164kHz.txt", false},
        {"analysis.table", false},        {"analysis2_380#V_10#A_18#V_164kHz.table", false},
        {"Analysis_380#V_10#A_18#V_164kHz.table", false},
        {"other_analysis_380#V_10#A_18#V_164kHz.table", false},
    };
    for (const Entry& e : Files)
        ASSERT_TRUE(Touch(Out + QLatin1String(e.Name)));
    // A table the user made read-only is still one of this export's.
    ASSERT_TRUE(Touch(Out + QStringLiteral("analysis_1#V_1#A_1#V_1kHz.table")));
    // Only the owner's read permission is left on the table, which is still expected to go.
    ASSERT_TRUE(QFile::setPermissions(Out + QStringLiteral("analysis_1#V_1#A_1#V_1kHz.table"), QFile::ReadOwner));
    ASSERT_TRUE(Touch(Out + QStringLiteral("analysis_sub/analysis_1#V_1#A_1#V_1kHz.table")));
    // Next to the folder, and links from inside it to files elsewhere.
    ASSERT_TRUE(Touch(Path(QStringLiteral("base/analysis_2#V_1#A_1#V_1kHz.table"))));
    // The link sits in out but points at the table in base; the link itself stays a link and its
    // target stays untouched.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("base/analysis_2#V_1#A_1#V_1kHz.table")),
                            Out + QStringLiteral("analysis_3#V_1#A_1#V_1kHz.table")));
    // A parameter file that happens to carry a table's name is still the
    // parameter file.
    const QString Open = Out + QStringLiteral("analysis_9#V_9#A_9#V_9kHz.table");
    ASSERT_TRUE(Touch(Open));

    // Four go: the three marked true and the read-only table; the open file, the subfolder's table
    // and the link remain.
    EXPECT_EQ(Export(QStringLiteral("out")).DeleteEarlier(Open), 4);

    for (const Entry& e : Files)
        EXPECT_EQ(QFile::exists(Out + QLatin1String(e.Name)), !e.Deleted) << e.Name;
    EXPECT_FALSE(QFile::exists(Out + QStringLiteral("analysis_1#V_1#A_1#V_1kHz.table")));
    EXPECT_TRUE(QFile::exists(Open));
    EXPECT_TRUE(QFile::exists(Out + QStringLiteral("analysis_sub/analysis_1#V_1#A_1#V_1kHz.table")));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("base/analysis_2#V_1#A_1#V_1kHz.table"))));
    EXPECT_TRUE(QFileInfo(Out + QStringLiteral("analysis_3#V_1#A_1#V_1kHz.table")).isSymLink());
}

// An empty export name would make every "_..." table look like its own.
TEST_F(ExportFolderTest, AnEmptyExportNameDeletesNothing)
{
    const QString Out = Path(QStringLiteral("base/out/"));
    for (const char* Name : {"_380#V_10#A_18#V_164kHz.table", "_notes.txt", "x_1#V_1#A_1#V_1kHz.table"})
        ASSERT_TRUE(Touch(Out + QLatin1String(Name)));
    // With an empty name nothing goes, not even "_380#V_10#A_18#V_164kHz.table", which has the
    // full table form after the empty name.
    EXPECT_EQ(Export(QStringLiteral("out"), QString()).DeleteEarlier(), 0);
    EXPECT_EQ(QDir(Out).entryList(QDir::Files).size(), 3);
}

TEST_F(ExportFolderTest, DeletingInAMissingFolderDeletesNothing)
{
    ASSERT_TRUE(Touch(Path(QStringLiteral("base/analysis_1.table"))));
    // A folder that doesn't exist yields a count of 0 rather than an exception, and base is not
    // searched in its place.
    EXPECT_EQ(Export(QStringLiteral("missing")).DeleteEarlier(), 0);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("base/analysis_1.table"))));
}

TEST_F(ExportFolderTest, WriteCreatesOrReplacesTheFile)
{
    const TExportFile File = Export(QStringLiteral("out"));
    File.Write("first");
    EXPECT_EQ(ReadAll(File.FilePath()), QByteArray("first"));
    // The second write replaces the first content rather than appending to it.
    File.Write("second");
    EXPECT_EQ(ReadAll(File.FilePath()), QByteArray("second"));
    // Hidden entries are listed too, so any leftover temporary file from either write would show
    // up beside the table.
    EXPECT_EQ(QDir(File.Folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("analysis_380#V_10#A_18#V_164kHz.table")});
}

TEST_F(ExportFolderTest, WriteFailuresNameTheFileAndLeaveTheRestAlone)
{
    struct Case {
        const char* Name;
        const char* Folder;
        // Prepare builds the obstacle at the table's full path before Write runs.
        std::function<void(const QString& Table)> Prepare;
    };
    const QString Outside = Path(QStringLiteral("outside.txt"));
    ASSERT_TRUE(Touch(Outside, "outside"));
    const Case Cases[] = {
        {"missing folder", "missing", [](const QString&) {}},
        {"a folder of the table's name", "out",
         [](const QString& Table) { ASSERT_TRUE(QDir().mkpath(Table + QStringLiteral("/x"))); }},
        {"a link of the table's name to a file elsewhere", "base2",
         [&Outside](const QString& Table) {
             // base2 does not exist yet, so the folder holding the link is made here first.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(Table).path()));
             ASSERT_TRUE(QFile::link(Outside, Table));
         }},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TExportFile File = Export(QString::fromLatin1(c.Folder));
        // The table's path is known before any write, so the obstacle can be placed exactly where
        // the table would go.
        c.Prepare(File.FilePath());
        try {
            File.Write("table");
            // Reaching this line means Write returned normally in a case that must fail.
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& e) {
            // Each failure message starts with the table's full path and ": ".
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(File.FilePath() + QStringLiteral(": ")))
                << e.what();
        }
    }
    // The link's target keeps its content, so no case wrote through the link.
    EXPECT_EQ(ReadAll(Outside), QByteArray("outside"));
}

}  // namespace
