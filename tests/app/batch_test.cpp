// The batch mode: its command line, its JSON text, and the program itself
// run as a script would run it, compared with the window's own results.
#include "windowfixture.h"

#include "Graph2D.h"
#include "batchwindow.h"
#include "batchoptions.h"
#include "jsonwriter.h"
#include "inifile.h"
#include "paramset.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include <sys/stat.h>

using namespace srccalc;

#ifndef SRCCALC_BINARY
#error "SRCCALC_BINARY must name the built program"
#endif

namespace {

// ---------------------------------------------------------------------------
// Command line.

TEST(BatchOptions, AcceptsEveryOptionAndResolvesPathsAgainstTheCallersFolder)
{
    const QDir Work(QStringLiteral("/work/dir"));
    const TBatchOptions o = TBatchOptions::Parse(
        {"--view", "losses", "--batch", "p.ini", "--steps", "7", "--export", "../t.table",
         "--export-configured", "--resolution", "50", "--log", "/abs/log.txt", "--png", "pic.png",
         "--size", "320x200", "--save", "sub/saved.ini"},
        Work);
    EXPECT_EQ(o.File, QStringLiteral("/work/dir/p.ini"));
    EXPECT_EQ(o.View, TBatchView::Losses);
    EXPECT_EQ(o.Steps, 7);
    EXPECT_EQ(o.ExportPath, QStringLiteral("/work/t.table"));
    EXPECT_TRUE(o.ExportConfigured);
    EXPECT_EQ(o.Resolution, 50);
    EXPECT_EQ(o.LogPath, QStringLiteral("/abs/log.txt"));
    EXPECT_EQ(o.PngPath, QStringLiteral("/work/dir/pic.png"));
    EXPECT_EQ(o.PngSize, QSize(320, 200));
    EXPECT_EQ(o.SavePath, QStringLiteral("/work/dir/sub/saved.ini"));

    const TBatchOptions Plain = TBatchOptions::Parse({"--batch", "p.ini"}, Work);
    EXPECT_EQ(Plain.View, TBatchView::Steady);
    EXPECT_FALSE(Plain.Steps);
    EXPECT_FALSE(Plain.Resolution);
    EXPECT_EQ(Plain.PngSize, QSize(1200, 700));
    EXPECT_TRUE(Plain.ExportPath.isEmpty() && Plain.LogPath.isEmpty() &&
                Plain.PngPath.isEmpty() && Plain.SavePath.isEmpty());
    EXPECT_FALSE(Plain.ExportConfigured);
}

TEST(BatchOptions, RefusesWhatItCannotRun)
{
    struct Case {
        const char* Name;
        QStringList Arguments;
    };
    const Case Cases[] = {
        {"no FILE", {"--view", "steady"}},
        {"--batch without its value", {"--batch"}},
        {"unknown option", {"--batch", "p.ini", "--frobnicate"}},
        {"a stray argument", {"--batch", "p.ini", "extra"}},
        {"unknown view", {"--batch", "p.ini", "--view", "sideways"}},
        {"steps not a number", {"--batch", "p.ini", "--steps", "x"}},
        {"steps zero", {"--batch", "p.ini", "--steps", "0"}},
        {"steps missing", {"--batch", "p.ini", "--steps"}},
        {"resolution negative", {"--batch", "p.ini", "--resolution", "-5"}},
        {"size without height", {"--batch", "p.ini", "--size", "1200"}},
        {"size with letters", {"--batch", "p.ini", "--size", "12ax7"}},
        {"size too large", {"--batch", "p.ini", "--size", "100000x10"}},
        {"empty path", {"--batch", "p.ini", "--export", ""}},
        {"an option twice", {"--batch", "p.ini", "--view", "steady", "--view", "losses"}},
        {"--set without =", {"--batch", "p.ini", "--set", "Vin"}},
        {"--set without a key", {"--batch", "p.ini", "--set", "=5"}},
        {"--set unknown key", {"--batch", "p.ini", "--set", "Vinn=5"}},
        {"--set key in another section", {"--batch", "p.ini", "--set", "Clocking/Vin=5"}},
        {"--set switch not 0 or 1", {"--batch", "p.ini", "--set", "CalcI=yes"}},
        {"--set whole number with a point", {"--batch", "p.ini", "--set", "Resonance=5.5"}},
        {"--fmin not above 0", {"--batch", "p.ini", "--fmin", "0"}},
        {"--fmin above --fmax", {"--batch", "p.ini", "--fmin", "200k", "--fmax", "100k"}},
        {"--points 1", {"--batch", "p.ini", "--points", "1"}},
        {"--loads with a negative", {"--batch", "p.ini", "--loads", "1,-1"}},
        {"--loads with an empty item", {"--batch", "p.ini", "--loads", "1,,2"}},
        {"--logarithmic and --linear", {"--batch", "p.ini", "--logarithmic", "--linear"}},
        {"--table without the gain view", {"--batch", "p.ini", "--table", "g.csv"}},
        {"--solve-ton not a number", {"--batch", "p.ini", "--solve-ton", "twelve"}},
        {"--threads 0", {"--batch", "p.ini", "--threads", "0"}},
        {"--threads not a number", {"--batch", "p.ini", "--threads", "all"}},
        {"--table with the steady view", {"--batch", "p.ini", "--view", "steady", "--table", "g.csv"}},
        {"--loads-side neither side", {"--batch", "p.ini", "--loads-side", "both"}},
        {"--family unknown", {"--batch", "p.ini", "--family", "power"}},
        {"--resistances with 0", {"--batch", "p.ini", "--resistances", "2,0"}},
        {"--vins negative", {"--batch", "p.ini", "--vins", "-400"}},
        {"--gain-axis unknown", {"--batch", "p.ini", "--gain-axis", "db"}},
        {"--frequency-axis unknown", {"--batch", "p.ini", "--frequency-axis", "khz"}},
        {"--map-quantity unknown", {"--batch", "p.ini", "--map-quantity", "loss"}},
        {"--target not a number", {"--batch", "p.ini", "--target", "forty"}},
    };
    for (const Case& c : Cases)
        EXPECT_THROW(TBatchOptions::Parse(c.Arguments, QDir(QStringLiteral("/"))), TUsageError)
            << c.Name;
    EXPECT_TRUE(TBatchOptions::Requested({"--view", "steady", "--batch", "p.ini"}));
    EXPECT_FALSE(TBatchOptions::Requested({"p.ini"}));
    EXPECT_TRUE(TBatchOptions::Requested({"--help"}));
    EXPECT_TRUE(TBatchOptions::HelpRequested({"p.ini", "-h"}));
}

// --set: Section/Key or a plain key, any case, repeatable, in order; the
// value is the text the file would hold.
TEST(BatchOptions, SettingsNameTheirKeyAndKeepTheirOrder)
{
    const TBatchOptions o = TBatchOptions::Parse(
        {"--batch", "p.ini", "--set", "vin=300", "--set", "Clocking/TON=2.5u", "--set",
         "Export/Name=a=b", "--set", "CalcI=0", "--set", "Vin=310"},
        QDir(QStringLiteral("/")));
    ASSERT_EQ(o.Settings.size(), 5u);
    const auto Expect = [&o](std::size_t k, const char* Section, const char* Key, const char* Value) {
        SCOPED_TRACE(k);
        EXPECT_EQ(o.Settings[k].Section, QLatin1String(Section));
        EXPECT_EQ(o.Settings[k].Key, QLatin1String(Key));
        EXPECT_EQ(o.Settings[k].Value, QLatin1String(Value));
    };
    Expect(0, "Elements", "Vin", "300");
    Expect(1, "Clocking", "Ton", "2.5u");
    Expect(2, "Export", "Name", "a=b");
    Expect(3, "Elements", "CalcI", "0");
    Expect(4, "Elements", "Vin", "310");

    // Every key a parameter file has can be set, and reading it back gives
    // the value set: the key table and the reader agree.
    for (const TParameterKey& Key : TParameterSet::Keys()) {
        SCOPED_TRACE(Key.Key.toStdString());
        const bool Switch = Key.Kind == TParameterKey::TKind::Flag;
        // A choice's default is its first name.
        const QString Value = Switch                                    ? QStringLiteral("1")
                              : Key.Kind == TParameterKey::TKind::Choice ? Key.Choices.back()
                                                                         : QStringLiteral("77");
        const TBatchOptions Set = TBatchOptions::Parse(
            {"--batch", "p.ini", "--set", Key.Section + QLatin1Char('/') + Key.Key + QLatin1Char('=') + Value},
            QDir(QStringLiteral("/")));
        TIniFile Empty(QStringLiteral("/nonexistent/none.ini"));
        const TParameterSet Defaults = TParameterSet::Read(Empty);
        Empty.WriteString(Set.Settings[0].Section, Set.Settings[0].Key, Set.Settings[0].Value);
        const TParameterSet Read = TParameterSet::Read(Empty);
        if (Switch) {
            // A switch that defaults to 1 is also set to 0 and must change.
            Empty.WriteString(Key.Section, Key.Key, QStringLiteral("0"));
            EXPECT_NE(TParameterSet::Read(Empty), Read);
        } else {
            EXPECT_NE(Read, Defaults);
        }
    }
}

// ---------------------------------------------------------------------------
// JSON text.

TEST(JsonText, NumbersCarrySeventeenDigitsWithAPointAndNullWhenNotFinite)
{
    struct Case {
        Extended Value;
        const char* Text;
    };
    const Case Cases[] = {
        {380, "380"},
        {0.1L, "0.1"},                                  // an Extended 0.1 to 17 digits
        {0.1, "0.10000000000000001"},                   // the double 0.1
        {1.0L / 3, "0.33333333333333333"},
        {-2.5e-9L, "-2.5e-09"},
        {6.1e-6L, "6.1e-06"},
        {1e17L, "1e+17"},
        {123456789012345678.0L, "1.2345678901234568e+17"},
        {0, "0"},
        {NaNValue(), "null"},
        {std::numeric_limits<Extended>::quiet_NaN(), "null"},
        {std::numeric_limits<Extended>::infinity(), "null"},
        {-std::numeric_limits<Extended>::infinity(), "null"},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(TJsonWriter::NumberText(c.Value), QByteArray(c.Text)) << c.Text;
}

TEST(JsonText, NestedValuesAndEscapes)
{
    TJsonWriter Json;
    Json.BeginObject();
    Json.Key(QStringLiteral("text"));
    Json.String(QStringLiteral("a\"b\\c\nd\x01 \u00FC"));
    Json.Key(QStringLiteral("list"));
    Json.BeginArray();
    Json.Number(1);
    Json.Bool(false);
    Json.Null();
    Json.BeginObject();
    Json.EndObject();
    Json.EndArray();
    Json.Key(QStringLiteral("empty"));
    Json.BeginArray();
    Json.EndArray();
    Json.EndObject();
    EXPECT_EQ(Json.Text(), QByteArray("{\n"
                                      "  \"text\": \"a\\\"b\\\\c\\nd\\u0001 \xC3\xBC\",\n"
                                      "  \"list\": [\n"
                                      "    1,\n"
                                      "    false,\n"
                                      "    null,\n"
                                      "    {}\n"
                                      "  ],\n"
                                      "  \"empty\": []\n"
                                      "}\n"));
    QJsonParseError Error{};
    QJsonDocument::fromJson(Json.Text(), &Error);
    EXPECT_EQ(Error.error, QJsonParseError::NoError);

    TJsonWriter Misused;
    EXPECT_THROW(Misused.Key(QStringLiteral("k")), std::logic_error);
    Misused.BeginObject();
    EXPECT_THROW(Misused.Number(1), std::logic_error);
    EXPECT_THROW(Misused.EndArray(), std::logic_error);
}

// ---------------------------------------------------------------------------
// The program.

// Something is drawn: not every pixel has the colour of the first.
bool HasDrawing(const QImage& Picture)
{
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x)
            if (Picture.pixel(x, y) != Picture.pixel(0, 0))
                return true;
    return false;
}

struct TRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
    QJsonObject Json;  // empty unless Out is one JSON object
};

// Relative tolerance between a number printed with 17 digits and the
// program's own value narrowed to double.
constexpr double NumberTolerance = 1e-15;

void ExpectNumber(const QJsonValue& Printed, Extended Own, const char* Name)
{
    if (!std::isfinite(Own)) {
        EXPECT_TRUE(Printed.isNull()) << Name;
        return;
    }
    ASSERT_TRUE(Printed.isDouble()) << Name;
    const double Expected = static_cast<double>(Own);
    EXPECT_NEAR(Printed.toDouble(), Expected, NumberTolerance * std::fabs(Expected)) << Name;
}

class BatchRunTest : public FileWindowTest {
protected:
    void SetUp() override
    {
        FileWindowTest::SetUp();
        TParameterSet{}.Save(File(QStringLiteral("default.ini")));
    }

    QString File(const QString& Name) const { return Dir.filePath(Name); }

    // Runs the program in Dir without a display of any kind: the batch mode
    // must choose the offscreen platform itself.
    // Extra: more variables for the program's environment; Binary: another
    // copy of the program.
    TRun Batch(const QStringList& Arguments, const QStringList& Extra = {},
               const QString& Binary = QStringLiteral(SRCCALC_BINARY)) const
    {
        QProcess Program;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString& Variable : Extra)
            Environment.insert(Variable.section(QLatin1Char('='), 0, 0), Variable.section(QLatin1Char('='), 1));
        Environment.remove(QStringLiteral("DISPLAY"));
        Environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        Program.setProcessEnvironment(Environment);
        Program.setWorkingDirectory(Dir.path());
        Program.start(Binary, Arguments);
        TRun Run;
        if (!Program.waitForFinished(120'000) || Program.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the program did not end normally";
            Program.kill();
            Program.waitForFinished();
            return Run;
        }
        Run.ExitCode = Program.exitCode();
        Run.Out = Program.readAllStandardOutput();
        Run.Err = Program.readAllStandardError();
        QJsonParseError Error{};
        const QJsonDocument Document = QJsonDocument::fromJson(Run.Out, &Error);
        if (Error.error == QJsonParseError::NoError && Document.isObject())
            Run.Json = Document.object();
        return Run;
    }

    // The window's own result for the same file and view: open the file,
    // select the view, recompute.
    void RunWindow(const QString& Path, TWindowOption View)
    {
        Form.reset();  // one window at a time: a closing window clears the engine
        Form = std::make_unique<MainWindow>();
        Form->SetFilePath(Path);
        Form->OpenFile(nullptr);
        QRadioButton* Button = Form->Option(View);
        {
            const QSignalBlocker Quiet(Button);
            Button->setChecked(true);
        }
        Form->Recompute(nullptr);
    }

    QByteArray WindowTable(int Steps) const
    {
        QBuffer Table;
        Table.open(QIODevice::WriteOnly);
        Form->PlotWidget()->ExportTable(Table, Steps);
        return Table.data();
    }

    QTemporaryDir Dir;
};

TEST_F(BatchRunTest, DefaultFileInEveryViewMatchesTheWindow)
{
    constexpr int Resolution = 50;
    constexpr Extended Period = 6.1e-6L;  // 2·(3 µs + 50 ns)
    struct Case {
        const char* View;
        TWindowOption Button;
        Extended AxisEnd;  // the table's last x: the period, or I'out for the sweep
    };
    const Case Cases[] = {
        {"startup", TWindowOption::StartupView, Period},
        {"steady", TWindowOption::SteadyView, Period},
        {"losses", TWindowOption::LossSweepView, 1},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.View);
        const QString View = QString::fromLatin1(c.View);
        const TRun Run = Batch({"--batch", "default.ini", "--view", View, "--export",
                                View + QStringLiteral(".table"), "--resolution",
                                QString::number(Resolution)});
        ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
        ASSERT_FALSE(Run.Json.isEmpty()) << "no JSON object: " << Run.Out.toStdString();
        const QJsonObject& J = Run.Json;
        EXPECT_EQ(J["view"].toString(), View);
        EXPECT_EQ(J["error"].toString(), QString());
        EXPECT_EQ(J["params_invalid"].toBool(true), false);
        EXPECT_EQ(J["input_errors"].toArray(), QJsonArray());

        // The file's defaults, primary-referred ("=Lσ1": Ls2 = Ls1).
        const QJsonObject Params = J["params"].toObject();
        const struct {
            const char* Name;
            Extended Value;
        } Defaults[] = {{"Vin", 380},      {"Cq1", 40e-12L}, {"Cq2", 40e-12L}, {"Cres", 100e-9L},
                        {"Ls1", 5e-6L},    {"Ls2", 5e-6L},   {"Lh", 700e-6L},  {"R2", 0.1L},
                        {"Ratio", 10},     {"Ton", 3e-6L},   {"Toff", 50e-9L}, {"Iout", 1},
                        {"Vf", 0}};
        EXPECT_EQ(Params.size(), static_cast<qsizetype>(std::size(Defaults)));
        for (const auto& d : Defaults)
            ExpectNumber(Params[QLatin1String(d.Name)], d.Value, d.Name);

        // The intervals chain up over exactly one period.
        const QJsonArray Intervals = J["intervals"].toArray();
        ASSERT_FALSE(Intervals.isEmpty());
        EXPECT_EQ(Intervals.first()["t_start"].toDouble(-1), 0);
        for (qsizetype k = 1; k < Intervals.size(); ++k)
            EXPECT_EQ(Intervals[k]["t_start"].toDouble(), Intervals[k - 1]["t_end"].toDouble()) << k;
        ExpectNumber(Intervals.last()["t_end"], Period, "end of the period");

        // The same run in this process's window gives the same numbers.
        RunWindow(File(QStringLiteral("default.ini")), c.Button);
        ExpectNumber(J["vout"], Form->Sim().Params.Vout, "vout");
        ExpectNumber(J["vout_estimate"], View == QStringLiteral("steady") ? Form->LastView().VoutEstimate
                                                                           : NaNValue(),
                     "vout_estimate");
        ExpectNumber(J["von_max"], Form->Sim().Shown.VOnMax, "von_max");
        ExpectNumber(J["ion_max"], Form->Sim().Shown.IOnMax, "ion_max");
        ExpectNumber(J["ioff_max"], Form->Sim().Shown.IOffMax, "ioff_max");
        ExpectNumber(J["q_out"], Form->Sim().Shown.QOut, "q_out");
        ExpectNumber(J["q_res"], Form->Sim().Shown.QRes, "q_res");
        ExpectNumber(J["iout"], Form->Sim().Shown.QOut / Period, "iout");
        if (View == QStringLiteral("startup")) {
            EXPECT_TRUE(J["steady"].isNull());
        } else {
            // How the steady state was found, as the window found it.
            const QJsonObject Steady = J["steady"].toObject();
            const TSteadyFigures& Figures = Form->LastResult().SteadyFigures;
            EXPECT_EQ(Steady["method"].toString(),
                      Figures.Exact ? QStringLiteral("exact") : QStringLiteral("periods"));
            ExpectNumber(Steady["residual"], Figures.Residual, "residual");
            ExpectNumber(Steady["charge_error"], Figures.ChargeError, "charge_error");
            ExpectNumber(Steady["contraction"], Figures.Contraction, "contraction");
            EXPECT_EQ(Steady["periods"].toDouble(), static_cast<double>(Figures.Periods));
            EXPECT_EQ(Steady["notice"].toString(), Form->LastView().SteadyNotice);
        }
        if (View == QStringLiteral("steady")) {
            // The file's R2 of 100 mΩ damps too little for the search's
            // periods; the exact orbit carries the current asked for.
            EXPECT_EQ(J["steady"]["method"].toString(), QStringLiteral("exact"));
            EXPECT_NEAR(J["iout"].toDouble(), 1.0, 1e-12);
            EXPECT_LE(J["steady"]["residual"].toDouble(1), 1e-12);
        }
        ASSERT_EQ(Intervals.size(), static_cast<qsizetype>(Form->Sim().Shown.Intervals.size()));
        for (std::size_t k = 0; k < Form->Sim().Shown.Intervals.size(); ++k) {
            SCOPED_TRACE(k);
            const Interval& Own = *Form->Sim().Shown.Intervals[k];
            const QJsonObject Printed = Intervals[static_cast<qsizetype>(k)].toObject();
            EXPECT_EQ(Printed["state"].toString(), QString::fromStdString(Form->Sim().StateName(Own.State)));
            ExpectNumber(Printed["t_start"], Own.TStart, "t_start");
            ExpectNumber(Printed["t_end"], Own.TEnd, "t_end");
            ExpectNumber(Printed["vcres0"], Own.Vcres0, "vcres0");
            ExpectNumber(Printed["vq2_0"], Own.Vq2_0, "vq2_0");
            ExpectNumber(Printed["ih0"], Own.Ih0, "ih0");
            ExpectNumber(Printed["i2_0"], Own.I2_0, "i2_0");
            EXPECT_EQ(Printed["rect_positive"].toBool(!Own.RectPositive), Own.RectPositive);
        }

        // The table is the window's, byte for byte, in the user's number text.
        const QByteArray Table = [&] {
            QFile f(File(View + QStringLiteral(".table")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        EXPECT_EQ(Table, WindowTable(Resolution));
        const QList<QByteArray> Rows = Table.split('\n');
        ASSERT_EQ(Rows.size(), Resolution + 3) << "heading, Resolution + 1 rows, final line end";
        EXPECT_EQ(Rows[1].left(Rows[1].indexOf('\t')), QByteArray("0"));
        EXPECT_EQ(QString::fromUtf8(Rows[Resolution + 1].left(Rows[Resolution + 1].indexOf('\t'))),
                  FloatToText(c.AxisEnd));

        if (View == QStringLiteral("startup")) {
            // From rest, with Cres at half the input voltage.
            EXPECT_EQ(Intervals.first()["vcres0"].toDouble(), 190);
            EXPECT_EQ(Intervals.first()["ih0"].toDouble(-1), 0);
            EXPECT_EQ(Intervals.first()["i2_0"].toDouble(-1), 0);
        }
        if (View == QStringLiteral("steady")) {
            // What the secondary field shows, the estimate over ü, at full
            // precision (the field itself has four digits).
            const double Estimate = J["vout_estimate"].toDouble();
            EXPECT_GT(Estimate, 0);
            EXPECT_NEAR(J["vout_secondary"].toDouble(), Estimate / 10, NumberTolerance * Estimate);
        }
        if (View == QStringLiteral("losses")) {
            // 20 points from 0 to I'out = 1 A; the last is the last run.
            const QJsonArray Sweep = J["sweep"].toArray();
            ASSERT_EQ(Sweep.size(), 20);
            for (qsizetype k = 0; k < Sweep.size(); ++k) {
                SCOPED_TRACE(k);
                const auto i = static_cast<std::size_t>(k);
                ExpectNumber(Sweep[k]["i"], Form->SweepLine(TSweepLine::Vout)->Points[i].X, "i");
                EXPECT_NEAR(Sweep[k]["i"].toDouble(), k / 19.0, 1e-15);
                ExpectNumber(Sweep[k]["vout"], Form->SweepLine(TSweepLine::Vout)->Points[i].Y, "vout");
                ExpectNumber(Sweep[k]["von_max"], Form->SweepLine(TSweepLine::VSwitchOn)->Points[i].Y, "von_max");
                ExpectNumber(Sweep[k]["ion_max"], Form->SweepLine(TSweepLine::ISwitchOn)->Points[i].Y, "ion_max");
                ExpectNumber(Sweep[k]["ioff_max"], Form->SweepLine(TSweepLine::ISwitchOff)->Points[i].Y, "ioff_max");
            }
            EXPECT_EQ(Sweep.last()["ion_max"], J["ion_max"]);
        } else {
            EXPECT_FALSE(J.contains(QStringLiteral("sweep")));
        }
    }
}

TEST_F(BatchRunTest, OutputsOfARun)
{
    TParameterSet Set;
    Set.CalcI = false;  // V'out = 180 V given: the example operating point
    Set.ExportPath = QStringLiteral("out");
    Set.AutoDel = true;
    Set.Save(File(QStringLiteral("given.ini")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("out")));
    {
        QFile Old(File(QStringLiteral("out/analysis_400#V_1#A_18#V_90kHz.table")));  // an earlier export
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    }

    const TRun Run = Batch({"--batch", "given.ini", "--export-configured", "--log", "run.log",
                            "--png", "plot.png", "--size", "320x200", "--steps", "7", "--save",
                            "saved.ini"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    ASSERT_FALSE(Run.Json.isEmpty());
    EXPECT_EQ(Run.Json["vout"].toDouble(), 180);
    EXPECT_TRUE(Run.Json["vout_estimate"].isNull());
    EXPECT_EQ(Run.Json["vout_secondary"].toDouble(), 18);

    // The Export button's work, with the file's Export settings.
    EXPECT_EQ(QDir(File(QStringLiteral("out"))).entryList(QDir::Files),
              QStringList{QStringLiteral("analysis_380#V_10#A_18#V_164kHz.table")});

    // The log of this run only: one exact solve at the given voltage.
    QFile Log(File(QStringLiteral("run.log")));
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    const QList<QByteArray> Lines = Log.readAll().split('\n');
    ASSERT_GT(Lines.size(), 2);
    EXPECT_EQ(Lines.first(), QByteArray("exact periodic solve"));
    EXPECT_TRUE(Lines[1].startsWith(" period   Vin=380   Vout=180")) << Lines[1].toStdString();

    const QImage Picture(File(QStringLiteral("plot.png")));
    EXPECT_EQ(Picture.size(), QSize(320, 200));
    EXPECT_TRUE(HasDrawing(Picture)) << "a blank picture";

    // Saved as "save as..." would, after the run: the file's set with the
    // steps of the command line.
    TParameterSet Expected = Set;
    Expected.Steps = QStringLiteral("7");
    EXPECT_EQ(TParameterSet::Load(File(QStringLiteral("saved.ini"))), Expected);
}

TEST_F(BatchRunTest, APictureHasTheDefaultSize)
{
    const TRun Run = Batch({"--batch", "default.ini", "--png", "plot.png"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    const QImage Picture(File(QStringLiteral("plot.png")));
    EXPECT_EQ(Picture.size(), QSize(1200, 700));
    EXPECT_TRUE(HasDrawing(Picture)) << "a blank picture";
    // The legend's gray frame in the top right quarter, as in the window.
    int FramePixels = 0;
    for (int y = 0; y < Picture.height() / 2; ++y)
        for (int x = Picture.width() / 2; x < Picture.width(); ++x)
            if ((Picture.pixel(x, y) & 0xFFFFFF) == 0x808080)
                ++FramePixels;
    EXPECT_GT(FramePixels, 100) << "no legend";
}

// The result carries the window's operating point, number for number, and
// names why the sweep has none.
TEST_F(BatchRunTest, OperatingPointIsTheWindowsOwn)
{
    const TRun Steady = Batch({"--batch", "default.ini", "--view", "steady"});
    ASSERT_EQ(Steady.ExitCode, 0) << Steady.Err.toStdString();
    const QJsonObject Point = Steady.Json["operating_point"].toObject();
    ASSERT_FALSE(Point.isEmpty());
    RunWindow(File(QStringLiteral("default.ini")), TWindowOption::SteadyView);
    const TOperatingPoint& Shown = Form->LastResult().OperatingPoint;
    ASSERT_TRUE(Shown.Valid);
    ExpectNumber(Point["frequency"], Shown.Frequency, "frequency");
    ExpectNumber(Point["iout_primary"], Shown.IoutPrimary, "iout_primary");
    ExpectNumber(Point["vout_secondary"], Shown.VoutSecondary, "vout_secondary");
    ExpectNumber(Point["i1_rms"], Shown.I1Rms, "i1_rms");
    ExpectNumber(Point["isec_peak"], Shown.ISecPeak, "isec_peak");
    ExpectNumber(Point["diode_negative_rms"], Shown.DiodeRms[1], "diode_negative_rms");
    for (const char* Switch : {"Q1", "Q2"}) {
        const QJsonObject Figures = Point[QLatin1String(Switch)].toObject();
        const TSwitchFigures& Own = Switch[1] == '1' ? Shown.Q1 : Shown.Q2;
        ExpectNumber(Figures["v_turn_on"], Own.VoltageAtTurnOn, Switch);
        ExpectNumber(Figures["i_turn_off"], Own.CurrentAtTurnOff, Switch);
        EXPECT_EQ(Figures["zvs"].toBool(!Own.ZeroVoltageTurnOn), Own.ZeroVoltageTurnOn);
        // Without a swing to the rail there is no margin: null, not a number.
        EXPECT_EQ(Figures["zvs_margin"].isNull(), IsNaNValue(Own.ZvsMargin)) << Switch;
    }

    const TRun Losses = Batch({"--batch", "default.ini", "--view", "losses", "--steps", "2"});
    ASSERT_EQ(Losses.ExitCode, 0) << Losses.Err.toStdString();
    EXPECT_TRUE(Losses.Json["operating_point"].isNull());
    EXPECT_FALSE(Losses.Json["operating_point_reason"].toString().isEmpty());
}

TEST_F(BatchRunTest, TimingOfTheRecomputeIsReported)
{
    // Wall times: only their form is checked, two numbers, finite, not negative.
    for (const char* View : {"startup", "steady", "losses"}) {
        SCOPED_TRACE(View);
        const TRun Run =
            Batch({"--batch", "default.ini", "--view", QString::fromLatin1(View), "--steps", "3"});
        ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
        ASSERT_TRUE(Run.Json["timing"].isObject()) << Run.Out.toStdString();
        const QJsonObject Timing = Run.Json["timing"].toObject();
        EXPECT_EQ(Timing.keys(), (QStringList{"draw_ms", "simulate_ms"}));
        for (const char* Name : {"simulate_ms", "draw_ms"}) {
            const QJsonValue Value = Timing[QLatin1String(Name)];
            ASSERT_TRUE(Value.isDouble()) << Name;
            EXPECT_TRUE(std::isfinite(Value.toDouble())) << Name;
            EXPECT_GE(Value.toDouble(), 0) << Name;
        }
    }

    // What the window measures: a view that runs the engine and draws has
    // taken time for both; a sweep without points has done neither.
    Form->Option(TWindowOption::SteadyView)->setChecked(true);
    Form->Recompute(nullptr);
    EXPECT_GT(Form->LastView().Simulation.Milliseconds(), 0);
    EXPECT_GT(Form->DrawingTime().Milliseconds(), 0);
    Form->Field(TInputField::Steps)->setText(QStringLiteral("0"));
    Form->Option(TWindowOption::LossSweepView)->setChecked(true);
    Form->Recompute(nullptr);
    EXPECT_EQ(Form->LastView().Simulation.Milliseconds(), 0);
    EXPECT_EQ(Form->DrawingTime().Milliseconds(), 0);
}

TEST_F(BatchRunTest, InputsThatDoNotParseAreListedByTheirKeys)
{
    struct Case {
        const char* Name;
        std::function<void(TParameterSet&)> Change;
        QJsonArray Listed;
    };
    const Case Cases[] = {
        {"primary-referred fields shown",
         [](TParameterSet& p) {
             p.Vin = QStringLiteral("abc");
             p.Ls1Ls2 = false;
             p.Ls2 = QStringLiteral("5uH");
             p.Steps = QStringLiteral("x");
         },
         QJsonArray{"Vin", "Ls2", "Steps"}},
        {"secondary-side fields shown",
         [](TParameterSet& p) {
             p.ShowTransformed = false;
             p.R2 = QStringLiteral("1A");
         },
         QJsonArray{"R2"}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TParameterSet Set;
        c.Change(Set);
        Set.Save(File(QStringLiteral("bad.ini")));
        const TRun Run = Batch({"--batch", "bad.ini"});
        // Nothing ran: the result names the inputs and the run failed.
        EXPECT_EQ(Run.ExitCode, 1) << Run.Err.toStdString();
        EXPECT_EQ(Run.Json["input_errors"].toArray(), c.Listed);
    }
}

// A current that no steady state delivers once came out as a negative
// output voltage; the report carries the window's error instead.
TEST_F(BatchRunTest, AnImpossibleLoadIsReportedAsAnError)
{
    TParameterSet Set;
    // Far beyond what the tank carries even into a short circuit (the exact
    // steady state still delivers 200 A here, at 105 V).
    Set.Iout = QStringLiteral("1000");
    Set.Save(File(QStringLiteral("overload.ini")));
    const TRun Run = Batch({"--batch", "overload.ini", "--view", "steady"});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    // The reason names the most the tank delivers at this timing.
    const QString Error = Run.Json["error"].toString();
    EXPECT_TRUE(Error.startsWith(QStringLiteral("no steady state delivers 1000 A at this timing: the most it "
                                                "delivers is I'out = ")))
        << Error.toStdString();
    EXPECT_TRUE(Run.Json["vout_estimate"].isNull());
}

TEST_F(BatchRunTest, ExitCodes)
{
    TParameterSet Failing;  // an engine error: the run still has results
    Failing.CalcI = false;
    Failing.Vout = QStringLiteral("0");
    // 1 fF: the shorted output rings some 20,000 times a period, beyond the
    // most intervals a run may hold.
    Failing.Cres = QStringLiteral("1f");
    Failing.Save(File(QStringLiteral("failing.ini")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("folder.ini")));

    struct Case {
        const char* Name;
        QStringList Arguments;
        int ExitCode;
        bool Json;  // one JSON object on stdout
    };
    const Case Cases[] = {
        {"results", {"--batch", "default.ini"}, 0, true},
        {"simulation error", {"--batch", "failing.ini"}, 0, true},
        {"an output that cannot be written",
         {"--batch", "default.ini", "--export", "missing/t.table"}, 1, true},
        {"missing FILE.ini", {"--batch", "nothere.ini"}, 2, false},
        {"a folder as FILE.ini", {"--batch", "folder.ini"}, 2, false},
        {"unknown option", {"--batch", "default.ini", "--frobnicate"}, 2, false},
        {"bad number", {"--batch", "default.ini", "--steps", "many"}, 2, false},
        {"missing value", {"--batch", "default.ini", "--size"}, 2, false},
        {"unknown --set key", {"--batch", "default.ini", "--set", "Lk=3u"}, 2, false},
        {"target out of reach", {"--batch", "default.ini", "--solve-ton", "500"}, 1, true},
        {"Ton solve with Cres following Ton",
         {"--batch", "default.ini", "--set", "CresAuto=1", "--solve-ton", "18"}, 1, false},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TRun Run = Batch(c.Arguments);
        EXPECT_EQ(Run.ExitCode, c.ExitCode) << Run.Err.toStdString();
        EXPECT_EQ(!Run.Json.isEmpty(), c.Json) << Run.Out.toStdString();
        if (!c.Json) {
            EXPECT_TRUE(Run.Out.isEmpty());
        }
        if (c.ExitCode != 0) {
            EXPECT_FALSE(Run.Err.isEmpty());
        }
    }

    const TRun Failed = Batch({"--batch", "failing.ini"});
    // The tank rings too often in a period: more intervals than a run may
    // hold, or than the bound on such periods lets a steady state compute.
    const QString Why = Failed.Json["error"].toString();
    EXPECT_TRUE(Why.endsWith(QStringLiteral("Too many states!")) ||
                Why.startsWith(QStringLiteral("no steady state found within the bound on long periods")))
        << Why.toStdString();
    const TRun Unwritten = Batch({"--batch", "default.ini", "--export", "missing/t.table"});
    EXPECT_TRUE(Unwritten.Err.contains(File(QStringLiteral("missing/t.table")).toUtf8()))
        << Unwritten.Err.toStdString();
    const TRun Usage = Batch({"--batch", "default.ini", "--frobnicate"});
    EXPECT_TRUE(Usage.Err.contains("usage: srccalc --batch FILE.ini")) << Usage.Err.toStdString();
    const TRun UnknownKey = Batch({"--batch", "default.ini", "--set", "Lk=3u"});
    EXPECT_TRUE(UnknownKey.Err.contains("unknown key \"Lk\"")) << UnknownKey.Err.toStdString();
}

// --help needs no display and no FILE: usage on stdout, nothing on stderr.
TEST_F(BatchRunTest, HelpPrintsTheUsageWithoutADisplay)
{
    for (const QStringList& Arguments : {QStringList{"--help"}, QStringList{"--batch", "default.ini", "-h"}}) {
        SCOPED_TRACE(Arguments.join(' ').toStdString());
        const TRun Run = Batch(Arguments);
        EXPECT_EQ(Run.ExitCode, 0);
        EXPECT_TRUE(Run.Out.startsWith("usage: srccalc --batch FILE.ini")) << Run.Out.toStdString();
        EXPECT_TRUE(Run.Out.contains("--set KEY=VALUE"));
        EXPECT_TRUE(Run.Err.isEmpty()) << Run.Err.toStdString();
    }
}

// A run that only writes numbers starts no GUI application, so Qt looks for
// no platform plugin (its plugin log names the "platforms" folder only when
// it does); a picture still gets the offscreen platform.
TEST_F(BatchRunTest, NumbersAloneLoadNoPlatformPlugin)
{
    const QStringList PluginLog{QStringLiteral("QT_DEBUG_PLUGINS=1")};
    const TRun Numbers = Batch({"--batch", "default.ini", "--view", "steady"}, PluginLog);
    EXPECT_EQ(Numbers.ExitCode, 0) << Numbers.Err.toStdString();
    EXPECT_TRUE(Numbers.Json.contains(QStringLiteral("steady")));
    EXPECT_FALSE(Numbers.Err.contains("platforms")) << Numbers.Err.toStdString();

    const TRun Picture = Batch({"--batch", "default.ini", "--view", "steady", "--png", "p.png"}, PluginLog);
    EXPECT_EQ(Picture.ExitCode, 0) << Picture.Err.toStdString();
    EXPECT_TRUE(Picture.Err.contains("platforms"));
}

// The program maps Qt Gui and Widgets only where an output needs the window:
// the dynamic loader's log names every library a process loads (the window
// program's as well, which replaces the process). Before the split every
// run loaded them, --help included.
TEST_F(BatchRunTest, NumbersAloneMapNoGuiLibrary)
{
    const struct {
        QStringList Arguments;
        bool Window;
    } Cases[] = {
        {{"--help"}, false},
        {{"--batch", "default.ini", "--view", "steady"}, false},
        {{"--batch", "default.ini", "--view", "gain", "--points", "3", "--threads", "1", "--table", "g.csv"},
         false},
        {{"--batch", "default.ini", "--view", "startup", "--log", "run.log"}, false},
        {{"--batch", "default.ini", "--view", "steady", "--png", "p.png"}, true},
        {{"--batch", "default.ini", "--view", "steady", "--export", "e.txt"}, true},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TRun Run = Batch(c.Arguments, {QStringLiteral("LD_DEBUG=libs")});
        EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
        EXPECT_TRUE(Run.Err.contains("libQt6Core.so")) << "the loader's log is missing";
        EXPECT_EQ(Run.Err.contains("libQt6Gui.so"), c.Window);
        EXPECT_EQ(Run.Err.contains("libQt6Widgets.so"), c.Window);
    }
}

// Where the window program cannot be started the run says which file and
// why, and ends with an error instead of a crash: a copy of srccalc alone in
// a folder has no window program beside it.
TEST_F(BatchRunTest, AMissingWindowProgramIsNamed)
{
    const QString Lone = File(QStringLiteral("srccalc"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SRCCALC_BINARY), Lone));
    for (const QStringList& Arguments :
         {QStringList{"--batch", "default.ini", "--png", "p.png"}, QStringList{}, QStringList{"default.ini"}}) {
        SCOPED_TRACE(Arguments.join(' ').toStdString());
        const TRun Run = Batch(Arguments, {}, Lone);
        EXPECT_EQ(Run.ExitCode, 1);
        EXPECT_TRUE(Run.Out.isEmpty()) << Run.Out.toStdString();
        EXPECT_TRUE(Run.Err.startsWith("srccalc: cannot load the window: ")) << Run.Err.toStdString();
        EXPECT_TRUE(Run.Err.contains("/srccalc-window: ")) << Run.Err.toStdString();
    }
    // The numbers need no window program.
    const TRun Numbers = Batch({"--batch", "default.ini"}, {}, Lone);
    EXPECT_EQ(Numbers.ExitCode, 0) << Numbers.Err.toStdString();
    EXPECT_TRUE(Numbers.Json.contains(QStringLiteral("operating_point")));
}

// The overrides replace the file's values after it is read, later ones win,
// and the file itself is left as it was.
TEST_F(BatchRunTest, SettingsOverrideTheFile)
{
    const QString Path = File(QStringLiteral("default.ini"));
    const QByteArray Before = [&] {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const TRun Run = Batch({"--batch", "default.ini", "--set", "Vin=300", "--set", "Clocking/Ton=2u",
                            "--set", "vin=320", "--set", "CalcI=0", "--set", "Elements/Vout=150",
                            "--save", "saved.ini"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    const QJsonObject Params = Run.Json["params"].toObject();
    EXPECT_EQ(Params["Vin"].toDouble(), 320);
    EXPECT_NEAR(Params["Ton"].toDouble(), 2e-6, 1e-21);
    // The voltage is given (CalcI=0), not searched.
    EXPECT_TRUE(Run.Json["vout_estimate"].isNull());
    EXPECT_EQ(Run.Json["vout_secondary"].toDouble(), 15);

    QFile After(Path);
    ASSERT_TRUE(After.open(QIODevice::ReadOnly));
    EXPECT_EQ(After.readAll(), Before);
    const TParameterSet Saved = TParameterSet::Load(File(QStringLiteral("saved.ini")));
    EXPECT_EQ(Saved.Vin, QStringLiteral("320"));
    EXPECT_EQ(Saved.Ton, QStringLiteral("2u"));
    EXPECT_FALSE(Saved.CalcI);
}

// --view gain: the curves in the JSON and the CSV table hold the same
// numbers; the solve reports its operating point.
// Secondary-side loads are secondary amperes: the same curves as their
// primary-referred currents, and the JSON says which side its loads are on.
TEST_F(BatchRunTest, GainViewLoadsOnTheSecondarySide)
{
    const TRun Primary = Batch({"--batch", "default.ini", "--view", "gain", "--fmin", "120k", "--fmax", "200k",
                                "--points", "2", "--loads", "0.5"});
    ASSERT_EQ(Primary.ExitCode, 0) << Primary.Err.toStdString();
    const double Ratio = Primary.Json["params"].toObject()["Ratio"].toDouble();
    ASSERT_GT(Ratio, 0);
    const TRun Secondary =
        Batch({"--batch", "default.ini", "--view", "gain", "--fmin", "120k", "--fmax", "200k", "--points", "2",
               "--loads", QString::number(0.5 * Ratio, 'g', 17), "--loads-side", "secondary"});
    ASSERT_EQ(Secondary.ExitCode, 0) << Secondary.Err.toStdString();
    const QJsonObject P = Primary.Json["gain"].toObject(), S = Secondary.Json["gain"].toObject();
    EXPECT_EQ(P["loads_side"].toString(), QStringLiteral("primary"));
    EXPECT_EQ(S["loads_side"].toString(), QStringLiteral("secondary"));
    EXPECT_NEAR(S["loads"].toArray()[0].toDouble(), 0.5 * Ratio, 1e-12);
    for (qsizetype k = 0; k < 2; ++k)
        EXPECT_NEAR(S["exact"].toArray()[0].toArray()[k].toDouble(), P["exact"].toArray()[0].toArray()[k].toDouble(),
                    1e-9);
}

TEST_F(BatchRunTest, GainViewTableAndTonSolve)
{
    const TRun Run = Batch({"--batch", "default.ini", "--view", "gain", "--fmin", "100k", "--fmax",
                            "300k", "--points", "5", "--linear", "--loads", "0.5,1", "--table",
                            "gain.csv", "--solve-ton", "18.5"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    EXPECT_EQ(Run.Json["view"].toString(), QStringLiteral("gain"));
    const QJsonObject Gain = Run.Json["gain"].toObject();
    const QJsonArray Frequencies = Gain["frequencies"].toArray();
    ASSERT_EQ(Frequencies.size(), 5);
    for (qsizetype k = 0; k < 5; ++k)
        EXPECT_NEAR(Frequencies[k].toDouble(), 100e3 + 50e3 * static_cast<double>(k), 1e-9);
    EXPECT_EQ(Gain["loads"].toArray(), (QJsonArray{0.5, 1}));
    // Default tank: Ls1 = Ls2 = 5 µH, Cres = 100 nF.
    EXPECT_NEAR(Gain["series_resonance"].toDouble(), 1 / (2 * M_PI * std::sqrt(10e-6 * 100e-9)), 1e-6);
    for (const char* Member : {"exact", "fha", "zvs", "v_turn_on", "reasons"}) {
        SCOPED_TRACE(Member);
        const QJsonArray Rows = Gain[QLatin1String(Member)].toArray();
        ASSERT_EQ(Rows.size(), 2);
        for (const QJsonValue& Row : Rows)
            EXPECT_EQ(Row.toArray().size(), 5);
    }

    QFile Table(File(QStringLiteral("gain.csv")));
    ASSERT_TRUE(Table.open(QIODevice::ReadOnly));
    const QList<QByteArray> Lines = Table.readAll().split('\n');
    ASSERT_EQ(Lines.size(), 7) << "header, 5 rows, final line end";
    EXPECT_TRUE(Lines[0].startsWith("f [Hz],V'out exact at I'out=0.5 A [V],V'out FHA at I'out=0.5 A [V],"
                                    "ZVS at I'out=0.5 A [1/0],"))
        << Lines[0].toStdString();
    for (qsizetype k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const QList<QByteArray> Cells = Lines[k + 1].split(',');
        ASSERT_EQ(Cells.size(), 7);
        EXPECT_EQ(Cells[0].toDouble(), Frequencies[k].toDouble());
        for (qsizetype l = 0; l < 2; ++l) {
            const double Exact = Gain["exact"].toArray()[l].toArray()[k].toDouble(-1);
            EXPECT_EQ(Cells[1 + 3 * l].toDouble(), Exact);
            EXPECT_EQ(Cells[2 + 3 * l].toDouble(), Gain["fha"].toArray()[l].toArray()[k].toDouble());
            EXPECT_EQ(Cells[3 + 3 * l], Gain["zvs"].toArray()[l].toArray()[k].toBool() ? "1" : "0");
        }
    }

    const QJsonObject Solve = Run.Json["solve_ton"].toObject();
    EXPECT_EQ(Solve["target"].toDouble(), 18.5);
    EXPECT_NEAR(Solve["vout_secondary"].toDouble(), 18.5, 1e-6);
    const double Ton = Solve["ton"].toDouble();
    EXPECT_NEAR(Solve["frequency"].toDouble(), 1 / (2 * (Ton + 50e-9)), 1e-6);
    const QJsonObject Point = Solve["operating_point"].toObject();
    EXPECT_NEAR(Point["vout_secondary"].toDouble(), 18.5, 1e-6);
    EXPECT_NEAR(Point["iout_primary"].toDouble(), 1, 1e-9);
    // The recompute shown is the file's own, at its Ton, after the design.
    EXPECT_NEAR(Run.Json["params"]["Ton"].toDouble(), 3e-6, 1e-21);
}

// --view zvs: the map in the JSON and the CSV table hold the same numbers,
// the turn-on voltage is 0 exactly where the flag says ZVS, and the
// default loads are the map's ten.
TEST_F(BatchRunTest, ZvsMapJsonAndTable)
{
    const TRun Run = Batch({"--batch", "default.ini", "--view", "zvs", "--fmin", "60k", "--fmax",
                            "260k", "--points", "4", "--linear", "--table", "zvs.csv", "--threads",
                            "1", "--set", "Iout=1", "--png", "zvs.png", "--size", "400x300"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    // The picture is the map's: its green ZVS cells, which no waveform plot has.
    const QImage Picture(File(QStringLiteral("zvs.png")));
    ASSERT_EQ(Picture.size(), QSize(400, 300));
    int Green = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            Green += Picture.pixel(x, y) == qRgb(0x00, 0xB0, 0x40) ? 1 : 0;
    EXPECT_GT(Green, 400 * 300 / 20);
    EXPECT_EQ(Run.Json["view"].toString(), QStringLiteral("zvs"));
    const QJsonObject Map = Run.Json["zvs_map"].toObject();
    const QJsonArray Frequencies = Map["frequencies"].toArray();
    const QJsonArray Loads = Map["loads"].toArray();
    ASSERT_EQ(Frequencies.size(), 4);
    ASSERT_EQ(Loads.size(), 10);
    for (qsizetype l = 0; l < 10; ++l)
        EXPECT_NEAR(Loads[l].toDouble(), 0.1 * static_cast<double>(l + 1), 1e-15);
    const auto Cell = [&Map](const char* Name, qsizetype l, qsizetype k) -> QJsonValue {
        return Map[QLatin1String(Name)].toArray()[l].toArray()[k];
    };

    QFile Table(File(QStringLiteral("zvs.csv")));
    ASSERT_TRUE(Table.open(QIODevice::ReadOnly));
    const QList<QByteArray> Lines = Table.readAll().split('\n');
    ASSERT_EQ(Lines.size(), 2 + 10 * 4) << "header, a row per point, final line end";
    EXPECT_EQ(Lines[0], "I'out [A],f [Hz],V turn-on max [V],ZVS time margin [s],ZVS [1/0],V'out [V],reason");
    int Zvs = 0;
    for (qsizetype l = 0; l < 10; ++l)
        for (qsizetype k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "load " << l << ", frequency " << k);
            const QList<QByteArray> Cells = Lines[1 + 4 * l + k].split(',');
            ASSERT_EQ(Cells.size(), 7);
            EXPECT_EQ(Cells[0].toDouble(), Loads[l].toDouble());
            EXPECT_EQ(Cells[1].toDouble(), Frequencies[k].toDouble());
            ASSERT_TRUE(Cell("zvs", l, k).isBool()) << "every point has a steady state";
            const bool PointZvs = Cell("zvs", l, k).toBool();
            Zvs += PointZvs ? 1 : 0;
            EXPECT_EQ(Cells[2].toDouble(), Cell("v_turn_on", l, k).toDouble());
            EXPECT_EQ(PointZvs, Cell("v_turn_on", l, k).toDouble() == 0);
            if (PointZvs)
                EXPECT_EQ(Cells[3].toDouble(), Cell("time_margin", l, k).toDouble());
            else
                EXPECT_EQ(Cells[3], "");
            EXPECT_EQ(Cells[4], PointZvs ? "1" : "0");
            EXPECT_EQ(Cells[5].toDouble(), Cell("vout_secondary", l, k).toDouble());
            EXPECT_EQ(Cells[6], "");
            EXPECT_EQ(Cell("reasons", l, k).toString(), QString());
        }
    EXPECT_GT(Zvs, 0);
    EXPECT_LT(Zvs, 40);

    // A point without a steady state: null flag, empty numbers, the reason
    // quoted in the table.
    const TRun Overload = Batch({"--batch", "default.ini", "--view", "zvs", "--fmin", "100k",
                                 "--fmax", "200k", "--points", "2", "--loads", "1000", "--table",
                                 "over.csv"});
    ASSERT_EQ(Overload.ExitCode, 0) << Overload.Err.toStdString();
    const QJsonObject Over = Overload.Json["zvs_map"].toObject();
    EXPECT_TRUE(Over["zvs"].toArray()[0].toArray()[0].isNull());
    EXPECT_TRUE(Over["v_turn_on"].toArray()[0].toArray()[0].isNull());
    const QString Reason = Over["reasons"].toArray()[0].toArray()[0].toString();
    EXPECT_FALSE(Reason.isEmpty());
    QFile OverTable(File(QStringLiteral("over.csv")));
    ASSERT_TRUE(OverTable.open(QIODevice::ReadOnly));
    const QList<QByteArray> OverLines = OverTable.readAll().split('\n');
    ASSERT_GE(OverLines.size(), 2);
    EXPECT_TRUE(OverLines[1].startsWith("1000,100000,,,,,\"")) << OverLines[1].toStdString();
}

}  // namespace

namespace {

// The numbers of the design options read the same in every locale: "." is
// the decimal point, the user's own separator is refused.
TEST(BatchOptions, OptionNumbersTakeAPointWhateverTheLocale)
{
    const TBatchOptions o = TBatchOptions::Parse(
        {"--batch", "p.ini", "--fmin", "80.5k", "--fmax", "1.2M", "--loads", "0.25, 1.5,2",
         "--solve-ton", "18.25"},
        QDir(QStringLiteral("/")));
    EXPECT_EQ(o.FMin, 80.5e3L);
    EXPECT_EQ(o.FMax, 1.2e6L);
    ASSERT_EQ(o.Loads.size(), 3u);
    EXPECT_EQ(o.Loads[0], 0.25L);
    EXPECT_EQ(o.Loads[1], 1.5L);
    EXPECT_EQ(o.Loads[2], 2);
    EXPECT_EQ(o.SolveTonTarget, 18.25L);
    EXPECT_FALSE(o.Threads.has_value()) << "all cores unless asked";
    EXPECT_EQ(TBatchOptions::Parse({"--batch", "p.ini", "--threads", "3"}, QDir(QStringLiteral("/"))).Threads, 3);
    if (DecimalSeparator() != QLatin1Char('.')) {
        EXPECT_THROW(TBatchOptions::Parse({"--batch", "p.ini", "--solve-ton", "18,25"},
                                          QDir(QStringLiteral("/"))),
                     TUsageError);
    }
}

}  // namespace

namespace {

// The batch result without its timing members, which differ from run to run.
QByteArray WithoutTiming(const QByteArray& Json)
{
    QByteArray Kept;
    for (const QByteArray& Line : Json.split('\n'))
        if (!Line.contains("\"simulate_ms\"") && !Line.contains("\"draw_ms\"") &&
            !Line.contains("\"design_ms\""))
            Kept += Line + '\n';
    return Kept;
}

}  // namespace

// A run that asks only for numbers runs on the calculator model and builds
// no widget; its result is byte for byte the window's for the same file and
// view, whatever ran before it in the process.
TEST_F(BatchRunTest, TheModelAloneGivesTheWindowsResult)
{
    struct Set {
        const char* Name;
        std::function<void(TParameterSet&)> Change;
    };
    const Set Sets[] = {
        {"defaults", [](TParameterSet&) {}},
        {"voltage given, forward drop", [](TParameterSet& p) {
             p.CalcI = false;
             p.Vout = QStringLiteral("150");
             p.Vf = QStringLiteral("0.7");
         }},
        {"Cres from the timing, Ls2 apart", [](TParameterSet& p) {
             p.CresAuto = true;
             p.Resonance = 70;
             p.Ls1Ls2 = false;
             p.Ls2 = QStringLiteral("3u");
         }},
        {"unreadable inputs", [](TParameterSet& p) {
             p.Lh = QStringLiteral("abc");
             p.Steps = QStringLiteral("x");
         }},
        {"a load no steady state delivers", [](TParameterSet& p) { p.Iout = QStringLiteral("1000"); }},
    };
    const TBatchView Views[] = {TBatchView::Startup, TBatchView::Steady, TBatchView::Losses};
    for (const Set& s : Sets) {
        TParameterSet Parameters;
        s.Change(Parameters);
        const QString Path = File(QStringLiteral("model.ini"));
        Parameters.Save(Path);
        for (const TBatchView View : Views) {
            SCOPED_TRACE(std::string(s.Name) + ", " + TBatchOptions::ViewName(View).toStdString());
            TBatchOptions Options;
            Options.File = Path;
            Options.View = View;
            Options.Steps = 5;
            const TParameterSet Loaded = TBatchRun::LoadSet(Options);
            ASSERT_FALSE(TBatchRun::NeedsWindow(Options, Loaded));

            Form.reset();  // the window of the fixture, and of the last case
            const qsizetype WidgetsBefore = QApplication::allWidgets().size();
            srccalc::Simulation Sim;  // the batch's own
            const QByteArray Alone = WithoutTiming(
                TBatchRun::Result(TBatchRun::RunModel(Sim, Options, Loaded), Options));
            EXPECT_EQ(QApplication::allWidgets().size(), WidgetsBefore) << "the model built widgets";

            Form = std::make_unique<MainWindow>();
            TBatchWindowRun::Run(*Form, Options);
            const QByteArray Window = WithoutTiming(TBatchWindowRun::Result(*Form, Options));
            EXPECT_EQ(Alone, Window);

            // Again on the same simulation after the window's runs: the same bytes.
            EXPECT_EQ(WithoutTiming(TBatchRun::Result(TBatchRun::RunModel(Sim, Options, Loaded), Options)),
                      Alone);
        }
    }
}

// The outputs that come from the plot, the fields or the secondary-side
// display keep the window.
TEST_F(BatchRunTest, OutputsOfThePlotOrTheFieldsNeedTheWindow)
{
    const TParameterSet Defaults;
    TParameterSet Secondary;
    Secondary.ShowTransformed = false;
    struct Case {
        const char* Name;
        std::function<void(TBatchOptions&)> Ask;
        const TParameterSet* Set;
        bool Window;
    };
    const Case Cases[] = {
        {"numbers only", [](TBatchOptions&) {}, &Defaults, false},
        {"gain table and log", [](TBatchOptions& o) {
             o.TablePath = QStringLiteral("t.csv");
             o.LogPath = QStringLiteral("l.txt");
         }, &Defaults, false},
        {"export table", [](TBatchOptions& o) { o.ExportPath = QStringLiteral("x.txt"); }, &Defaults, true},
        {"picture", [](TBatchOptions& o) { o.PngPath = QStringLiteral("p.png"); }, &Defaults, true},
        {"parameter file", [](TBatchOptions& o) { o.SavePath = QStringLiteral("s.ini"); }, &Defaults, true},
        {"configured export", [](TBatchOptions& o) { o.ExportConfigured = true; }, &Defaults, true},
        {"secondary side shown", [](TBatchOptions&) {}, &Secondary, true},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TBatchOptions Options;
        c.Ask(Options);
        EXPECT_EQ(TBatchRun::NeedsWindow(Options, *c.Set), c.Window);
    }
}

// The budget appears only when a loss input is set, as the window has it,
// and per point of the load sweep.
TEST_F(BatchRunTest, LossesOnlyWhenAskedAndAsTheWindowHasThem)
{
    const TRun Plain = Batch({"--batch", "default.ini", "--view", "steady"});
    ASSERT_EQ(Plain.ExitCode, 0) << Plain.Err.toStdString();
    EXPECT_FALSE(Plain.Json.contains(QStringLiteral("losses")));

    TParameterSet Set;
    Set.Losses[lkRdsQ1] = QStringLiteral("300m");
    Set.Losses[lkR1] = QStringLiteral("100m");
    Set.Losses[lkFallQ1] = QStringLiteral("20n");
    Set.Save(File(QStringLiteral("losses.ini")));
    const TRun Steady = Batch({"--batch", "losses.ini", "--view", "steady"});
    ASSERT_EQ(Steady.ExitCode, 0) << Steady.Err.toStdString();
    const QJsonObject Losses = Steady.Json["losses"].toObject();
    ASSERT_FALSE(Losses.isEmpty());
    // Q2 follows Q1's Rds(on) and fall time; the core and ESR are left out.
    EXPECT_GT(Losses["conduction_q2"].toDouble(), 0);
    EXPECT_GT(Losses["turn_off_q2"].toDouble(-1), -1);
    EXPECT_TRUE(Losses["core"].isNull());
    EXPECT_TRUE(Losses["esr"].isNull());
    RunWindow(File(QStringLiteral("losses.ini")), TWindowOption::SteadyView);
    const TLossBudget& Shown = Form->LastResult().Losses;
    ASSERT_TRUE(Shown.Valid) << Shown.Reason.toStdString();
    ExpectNumber(Losses["conduction_q1"], Shown.ConductionQ1, "conduction_q1");
    ExpectNumber(Losses["turn_off_q2"], Shown.TurnOffQ2, "turn_off_q2");
    ExpectNumber(Losses["r1"], Shown.R1, "r1");
    ExpectNumber(Losses["total"], Shown.Total, "total");
    ExpectNumber(Losses["efficiency"], Shown.Efficiency, "efficiency");

    const TRun Sweep = Batch({"--batch", "losses.ini", "--view", "losses", "--steps", "3", "--png",
                              "sweep.png"});
    ASSERT_EQ(Sweep.ExitCode, 0) << Sweep.Err.toStdString();
    const QJsonArray Points = Sweep.Json["sweep"].toArray();
    ASSERT_EQ(Points.size(), 3);
    // The no-load point's period delivers next to nothing: far less
    // efficient than the full load.
    const double Full = Points[2].toObject()["losses"].toObject()["efficiency"].toDouble();
    EXPECT_GT(Full, 0.5);
    EXPECT_LT(Full, 1);
    EXPECT_LT(Points[0].toObject()["losses"].toObject()["efficiency"].toDouble(1), Full / 2);
    EXPECT_TRUE(QFileInfo(File(QStringLiteral("sweep.png"))).size() > 0);
}

// The range view's JSON and table: without a loss input neither carries a
// loss figure; with one, every regulated cell and corner has the efficiency
// and the total loss, the table the same numbers, and the efficiency is the
// output power against the output power and the loss; a cell out of reach
// carries its reach and no figure.
TEST_F(BatchRunTest, RangeViewJsonAndTableWithTheLossesWhenAsked)
{
    const QStringList Grid{"--view", "range", "--target", "18", "--vin", "370,390,2", "--range-loads",
                           "0.5,1,2", "--threads", "2"};
    const TRun Plain = Batch(QStringList{"--batch", "default.ini"} + Grid);
    ASSERT_EQ(Plain.ExitCode, 0) << Plain.Err.toStdString();
    const QJsonObject PlainRange = Plain.Json["range"].toObject();
    ASSERT_TRUE(PlainRange.contains(QStringLiteral("frequency")));
    EXPECT_FALSE(PlainRange.contains(QStringLiteral("efficiency")));
    EXPECT_FALSE(PlainRange.contains(QStringLiteral("loss_total")));

    TParameterSet Set;
    Set.Losses[lkRdsQ1] = QStringLiteral("300m");
    Set.Losses[lkR1] = QStringLiteral("100m");
    Set.Save(File(QStringLiteral("losses.ini")));
    const TRun Run = Batch(QStringList{"--batch", "losses.ini"} + Grid + QStringList{"--table", "range.csv"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    const QJsonObject Range = Run.Json["range"].toObject();
    const auto Cell = [&Range](const char* Name, qsizetype l, qsizetype v) -> QJsonValue {
        return Range[QLatin1String(Name)].toArray()[l].toArray()[v];
    };
    QFile Table(File(QStringLiteral("range.csv")));
    ASSERT_TRUE(Table.open(QIODevice::ReadOnly));
    const QList<QByteArray> Lines = Table.readAll().split('\n');
    ASSERT_EQ(Lines.size(), 2 + 2 * 2) << "header, a row per cell, final line end";
    const QList<QByteArray> Header = Lines[0].split(',');
    const qsizetype EfficiencyColumn = Header.indexOf("efficiency [%]");
    const qsizetype LossColumn = Header.indexOf("total loss [W]");
    ASSERT_GT(EfficiencyColumn, 0) << Lines[0].toStdString();
    ASSERT_EQ(LossColumn, EfficiencyColumn + 1);
    int Regulated = 0, OutOfReach = 0;
    for (qsizetype l = 0; l < 2; ++l)
        for (qsizetype v = 0; v < 2; ++v) {
            SCOPED_TRACE(testing::Message() << "load " << l << ", Vin " << v);
            const QList<QByteArray> Cells = Lines[1 + 2 * l + v].split(',');
            EXPECT_EQ(Cells[0].toDouble(), Range["vins"].toArray()[v].toDouble());
            EXPECT_EQ(Cells[1].toDouble(), Range["loads"].toArray()[l].toDouble());
            if (!Cell("reasons", l, v).toString().isEmpty()) {
                ++OutOfReach;
                EXPECT_TRUE(Cell("efficiency", l, v).isNull());
                EXPECT_LT(Cell("reach_low", l, v).toDouble(), Cell("reach_high", l, v).toDouble());
                EXPECT_EQ(Cells[EfficiencyColumn], "");
                continue;
            }
            ++Regulated;
            const double Loss = Cell("loss_total", l, v).toDouble();
            const double Efficiency = Cell("efficiency", l, v).toDouble();
            EXPECT_GT(Loss, 0);
            const double Output = Cell("vout_secondary", l, v).toDouble() * Run.Json["params"]["Ratio"].toDouble() *
                                  Range["loads"].toArray()[l].toDouble();
            EXPECT_NEAR(Efficiency, 100 * Output / (Output + Loss), 1e-9);
            EXPECT_EQ(Cells[EfficiencyColumn].toDouble(), Efficiency);
            EXPECT_EQ(Cells[LossColumn].toDouble(), Loss);
        }
    EXPECT_GT(Regulated, 0);
    EXPECT_GT(OutOfReach, 0);
    // On a 2 × 2 grid every cell is a corner.
    const auto IndexOf = [](const QJsonArray& Axis, const QJsonValue& Value) {
        for (qsizetype k = 0; k < Axis.size(); ++k)
            if (Axis[k] == Value)
                return k;
        return qsizetype(-1);
    };
    for (const QJsonValue Corner : Range["corners"].toArray()) {
        const qsizetype l = IndexOf(Range["loads"].toArray(), Corner["load"]);
        const qsizetype v = IndexOf(Range["vins"].toArray(), Corner["vin"]);
        ASSERT_TRUE(l >= 0 && v >= 0);
        EXPECT_EQ(Corner["loss_total"], Cell("loss_total", l, v));
        EXPECT_EQ(Corner["efficiency"], Cell("efficiency", l, v));
    }
}

namespace {

// The message of the usage error the arguments give, or empty.
QString UsageError(const QStringList& Arguments)
{
    try {
        TBatchOptions::Parse(Arguments, QDir(QStringLiteral("/work")));
    } catch (const TUsageError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Counts are bounded where they are read, values that a file could not hold
// whole are refused, and each output has a file of its own that is not the
// run's parameter file. Before: --steps took a million, --fmin 1e4000 was
// "range inf Hz .. is empty" (exit 1), a --set line break wrote lines of
// its own, and --export p.ini replaced the parameter file with a table.
TEST(BatchOptions, RefusesUnboundedWorkUnsafeValuesAndSharedPaths)
{
    QStringList ElevenLoads;
    for (int i = 1; i <= 11; ++i)
        ElevenLoads << QString::number(i);
    QStringList ManyLoads;
    for (int i = 0; i < 1001; ++i)
        ManyLoads << QStringLiteral("1");
    struct Case {
        const char* Name;
        QStringList Arguments;
        const char* Message;  // a part of the message
    };
    const Case Cases[] = {
        {"--fmin beyond the double range", {"--batch", "p.ini", "--view", "gain", "--fmin", "1e4000"}, "--fmin needs a number above 0 and at most"},
        {"--solve-ton beyond the double range", {"--batch", "p.ini", "--solve-ton", "2e308"}, "--solve-ton needs"},
        {"--steps above its bound", {"--batch", "p.ini", "--steps", "10001"}, "--steps needs a whole number from 1 to 10000"},
        {"--resolution above its bound", {"--batch", "p.ini", "--resolution", "1000001"}, "--resolution needs a whole number from 1 to 1000000"},
        {"--points above its bound", {"--batch", "p.ini", "--points", "100001"}, "--points needs a whole number from 2 to 100000"},
        {"more loads than the bound", {"--batch", "p.ini", "--loads", ManyLoads.join(',')}, "--loads takes at most 1000 loads"},
        {"loads times points", {"--batch", "p.ini", "--view", "gain", "--points", "100000", "--loads", ElevenLoads.join(',')},
         "asks for more than 1000000 points"},
        {"a line break in a --set value", {"--batch", "p.ini", "--set", "Vin=300\n[Elements]\nVin=1"}, "--set Elements/Vin: the value must not contain a line break"},
        {"a carriage return in a --set value", {"--batch", "p.ini", "--set", "Name=a\rb"}, "must not contain a line break"},
        {"a --set choice that names none of its values", {"--batch", "p.ini", "--set", "GainFamily=resistor"},
         "--set Show/GainFamily needs current or resistance or vin, not \"resistor\""},
        {"a --set value longer than a field holds", {"--batch", "p.ini", "--set", QStringLiteral("GainLoads=") + QString(32768, QLatin1Char('1'))},
         "the value of 32768 characters is longer than 32767"},
        {"--export onto the parameter file", {"--batch", "p.ini", "--export", "p.ini"}, "--export /work/p.ini: that is the parameter file of the run"},
        {"--png onto the parameter file by another spelling", {"--batch", "p.ini", "--png", "sub/../p.ini"}, "--png /work/p.ini: that is the parameter file"},
        {"one path for two outputs", {"--batch", "p.ini", "--export", "a.txt", "--log", "./a.txt"}, "/work/a.txt: given to both --export and --log"},
        {"--save and --png on one path", {"--batch", "p.ini", "--png", "x.ini", "--save", "x.ini"}, "given to both --png and --save"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        const QString Message = UsageError(c.Arguments);
        EXPECT_TRUE(Message.contains(QString::fromUtf8(c.Message))) << Message.toStdString();
    }
    // --save over the run's own file is a save; the largest counts run.
    EXPECT_EQ(UsageError({"--batch", "p.ini", "--save", "p.ini", "--steps", "10000", "--resolution", "1000000"}), QString());
    EXPECT_EQ(UsageError({"--batch", "p.ini", "--view", "zvs", "--points", "100000"}), QString());
}

// --help explains every option the command line takes, each on a line of
// its own. Before, --png, --size, --export and six more were only listed.
TEST(BatchOptions, TheUsageExplainsEveryOption)
{
    const QString Usage = TBatchOptions::Usage();
    for (const char* Option : {"--batch", "--view", "--steps", "--set", "--export", "--export-configured", "--resolution",
                               "--log", "--png", "--size", "--save", "--fmin", "--fmax", "--points", "--logarithmic",
                               "--linear", "--loads", "--table", "--solve-ton", "--threads", "--help"}) {
        SCOPED_TRACE(Option);
        const QRegularExpression Explained(QStringLiteral("\n  ") + QRegularExpression::escape(QLatin1String(Option)) +
                                           QStringLiteral("[ ,][^\n]*[a-z]{3}"));
        EXPECT_TRUE(Explained.match(Usage).hasMatch());
    }
    // Every option the parser knows is in the list above.
    EXPECT_EQ(UsageError({"--batch", "p.ini", "--no-such-option"}), QStringLiteral("unknown option \"--no-such-option\""));
}

// An input out of its range is named in "input_errors" with the set marked
// invalid, the error says the range, exit code 1, by the model alone and
// with the window alike. Before: Vin -380 gave params_invalid with no
// input_errors, u = 0 "Division by zero" and no JSON, Vin = 0 exit 0 with
// 3.2 mA delivered, Ton 1e4000 printed "1e+4000".
TEST_F(BatchRunTest, AnInputOutOfItsRangeIsNamedAndRunsNothing)
{
    struct Case {
        const char* Setting;
        const char* Key;
        const char* Error;
    };
    const Case Cases[] = {
        {"Vin=-380", "Vin", "Vin: must be greater than 0"},
        {"Vin=0", "Vin", "Vin: must be greater than 0"},
        {"u=0", "u", "u: must be greater than 0"},
        {"Cres=0", "Cres", "Cres: must be greater than 0"},
        {"Ton=1e4000", "Ton", "Ton: must be greater than 0 and at most 1.7977e+308"},
        {"Steps=2147483647", "Steps", "Steps: must be a whole number from 0 to 10000"},
    };
    for (const Case& c : Cases) {
        for (const bool Window : {false, true}) {
            SCOPED_TRACE(std::string(c.Setting) + (Window ? " with the window" : " by the model"));
            QStringList Arguments{"--batch", "default.ini", "--set", QString::fromLatin1(c.Setting)};
            if (Window)
                Arguments << "--png" << "p.png";
            const TRun Run = Batch(Arguments);
            EXPECT_EQ(Run.ExitCode, 1) << Run.Err.toStdString();
            EXPECT_TRUE(Run.Err.contains(c.Error)) << Run.Err.toStdString();
            EXPECT_EQ(Run.Json["input_errors"].toArray(), QJsonArray{QLatin1String(c.Key)});
            EXPECT_TRUE(Run.Json["params_invalid"].toBool());
            EXPECT_EQ(Run.Json["error"].toString(), QString::fromLatin1(c.Error));
            EXPECT_TRUE(Run.Json["intervals"].toArray().isEmpty());
            EXPECT_TRUE(Run.Json["vout_estimate"].isNull());
            // The timings' digits may hold "4000" too (49.213334000000003 ms).
            QString Figures = QString::fromUtf8(Run.Out);
            Figures.remove(QRegularExpression(QStringLiteral("\"\\w+_ms\": [^,\n]*")));
            EXPECT_FALSE(Figures.contains(QStringLiteral("4000"))) << "beyond the double range is null";
        }
    }
    // The design views name the inputs the same way instead of failing.
    const TRun Gain = Batch({"--batch", "default.ini", "--set", "Lh=-1m", "--view", "gain", "--points", "4"});
    EXPECT_EQ(Gain.ExitCode, 1);
    EXPECT_EQ(Gain.Json["input_errors"].toArray(), QJsonArray{"Lh"});
}

// Writing into a named pipe or a device: the bytes go into it and it stays
// what it was; a pipe without a reader and a full device are refused with
// the system's reason. Before: the target was replaced by a regular file.
TEST_F(BatchRunTest, OutputsIntoPipesAndDevicesKeepThem)
{
    const QString Pipe = File(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    const TRun Unread = Batch({"--batch", "default.ini", "--log", "pipe"});
    EXPECT_EQ(Unread.ExitCode, 1);
    EXPECT_TRUE(Unread.Err.contains((Pipe + QStringLiteral(": No such device or address")).toUtf8())) << Unread.Err.toStdString();

    QByteArray Received;
    std::thread Reader([&] {
        QFile In(Pipe);
        if (In.open(QIODevice::ReadOnly))
            Received = In.readAll();
    });
    TRun Read;
    // The reader opens the pipe soon; until then the program finds none.
    for (int Attempt = 0; Attempt < 50 && Received.isEmpty(); ++Attempt) {
        Read = Batch({"--batch", "default.ini", "--view", "startup", "--log", "pipe"});
        if (Read.ExitCode == 0)
            break;
        QThread::msleep(100);
    }
    Reader.join();
    EXPECT_EQ(Read.ExitCode, 0) << Read.Err.toStdString();
    EXPECT_TRUE(Received.startsWith("initial values") || Received.contains("period")) << Received.left(200).toStdString();
    struct stat Status {};
    ASSERT_EQ(::stat(QFile::encodeName(Pipe).constData(), &Status), 0);
    EXPECT_TRUE(S_ISFIFO(Status.st_mode));

    const TRun Full = Batch({"--batch", "default.ini", "--export", "/dev/full"});
    EXPECT_EQ(Full.ExitCode, 1);
    EXPECT_TRUE(Full.Err.contains("/dev/full: No space left on device")) << Full.Err.toStdString();
    const TRun Null = Batch({"--batch", "default.ini", "--export", "/dev/null", "--log", "/dev/stdout"});
    EXPECT_EQ(Null.ExitCode, 0) << Null.Err.toStdString();
    ASSERT_EQ(::stat("/dev/null", &Status), 0);
    EXPECT_TRUE(S_ISCHR(Status.st_mode));
}

// --save over a file that is no parameter file leaves it alone; --save to
// another name keeps the sections, comments and Latin-1 bytes of the file
// the parameters came from. Before: the PNG got the INI merged into it and
// the new file lost [Notes].
TEST_F(BatchRunTest, SaveKeepsForeignFilesAndCarriesForeignLines)
{
    const QString Picture = File(QStringLiteral("p.png"));
    ASSERT_EQ(Batch({"--batch", "default.ini", "--png", "p.png"}).ExitCode, 0);
    QFile PictureFile(Picture);
    ASSERT_TRUE(PictureFile.open(QIODevice::ReadOnly));
    const QByteArray Before = PictureFile.readAll();
    PictureFile.close();
    const TRun OverPicture = Batch({"--batch", "default.ini", "--save", "p.png"});
    EXPECT_EQ(OverPicture.ExitCode, 1);
    EXPECT_TRUE(OverPicture.Err.contains((Picture + QStringLiteral(": not a parameter file")).toUtf8()))
        << OverPicture.Err.toStdString();
    ASSERT_TRUE(PictureFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(PictureFile.readAll(), Before);
    PictureFile.close();

    QFile Origin(File(QStringLiteral("origin.ini")));
    ASSERT_TRUE(Origin.open(QIODevice::WriteOnly));
    Origin.write("; my design\r\n[Elements]\r\nVin=300\r\n\r\n[Notes]\r\nmagnetics=N87 caf\xe9\r\n");
    Origin.close();
    const TRun Saved = Batch({"--batch", "origin.ini", "--set", "Ton=2u", "--save", "copy.ini"});
    EXPECT_EQ(Saved.ExitCode, 0) << Saved.Err.toStdString();
    QFile Copy(File(QStringLiteral("copy.ini")));
    ASSERT_TRUE(Copy.open(QIODevice::ReadOnly));
    const QByteArray Written = Copy.readAll();
    EXPECT_TRUE(Written.startsWith("; my design\r\n")) << Written.toStdString();
    EXPECT_TRUE(Written.contains("[Elements]\r\nVin=300\r\n"));
    EXPECT_TRUE(Written.contains("[Notes]\r\nmagnetics=N87 caf\xe9\r\n")) << Written.toStdString();
    EXPECT_TRUE(Written.contains("Ton=2u"));
}

// Parameter files in UTF-16 with a byte-order mark read as they are; one
// without its mark is refused naming the file; a value longer than a field
// holds is refused naming its key. Before: all defaults without a word, and
// a long loads list cut to 32,767 characters.
TEST_F(BatchRunTest, FilesThatCannotBeReadWholeAreRefusedByName)
{
    const QString Text = QStringLiteral("[Elements]\r\nVin=300\r\n[Clocking]\r\nTon=2,5u\r\n");
    const auto Write = [this](const char* Name, const QByteArray& Bytes) {
        QFile Out(File(QLatin1String(Name)));
        return Out.open(QIODevice::WriteOnly) && Out.write(Bytes) == Bytes.size();
    };
    QByteArray Little("\xFF\xFE", 2), Big("\xFE\xFF", 2), Bare;
    for (const QChar c : Text) {
        const char Low = static_cast<char>(c.unicode() & 0xFF);
        Little += QByteArray(1, Low) + QByteArray(1, '\0');
        Big += QByteArray(1, '\0') + QByteArray(1, Low);
        Bare += QByteArray(1, Low) + QByteArray(1, '\0');
    }
    ASSERT_TRUE(Write("le.ini", Little) && Write("be.ini", Big) && Write("bare.ini", Bare));
    for (const char* Name : {"le.ini", "be.ini"}) {
        SCOPED_TRACE(Name);
        const TRun Run = Batch({"--batch", QLatin1String(Name)});
        EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
        EXPECT_EQ(Run.Json["params"].toObject()["Vin"].toDouble(), 300);
        EXPECT_NEAR(Run.Json["params"].toObject()["Ton"].toDouble(), 2.5e-6, 1e-18);
    }
    const TRun Bare16 = Batch({"--batch", "bare.ini"});
    EXPECT_NE(Bare16.ExitCode, 0);
    EXPECT_TRUE(Bare16.Out.isEmpty());
    EXPECT_TRUE(Bare16.Err.contains((File(QStringLiteral("bare.ini")) + QStringLiteral(": not a parameter file")).toUtf8()))
        << Bare16.Err.toStdString();

    ASSERT_TRUE(Write("long.ini", "[Show]\r\nGainLoads=" + QByteArray(40000, '1') + "\r\n"));
    const TRun Long = Batch({"--batch", "long.ini"});
    EXPECT_EQ(Long.ExitCode, 1);
    EXPECT_TRUE(Long.Err.contains("[Show] GainLoads: the value of 40000 characters is longer than 32767"))
        << Long.Err.toStdString();
}

// A parameter file means the same in every locale: the shipped point with
// "Vout=188.7" runs under the German locale, where "," is the user's
// separator. Before: Vout was unreadable and --view gain ended with exit 1.
TEST_F(BatchRunTest, AFileFromAnotherLocaleReadsTheSame)
{
    const QString Shipped = QStringLiteral(SRCCALC_SOURCE_DIR "/bench/spice/default.ini");
    ASSERT_TRUE(QFile::exists(Shipped));
    QByteArray Results[2];
    for (const int German : {0, 1}) {
        QProcess Program;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("LC_ALL"), German ? QStringLiteral("de_DE.UTF-8") : QStringLiteral("C.UTF-8"));
        Program.setProcessEnvironment(Environment);
        Program.start(QStringLiteral(SRCCALC_BINARY), {"--batch", Shipped, "--view", "gain", "--points", "4", "--threads", "1"});
        ASSERT_TRUE(Program.waitForFinished(120'000));
        EXPECT_EQ(Program.exitCode(), 0) << Program.readAllStandardError().toStdString();
        const QJsonObject Json = QJsonDocument::fromJson(Program.readAllStandardOutput()).object();
        EXPECT_TRUE(Json["input_errors"].toArray().isEmpty());
        Results[German] = QJsonDocument(Json["gain"].toObject()).toJson();
    }
    EXPECT_FALSE(Results[0].isEmpty());
    EXPECT_EQ(Results[0], Results[1]);
}

}  // namespace
