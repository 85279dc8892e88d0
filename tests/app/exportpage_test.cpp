// The Export page in the window: where the table goes, what it is called,
// what it holds, the deletion of earlier exports, refusals, and the button
// that rests for a second after every export.
#include "windowfixture.h"

#include "Graph2D.h"
#include "exportpage.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace srccalc;

namespace {

// The example operating point: 380 V in, 10 A and 18 V on the secondary
// side (ü = 10, I'out = 1 A, V'out = 180 V given), Ton = 3 µs, Toff = 50 ns.
const QString ExampleName = QStringLiteral("analysis_380#V_10#A_18#V_164kHz.table");

bool Touch(const QString& Path)
{
    QFile File(Path);
    // True only when the file opened and all three bytes of "old" were written.
    return File.open(QIODevice::WriteOnly) && File.write("old") == 3;
}

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    // A marker text stands in for an unreadable file, so it never matches a real table.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
}

// Each test works in its own temporary folder, with an "out" subfolder and the window's parameter
// path inside it, so exports resolve against that folder.
class ExportPageTest : public FileWindowTest {
protected:
    void SetUp() override
    {
        FileWindowTest::SetUp();
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("out")));
        // The parameter path sets only the folder exports resolve against.
        Form->SetFilePath(Dir.filePath(QStringLiteral("params.ini")));  // need not exist
        Form->Option(TWindowOption::VoutGiven)->setChecked(true);
        Enter(Form->Field(TInputField::Vout), QStringLiteral("180"));
        // ExampleName carries the secondary values, so these must read 18 and 10 before any test
        // relies on it.
        ASSERT_EQ(Form->Field(TInputField::VoutSecondary)->text(), QStringLiteral("18"));
        ASSERT_EQ(Form->Field(TInputField::IoutSecondary)->text(), QStringLiteral("10"));
        // A resolution of 50 yields 51 rows below the heading, which is what the first test
        // counts.
        Form->ExportResolution()->setValue(50);
    }

    QString File(const QString& Relative) const { return Dir.filePath(Relative); }

    // The table the plot gives for the page's resolution.
    QByteArray PlotTable() const
    {
        QBuffer Table;
        Table.open(QIODevice::WriteOnly);
        // The plot writes into an in-memory buffer at the page's resolution, giving the reference
        // that every written table is compared with.
        Form->PlotWidget()->ExportTable(Table, Form->ExportResolution()->value());
        return Table.data();
    }

    QTemporaryDir Dir;
};

TEST_F(ExportPageTest, TheButtonWritesThePlotsTableUnderTheOperatingPointsName)
{
    Form->Field(TInputField::ExportPath)->setText(QStringLiteral("out"));
    WindowControl<QPushButton>(*Form, "ButtonExport")->click();
    // gtest evaluates the streamed text only on failure, so front() is read only when a report
    // exists.
    EXPECT_TRUE(Reports.empty()) << Reports.front().Text.toStdString();
    const QByteArray Written = ReadAll(File(QStringLiteral("out/") + ExampleName));
    EXPECT_EQ(Written, PlotTable());
    // Every line ends in CRLF, so the count of "\r\n" counts the lines.
    EXPECT_EQ(Written.count("\r\n"), 52) << "a heading and 51 rows";
    // canonicalPath resolves links, so a working folder reached through a link still compares
    // equal.
    EXPECT_NE(QDir::currentPath(), QDir(Dir.path()).canonicalPath())
        << "the export changes no working folder";
}

// The table's last row lies at the time axis' end. 2·(Ton + Toff) can round
// one unit above the instant the run's last interval ends (the schedule sums
// Ton, Toff, Ton, Toff in turn), which left that row without values.
TEST_F(ExportPageTest, TheLastRowOfATimeViewHasValues)
{
    const QString Timings[][2] = {
        {QStringLiteral("3u"), QStringLiteral("50n")},
        {QStringLiteral("2.9u"), QStringLiteral("70n")},
        {QStringLiteral("3.3u"), QStringLiteral("110n")},
        {QStringLiteral("2.7u"), QStringLiteral("30n")},
    };
    // Both views run with all four timings, so each pair is checked against both ends of its time
    // axis.
    for (QRadioButton* View : {Form->Option(TWindowOption::StartupView), Form->Option(TWindowOption::SteadyView)}) {
        View->setChecked(true);
        for (const auto& Timing : Timings) {
            SCOPED_TRACE((View->text() + QLatin1Char(' ') + Timing[0] + QLatin1Char('/') +
                          Timing[1]).toStdString());
            Enter(Form->Field(TInputField::Ton), Timing[0]);
            Enter(Form->Field(TInputField::Toff), Timing[1]);
            // Each timing must be accepted; a shown error line would mean the plot was not
            // recomputed.
            ASSERT_TRUE(Form->ErrorLine()->isHidden()) << Form->ErrorLine()->text().toStdString();
            const QList<QByteArray> Rows = PlotTable().split('\n');
            ASSERT_GE(Rows.size(), 2);
            // Splitting on '\n' leaves an empty element after the final line end, so the last row
            // is the second to last element.
            const QByteArray Last = Rows[Rows.size() - 2];  // the table ends with a line end
            // "Nan" in the row marks a missing value.
            EXPECT_FALSE(Last.contains("Nan")) << Last.toStdString();
        }
    }
}

TEST_F(ExportPageTest, TheButtonRestsForASecond)
{
    WindowControl<QPushButton>(*Form, "ButtonExport")->click();
    EXPECT_FALSE(WindowControl<QPushButton>(*Form, "ButtonExport")->isEnabled());
    EXPECT_EQ(WindowControl<QPushButton>(*Form, "ButtonExport")->text(), QStringLiteral("Exporting..."));
    EXPECT_TRUE(WindowControl<QTimer>(*Form, "ExportHoldTimer")->isActive());
    EXPECT_EQ(WindowControl<QTimer>(*Form, "ExportHoldTimer")->interval(), 1000);
    // At 700 ms of the 1000 ms hold the button must still rest.
    QTest::qWait(700);
    EXPECT_FALSE(WindowControl<QPushButton>(*Form, "ButtonExport")->isEnabled());
    // qWaitFor keeps processing events, so the hold timer can fire and re-enable the button within
    // the two seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return WindowControl<QPushButton>(*Form, "ButtonExport")->isEnabled(); }, 2000));
    EXPECT_EQ(WindowControl<QPushButton>(*Form, "ButtonExport")->text(), QStringLiteral("Export"));
    EXPECT_FALSE(WindowControl<QTimer>(*Form, "ExportHoldTimer")->isActive());
}

TEST_F(ExportPageTest, FolderVariants)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("elsewhere")));
    struct Case {
        QString Typed;
        QString Folder;  // where the table appears
    };
    // An empty folder means the parameter file's folder, Dir itself; an absolute folder is used
    // unchanged.
    const Case Cases[] = {
        {QString(), Dir.path()},
        {QStringLiteral("out"), File(QStringLiteral("out"))},
        {QStringLiteral("out/"), File(QStringLiteral("out"))},
        {QStringLiteral("out\\"), File(QStringLiteral("out"))},
        {File(QStringLiteral("elsewhere")), File(QStringLiteral("elsewhere"))},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        const QString Table = c.Folder + QLatin1Char('/') + ExampleName;
        // The removal result is ignored, since the file is usually absent; it makes exists() below
        // prove this case's own write.
        QFile::remove(Table);
        Form->Field(TInputField::ExportPath)->setText(c.Typed);
        // Exports directly, without the button or its hold.
        Form->StartExport(nullptr);
        EXPECT_TRUE(QFile::exists(Table));
    }
}

// Without a parameter file the export's folder is the one the program was
// started in, and an export changes no working folder. Before, the folder
// was the program's own and each export made it the current one.
TEST_F(ExportPageTest, WithoutAParameterFileTheFolderIsTheStartingOne)
{
    Form->SetFilePath(QString());
    const QString Started = QDir::currentPath();
    EXPECT_EQ(exportpage::BaseDir(Form->FilePath()), Started);
    // The typed folder is relative to the starting folder, so the table lands in Dir/out only if
    // that folder is the base.
    Form->Field(TInputField::ExportPath)->setText(QDir(Started).relativeFilePath(File(QStringLiteral("out"))));
    Form->StartExport(nullptr);
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("out/") + ExampleName)));
    EXPECT_EQ(QDir::currentPath(), Started);

    Form->SetFilePath(File(QStringLiteral("params.ini")));
    // Once a parameter file is set again, an empty folder resolves to that file's folder, Dir, and
    // the working folder still stays put.
    Form->Field(TInputField::ExportPath)->setText(QString());
    Form->StartExport(nullptr);
    EXPECT_TRUE(QFile::exists(File(ExampleName)));
    EXPECT_EQ(QDir::currentPath(), Started);
}

TEST_F(ExportPageTest, TheNameCarriesTheSecondarySideValuesInEitherDisplayMode)
{
    // With transformed values hidden, the name must still use the secondary side's 18 V and 10 A.
    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
    Enter(Form->Field(TInputField::VoutSecondary), QStringLiteral("18"));
    Form->Field(TInputField::ExportPath)->setText(QStringLiteral("out"));
    Form->StartExport(nullptr);
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("out/") + ExampleName)));
}

TEST_F(ExportPageTest, AutoDeleteRemovesEarlierExportsOfTheNameOnly)
{
    Form->Field(TInputField::ExportPath)->setText(QStringLiteral("out"));
    Form->Switch(TWindowSwitch::AutoDelete)->setChecked(true);
    const QString Out = File(QStringLiteral("out/"));
    struct Entry {
        QString Name;
        bool Kept;
    };
    // Before, every "analysis_*" went: the run's parameter file and notes too.
    const Entry Entries[] = {
        {QStringLiteral("analysis_400#V_1#A_18#V_90kHz.table"), false},
        {QStringLiteral("analysis_1.table"), true},
        {QStringLiteral("analysis_x.txt"), true},
        {QStringLiteral("analysis_params.ini"), true},
        {QStringLiteral("analysis.table"), true},
        {QStringLiteral("analysis2_1#V_1#A_1#V_1kHz.table"), true},
    };
    for (const Entry& e : Entries)
        ASSERT_TRUE(Touch(Out + e.Name));
    ASSERT_TRUE(QDir(Out).mkpath(QStringLiteral("analysis_sub")));
    ASSERT_TRUE(Touch(Out + QStringLiteral("analysis_sub/analysis_2#V_1#A_1#V_1kHz.table")));
    // This file lies in Dir, the folder above out, and must survive.
    ASSERT_TRUE(Touch(File(QStringLiteral("analysis_3#V_1#A_1#V_1kHz.table"))));  // the folder above
    // An existing table of this exact name must end up holding the new plot table.
    ASSERT_TRUE(Touch(Out + ExampleName));                        // replaced

    Form->StartExport(nullptr);
    for (const Entry& e : Entries)
        EXPECT_EQ(QFile::exists(Out + e.Name), e.Kept) << e.Name.toStdString();
    EXPECT_TRUE(QFile::exists(Out + QStringLiteral("analysis_sub/analysis_2#V_1#A_1#V_1kHz.table")));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("analysis_3#V_1#A_1#V_1kHz.table"))));
    // The example table holds the new plot table rather than the "old" text written before.
    EXPECT_EQ(ReadAll(Out + ExampleName), PlotTable());
}

// A refused export deletes nothing, writes nothing, reports why, and the
// button still comes back.
TEST_F(ExportPageTest, RefusedExports)
{
    struct Case {
        const char* Name;
        TInputField Field;
        QString Text;
        QString InMessage;
    };
    const Case Cases[] = {
        {"export name climbing out", TInputField::ExportName, QStringLiteral("../analysis"),
         QStringLiteral("../analysis")},
        {"export name into a subfolder", TInputField::ExportName,
         QStringLiteral("analysis_sub/analysis"), QStringLiteral("analysis_sub/analysis")},
        {"input voltage not a number", TInputField::Vin, QStringLiteral("abc"),
         QStringLiteral("Vin")},
    };
    const QString Out = File(QStringLiteral("out/"));
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh window, so a value typed in an earlier case cannot carry
        // into the next one.
        Form.reset();  // one window at a time: a closing window clears the engine
        Form = std::make_unique<TMainWindow>();
        Form->Field(TInputField::ExportPath)->setText(QStringLiteral("out"));
        Form->Switch(TWindowSwitch::AutoDelete)->setChecked(true);
        ASSERT_TRUE(QDir(Out).mkpath(QStringLiteral("analysis_sub")));
        ASSERT_TRUE(Touch(Out + QStringLiteral("analysis_1.table")));
        ASSERT_TRUE(Touch(File(QStringLiteral("analysis_2.table"))));
        // Snapshots of both folders prove below that a refused export neither deletes nor writes
        // anything in them.
        const QStringList Before = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList BeforeOut = QDir(Out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Clearing the reports before each case lets it demand exactly one report of its own.
        Reports.clear();

        // Only this one field is changed; the rest keep the new window's values.
        Form->Field(c.Field)->setText(c.Text);
        WindowControl<QPushButton>(*Form, "ButtonExport")->click();
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_TRUE(Reports[0].Text.contains(c.InMessage)) << Reports[0].Text.toStdString();
        EXPECT_FALSE(Reports[0].Text.contains(QStringLiteral("Nan")));
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), Before);
        EXPECT_EQ(QDir(Out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), BeforeOut);
        // The subfolder gets no table, even for a name that points into it.
        EXPECT_TRUE(QDir(Out + QStringLiteral("analysis_sub")).entryList(QDir::Files).isEmpty());
        // Even after a refusal the button rests, with the hold timer running.
        EXPECT_FALSE(WindowControl<QPushButton>(*Form, "ButtonExport")->isEnabled());
        EXPECT_TRUE(WindowControl<QTimer>(*Form, "ExportHoldTimer")->isActive());
    }
}

TEST_F(ExportPageTest, AMissingFolderIsAnErrorNamingTheFile)
{
    Form->Field(TInputField::ExportPath)->setText(QStringLiteral("missing"));
    WindowControl<QPushButton>(*Form, "ButtonExport")->click();
    ASSERT_EQ(Reports.size(), 1u);
    // A missing folder is reported as an error, not as a refusal of the input.
    EXPECT_EQ(Reports[0].Kind, TMessageReport::TKind::Error);
    EXPECT_TRUE(Reports[0].Text.startsWith(File(QStringLiteral("missing/") + ExampleName) +
                                           QStringLiteral(": ")))
        << Reports[0].Text.toStdString();
    // The export creates no folder that was typed but missing.
    EXPECT_FALSE(QDir(File(QStringLiteral("missing"))).exists());
    // After the error the button still comes back within two seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return WindowControl<QPushButton>(*Form, "ButtonExport")->isEnabled(); }, 2000));
}

}  // namespace
