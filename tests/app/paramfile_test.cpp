// Parameter files: the stored text byte for byte, the reading rules, opening
// into the window and saving from it in both display modes, the dialogs, and
// saves that fail without harming the file on disk.
#include "windowfixture.h"

#include "inifile.h"
#include "fieldcolor.h"
#include "paramfile.h"
#include "paramset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace srccalc;

namespace {

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return File.readAll();
}

void WriteAll(const QString& Path, const QByteArray& Bytes)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
    File.write(Bytes);
}

// The set as the file would hold it: a readable difference when two differ.
std::string Text(const TParameterSet& Set)
{
    TIniFile Ini(QString{});
    Set.Write(Ini);
    return Ini.Serialize().toStdString();
}

// Every key of the table with its default, in the table's order.
const QByteArray FreshDefaultFile =
    "[Elements]\r\n"
    "Vin=380\r\nCq1=40p\r\nCq2=40p\r\nCres=100n\r\nLs1=5u\r\nu=10\r\nLh=700u\r\n"
    "Ls2=5u\r\nR2=100m\r\nIout=1\r\nVout=180\r\nVf=0\r\n"
    "Cq1Cq2=1\r\nCresAuto=0\r\nLs1Ls2=1\r\nShowTransformed=1\r\nCalcI=1\r\nResonance=50\r\n"
    "\r\n"
    "[Clocking]\r\nTon=3u\r\nToff=50n\r\n"
    "\r\n"
    "[Show]\r\nSteps=20\r\nExactSteadyState=1\r\n"
    "GainFrom=\r\nGainTo=\r\nGainPoints=100\r\nGainLog=1\r\nGainLoads=\r\n"
    "GainAxis=vout\r\nFrequencyAxis=hz\r\nGainFamily=current\r\nMapQuantity=v-turn-on\r\nTarget=18\r\n"
    "\r\n"
    "[Range]\r\nTarget=\r\nVinFrom=\r\nVinTo=\r\nVinPoints=5\r\n"
    "LoadFrom=\r\nLoadTo=\r\nLoadPoints=10\r\nFMin=\r\nFMax=\r\nQuantity=frequency\r\n"
    "\r\n"
    "[Export]\r\nPath=\r\nName=analysis\r\nResolution=4000\r\nAutoDel=0\r\n";

class ParameterSetTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString File(const QString& Name) const { return Dir.filePath(Name); }
};

TEST_F(ParameterSetTest, FreshFileHoldsEveryKeyOnceInTheTablesOrder)
{
    TParameterSet{}.Save(File("fresh.ini"));
    EXPECT_EQ(ReadAll(File("fresh.ini")), FreshDefaultFile);
}

TEST_F(ParameterSetTest, SavingIntoAFileUpdatesOurKeysAndKeepsEverythingElse)
{
    WriteAll(File("old.ini"),
             "; hand-written\n"
             "[Notes]\nauthor=someone\n\n"
             "[elements]\nVIN = 230\nComment=mine\nCALCI=0\n\n"
             "[Export]\nName=old\nExtra=keep\n");
    TParameterSet Set;
    Set.Vin = QStringLiteral("400");
    Set.Save(File("old.ini"));
    // Keys already there keep their place and spelling; new keys follow the
    // section's last key, new sections follow the last section.
    EXPECT_EQ(ReadAll(File("old.ini")),
              QByteArray("; hand-written\r\n"
                         "\r\n"
                         "[Notes]\r\nauthor=someone\r\n"
                         "\r\n"
                         "[elements]\r\nVIN=400\r\nComment=mine\r\nCALCI=1\r\n"
                         "Cq1=40p\r\nCq2=40p\r\nCres=100n\r\nLs1=5u\r\nu=10\r\nLh=700u\r\n"
                         "Ls2=5u\r\nR2=100m\r\nIout=1\r\nVout=180\r\nVf=0\r\n"
                         "Cq1Cq2=1\r\nCresAuto=0\r\nLs1Ls2=1\r\nShowTransformed=1\r\nResonance=50\r\n"
                         "\r\n"
                         "[Export]\r\nName=analysis\r\nExtra=keep\r\nPath=\r\nResolution=4000\r\nAutoDel=0\r\n"
                         "\r\n"
                         "[Clocking]\r\nTon=3u\r\nToff=50n\r\n"
                         "\r\n"
                         "[Show]\r\nSteps=20\r\nExactSteadyState=1\r\n"
                         "GainFrom=\r\nGainTo=\r\nGainPoints=100\r\nGainLog=1\r\nGainLoads=\r\n"
                         "GainAxis=vout\r\nFrequencyAxis=hz\r\nGainFamily=current\r\nMapQuantity=v-turn-on\r\nTarget=18\r\n"
                         "\r\n"
                         "[Range]\r\nTarget=\r\nVinFrom=\r\nVinTo=\r\nVinPoints=5\r\n"
                         "LoadFrom=\r\nLoadTo=\r\nLoadPoints=10\r\nFMin=\r\nFMax=\r\nQuantity=frequency\r\n"));
}

TEST_F(ParameterSetTest, ReadingRules)
{
    struct Case {
        const char* Name;
        QByteArray File;
        std::function<void(TParameterSet&)> Expect;  // changes from the defaults
    };
    const Case Cases[] = {
        {"missing file", QByteArray(), [](TParameterSet&) {}},
        {"only Clocking/Ton; missing Iout and Vout give 1 and 180", "[Clocking]\r\nTon=1u\r\n",
         [](TParameterSet& p) { p.Ton = QStringLiteral("1u"); }},
        {"names without regard to case, LF line ends",
         "[ELEMENTS]\ncalci=0\nRESONANCE=75\nvOUT=150\n[export]\nautodel=1\nPATH=out\n",
         [](TParameterSet& p) {
             p.CalcI = false;
             p.Resonance = 75;
             p.Vout = QStringLiteral("150");
             p.AutoDel = true;
             p.ExportPath = QStringLiteral("out");
         }},
        {"CR line ends; Booleans true only when they begin with 1",
         "[Elements]\rLs1Ls2=yes\rShowTransformed=10\rCq1Cq2=0\rCresAuto=1x\r",
         [](TParameterSet& p) {
             p.Ls1Ls2 = false;
             p.ShowTransformed = true;
             p.Cq1Cq2 = false;
             p.CresAuto = true;
         }},
        {"the period-by-period search switched on", "[Show]\r\nExactSteadyState=0\r\n",
         [](TParameterSet& p) { p.ExactSteadyState = false; }},
        {"the gain view's settings",
         "[Show]\r\nGainFrom=80k\r\nGainTo=1.2M\r\nGainPoints=250\r\nGainLog=0\r\nGainLoads=0.5; 1\r\n",
         [](TParameterSet& p) {
             p.GainFrom = QStringLiteral("80k");
             p.GainTo = QStringLiteral("1.2M");
             p.GainPoints = 250;
             p.GainLog = false;
             p.GainLoads = QStringLiteral("0.5; 1");
         }},
        {"the design views' choices, names without regard to case, and the target",
         "[Show]\r\nGainAxis=Normalised\r\nFrequencyAxis=ratio\r\nGainFamily=resistance\r\n"
         "MapQuantity=margin\r\nTarget=48\r\n",
         [](TParameterSet& p) {
             p.GainNormalised = true;
             p.GainRelativeFrequency = true;
             p.GainFamily = TGainFamily::Resistance;
             p.MapMargin = true;
             p.Target = QStringLiteral("48");
         }},
        {"an empty choice gives its default", "[Show]\r\nGainFamily=\r\nGainAxis= \r\n", [](TParameterSet&) {}},
        {"the operating range's settings, a missing key at its default",
         "[Range]\r\nTarget=48\r\nVinFrom=370\r\nVinTo=410\r\nVinPoints=3\r\n"
         "LoadFrom=0.5\r\nLoadPoints=4\r\nFMin=50k\r\nFMax=300k\r\nQuantity=i1_rms\r\n",
         [](TParameterSet& p) {
             p.RangeTarget = QStringLiteral("48");
             p.RangeVinFrom = QStringLiteral("370");
             p.RangeVinTo = QStringLiteral("410");
             p.RangeVinPoints = 3;
             p.RangeLoadFrom = QStringLiteral("0.5");
             p.RangeLoadPoints = 4;
             p.RangeFMin = QStringLiteral("50k");
             p.RangeFMax = QStringLiteral("300k");
             p.RangeQuantity = QStringLiteral("i1_rms");
         }},
        {"an integer that is not decimal gives its default; texts stay as they are",
         "[Elements]\r\nResonance=5O\r\nVin=1A\r\n[Export]\r\nResolution=4k\r\n",
         [](TParameterSet& p) { p.Vin = QStringLiteral("1A"); }},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        const QString Path = File(QStringLiteral("case.ini"));
        QFile::remove(Path);
        if (!c.File.isNull())
            WriteAll(Path, c.File);
        TParameterSet Expected;
        c.Expect(Expected);
        EXPECT_EQ(Text(TParameterSet::Load(Path)), Text(Expected));
    }
}

// ---------------------------------------------------------------------------
// The window's side.

// Answers a dialog; false when the dialog is not ready yet and the answer is
// to be tried again a moment later.
using TAnswer = std::function<bool(QWidget*)>;

class ParamFileTest : public FileWindowTest {
protected:
    void TearDown() override
    {
        if (DialogWatch)
            DialogWatch->stop();
        FileWindowTest::TearDown();
    }

    QString File(const QString& Name) const { return Dir.filePath(Name); }

    // Loads Path as "open" does and runs the recompute that the timer would.
    void Open(const QString& Path)
    {
        Form->SetFilePath(Path);
        Form->OpenFile(nullptr);
        Form->Recompute(nullptr);
    }

    // The next modal dialog is answered by Answer, from inside the event loop
    // that the dialog runs. A dialog that nobody expects is rejected after
    // a few seconds and counted, instead of hanging the test.
    void AnswerNextDialog(TAnswer Answer)
    {
        Expected.push_back(std::move(Answer));
        WatchDialogs();
    }

    void WatchDialogs()
    {
        if (!DialogWatch) {
            DialogWatch = std::make_unique<QTimer>();
            DialogWatch->setInterval(10);
            QObject::connect(DialogWatch.get(), &QTimer::timeout, [this] { Poll(); });
        }
        DialogWatch->start();
    }

    QTemporaryDir Dir;
    int UnexpectedDialogs = 0;

private:
    static constexpr int PatiencePolls = 300;
    static constexpr int SettlePolls = 3;

    void Poll()
    {
        QWidget* Dialog = QApplication::activeModalWidget();
        if (Dialog && Dialog == LastAnswered) {
            // An answered one may take a moment to go; one that refuses the
            // answer and stays is a fault, and must not hang the test.
            Seen = nullptr;
            WaitedForNothing = 0;
            if (++AnsweredStaying < PatiencePolls)
                return;
            ++UnexpectedDialogs;
            if (auto* Box = qobject_cast<QDialog*>(Dialog))
                Box->reject();
            return;
        }
        AnsweredStaying = 0;
        if (!Dialog) {
            Seen = nullptr;
            WaitedForNothing = 0;
            return;
        }
        // A dialog becomes the active modal one while it is shown, just
        // before its own event loop starts; an answer before that loop runs
        // would be lost. Seen on a few polls in a row, it is in its loop.
        if (Dialog != Seen) {
            Seen = Dialog;
            SeenPolls = 0;
        }
        if (++SeenPolls < SettlePolls)
            return;
        if (Expected.empty()) {
            if (++WaitedForNothing < PatiencePolls)
                return;
            ++UnexpectedDialogs;
            if (auto* Box = qobject_cast<QDialog*>(Dialog))
                Box->reject();
            return;
        }
        if (!Expected.front()(Dialog)) {
            if (++Retries < PatiencePolls)
                return;
            ++UnexpectedDialogs;  // the answer never fits: give up on this dialog
            if (auto* Box = qobject_cast<QDialog*>(Dialog))
                Box->reject();
        }
        Retries = 0;
        Expected.erase(Expected.begin());
        LastAnswered = Dialog;
    }

    std::unique_ptr<QTimer> DialogWatch;
    std::vector<TAnswer> Expected;
    QPointer<QWidget> LastAnswered;
    QPointer<QWidget> Seen;
    int SeenPolls = 0;
    int Retries = 0;
    int WaitedForNothing = 0;
    int AnsweredStaying = 0;
};

// Chooses Path in a file dialog, after checking the dialog's filter, as a
// user types the name. The dialog applies its first selection (the current
// parameter file) once it has read the folder, which may replace an earlier
// choice: the choice is made again until it holds.
TAnswer Choose(const QString& Path)
{
    return [Path](QWidget* Dialog) {
        auto* Files = qobject_cast<QFileDialog*>(Dialog);
        EXPECT_NE(Files, nullptr) << "not a file dialog";
        if (!Files)
            return false;
        EXPECT_EQ(Files->nameFilters(), QStringList{QStringLiteral("Parameter (*.ini)")});
        const QFileInfo Wanted(Path);
        auto* Typed = Files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(Typed, nullptr) << "no file name field";
        if (!Typed)
            return false;
        if (Files->directory() != Wanted.absoluteDir() || Typed->text() != Wanted.fileName()) {
            Files->setDirectory(Wanted.absoluteDir());
            Typed->setText(Wanted.fileName());
            return false;
        }
        // As the dialog's own button does, from the event loop: a dialog
        // that refuses the name opens a message box of its own, whose loop
        // must not run inside this poll.
        QMetaObject::invokeMethod(Files, "accept", Qt::QueuedConnection);
        return true;
    };
}

TAnswer Cancel()
{
    return [](QWidget* Dialog) {
        auto* Files = qobject_cast<QFileDialog*>(Dialog);
        EXPECT_NE(Files, nullptr) << "not a file dialog";
        if (!Files)
            return false;
        Files->reject();
        return true;
    };
}

TAnswer AnswerOverwrite(QMessageBox::StandardButton Button)
{
    return [Button](QWidget* Dialog) {
        auto* Box = qobject_cast<QMessageBox*>(Dialog);
        EXPECT_NE(Box, nullptr) << "not a message box";
        if (!Box)
            return false;
        EXPECT_EQ(Box->text(), QStringLiteral("File exists. Overwrite?"));
        EXPECT_EQ(Box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(Box->standardButtons(), QMessageBox::Yes | QMessageBox::Abort);
        Box->button(Button)->click();
        return true;
    };
}

TEST_F(ParamFileTest, OpeningAFileWithOnlyTheOnTimeSetsEveryOtherControlToItsDefault)
{
    // The window starts with values of its own (R2 2, "=Lσ1" off) that
    // differ from the file's defaults.
    WriteAll(File("ton.ini"), "[Clocking]\r\nTon=1u\r\n");
    Form->SetFilePath(File("ton.ini"));
    Form->OpenFile(nullptr);
    TParameterSet Expected;
    Expected.Ton = QStringLiteral("1u");
    EXPECT_EQ(Text(Form->ParameterSet()), Text(Expected));
    EXPECT_EQ(Form->Field(TInputField::R2)->text(), QStringLiteral("100m"));
    EXPECT_TRUE(Form->Switch(TWindowSwitch::Ls2FollowsLs1)->isChecked());
    EXPECT_FALSE(Form->Option(TWindowOption::VoutGiven)->isChecked());
    EXPECT_TRUE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive()) << "the load's recompute is left to the timer";
}

TEST_F(ParamFileTest, OpeningAMissingFileAppliesEveryDefault)
{
    Form->Field(TInputField::Vin)->setText(QStringLiteral("400"));
    Form->Switch(TWindowSwitch::AutoDelete)->setChecked(true);
    Form->SetFilePath(File("typed-name.ini"));
    Form->OpenFile(nullptr);
    EXPECT_EQ(Text(Form->ParameterSet()), Text(TParameterSet{}));
    EXPECT_EQ(Form->FilePath(), File("typed-name.ini"));
    EXPECT_FALSE(QFile::exists(File("typed-name.ini")));
}

// The stored primary-referred Ls2, R2, Iout and Vout, and the fields that a
// recompute writes (Cq2, Cres), take effect whatever the window showed or
// coupled before the load and whichever display mode the file selects.
TEST_F(ParamFileTest, StoredValuesTakeEffectInEitherDisplayMode)
{
    // Relative tolerance of values that pass through the 15-digit secondary
    // side fields.
    constexpr double Tolerance = 1e-14;
    for (const bool Transformed : {true, false}) {
        SCOPED_TRACE(Transformed ? "ShowTransformed=1" : "ShowTransformed=0");
        // A window whose switches all differ from the file's, showing the
        // secondary side with values of its own.
        Form.reset();  // one window at a time: a closing window clears the engine
        Form = std::make_unique<TMainWindow>();
        Form->Switch(TWindowSwitch::Ls2FollowsLs1)->setChecked(true);
        Form->Switch(TWindowSwitch::CresFollowsTiming)->setChecked(true);
        Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
        Enter(Form->Field(TInputField::R2Secondary), QStringLiteral("7m"));
        Enter(Form->Field(TInputField::IoutSecondary), QStringLiteral("33"));
        ASSERT_TRUE(Form->Option(TWindowOption::IoutGiven)->isChecked());
        ASSERT_TRUE(Form->Switch(TWindowSwitch::Cq2FollowsCq1)->isChecked());

        TParameterSet Set;
        Set.Cq1Cq2 = false;
        Set.CresAuto = false;
        Set.Ls1Ls2 = false;
        Set.CalcI = false;
        Set.ShowTransformed = Transformed;
        Set.u = QStringLiteral("8");
        Set.Cq2 = QStringLiteral("33p");
        Set.Cres = QStringLiteral("47n");
        Set.Ls2 = QStringLiteral("7u");
        Set.R2 = Local(QStringLiteral("123.456m"));
        Set.Iout = Local(QStringLiteral("2.5"));
        Set.Vout = QStringLiteral("150");
        Set.Save(File("set.ini"));
        Open(File("set.ini"));

        EXPECT_EQ(Form->Switch(TWindowSwitch::ShowTransformed)->isChecked(), Transformed);
        EXPECT_TRUE(Reports.empty());
        EXPECT_FALSE(Form->LastParams().Unreadable());
        struct Value {
            const char* Name;
            Extended Actual;
            Extended Stored;
        };
        const Value Values[] = {
            {"ü", Form->Sim().Params.Ratio, 8},
            {"Cq2", Form->Sim().Params.Cq2, 33e-12L},
            {"Cres", Form->Sim().Params.Cres, 47e-9L},
            {"Ls2", Form->Sim().Params.Ls2, 7e-6L},
            {"R2", Form->Sim().Params.R2, 0.123456L},
            {"I'out", Form->LastParams().Iout, 2.5L},
            {"V'out (given: the last period ran at it)", Form->Sim().Params.Vout, 150},
        };
        for (const Value& v : Values)
            EXPECT_NEAR(static_cast<double>(v.Actual / v.Stored), 1.0, Tolerance) << v.Name;
    }
}

TEST_F(ParamFileTest, SaveAndOpenRoundTripInBothDisplayModes)
{
    struct Case {
        const char* Name;
        bool Transformed;
        TInputField Field;  // typed into
        const char* Typed;
        const char* StoredR2;       // EditR2 as saved
        Extended R2;                // the engine's value after reopening
    };
    const Case Cases[] = {
        {"primary-referred fields shown", true, TInputField::R2, "150m", "150m", 0.15L},
        {"secondary-side fields shown", false, TInputField::R2Secondary, "1.5m", "150m", 0.15L},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Form.reset();  // one window at a time: a closing window clears the engine
        Form = std::make_unique<TMainWindow>();
        Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(c.Transformed);
        Enter(Form->Field(TInputField::Vin), QStringLiteral("400"));
        Enter(Form->Field(c.Field), QString::fromLatin1(c.Typed));
        Form->Resonance()->setValue(75);
        Form->ExportResolution()->setValue(123);
        Form->Field(TInputField::ExportName)->setText(QStringLiteral("run"));
        Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(false);
        const TParameterSet Saved = Form->ParameterSet();
        EXPECT_EQ(Saved.R2, Local(QString::fromLatin1(c.StoredR2)));

        Form->SetFilePath(File(QStringLiteral("round.ini")));
        QFile::remove(Form->FilePath());
        Form->SaveFile(nullptr);
        EXPECT_EQ(Text(TParameterSet::Load(Form->FilePath())), Text(Saved));

        Form.reset();  // one window at a time: a closing window clears the engine
        Form = std::make_unique<TMainWindow>();
        Open(File(QStringLiteral("round.ini")));
        EXPECT_EQ(Form->Switch(TWindowSwitch::ShowTransformed)->isChecked(), c.Transformed);
        EXPECT_EQ(Form->Sim().Params.Vin, 400);
        EXPECT_NEAR(static_cast<double>(Form->Sim().Params.R2 / c.R2), 1.0, 1e-15);
        EXPECT_EQ(Form->Resonance()->value(), 75);
        EXPECT_EQ(Form->ExportResolution()->value(), 123);
        EXPECT_EQ(Form->Field(TInputField::ExportName)->text(), QStringLiteral("run"));
        EXPECT_FALSE(Form->Switch(TWindowSwitch::PeriodSearch)->isChecked());
        // Saving again right away gives the same file.
        const QByteArray First = ReadAll(Form->FilePath());
        Form->SaveFile(nullptr);
        EXPECT_EQ(ReadAll(Form->FilePath()), First);
    }
}

TEST_F(ParamFileTest, SaveRightAfterStartAsksForANameOnceThenWritesThere)
{
    const QString Path = File(QStringLiteral("first.ini"));
    AnswerNextDialog(Choose(Path));
    WindowControl<QAction>(*Form, "MenuSave")->trigger();
    EXPECT_EQ(Form->FilePath(), Path);
    EXPECT_EQ(Text(TParameterSet::Load(Path)), Text(Form->ParameterSet()));

    WatchDialogs();
    Enter(Form->Field(TInputField::Vin), QStringLiteral("410"));
    WindowControl<QAction>(*Form, "MenuSave")->trigger();
    EXPECT_EQ(UnexpectedDialogs, 0);
    EXPECT_EQ(TParameterSet::Load(Path).Vin, QStringLiteral("410"));
    EXPECT_TRUE(Reports.empty());
}

TEST_F(ParamFileTest, SaveAsOverAnExistingFileAsksFirst)
{
    const QString Path = File(QStringLiteral("existing.ini"));
    const QByteArray Before = "[Notes]\r\nkeep=1\r\n";
    WriteAll(Path, Before);
    Form->SetFilePath(File(QStringLiteral("earlier.ini")));

    AnswerNextDialog(Choose(Path));
    AnswerNextDialog(AnswerOverwrite(QMessageBox::Abort));
    WindowControl<QAction>(*Form, "MenuSaveAs")->trigger();
    EXPECT_EQ(ReadAll(Path), Before);
    EXPECT_EQ(Form->FilePath(), File(QStringLiteral("earlier.ini")));

    AnswerNextDialog(Choose(Path));
    AnswerNextDialog(AnswerOverwrite(QMessageBox::Yes));
    WindowControl<QAction>(*Form, "MenuSaveAs")->trigger();
    EXPECT_EQ(Form->FilePath(), Path);
    EXPECT_TRUE(ReadAll(Path).startsWith(Before + "\r\n[Elements]\r\nVin=380\r\n"));

    // A new name is written without a question; a cancelled dialog writes nothing.
    WatchDialogs();
    AnswerNextDialog(Choose(File(QStringLiteral("new.ini"))));
    WindowControl<QAction>(*Form, "MenuSaveAs")->trigger();
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("new.ini"))));
    AnswerNextDialog(Cancel());
    WindowControl<QAction>(*Form, "MenuSaveAs")->trigger();
    EXPECT_EQ(Form->FilePath(), File(QStringLiteral("new.ini")));
    EXPECT_EQ(UnexpectedDialogs, 0);
}

TEST_F(ParamFileTest, OpenThroughTheDialog)
{
    TParameterSet Set;
    Set.Vin = QStringLiteral("230");
    Set.Save(File(QStringLiteral("chosen.ini")));

    AnswerNextDialog(Cancel());
    WindowControl<QAction>(*Form, "MenuOpen")->trigger();
    EXPECT_TRUE(Form->FilePath().isEmpty());
    EXPECT_EQ(Form->Field(TInputField::Vin)->text(), QStringLiteral("380"));

    AnswerNextDialog(Choose(File(QStringLiteral("chosen.ini"))));
    WindowControl<QAction>(*Form, "MenuOpen")->trigger();
    EXPECT_EQ(Form->FilePath(), File(QStringLiteral("chosen.ini")));
    EXPECT_EQ(Form->Field(TInputField::Vin)->text(), QStringLiteral("230"));
}

// The open dialog once refused a name that does not exist, although such a
// name opens as an empty file: every default, and the name becomes the file
// that "save..." writes.
TEST_F(ParamFileTest, OpenThroughTheDialogAcceptsANewName)
{
    Enter(Form->Field(TInputField::Vin), QStringLiteral("400"));
    const QString Path = File(QStringLiteral("not-yet.ini"));
    // The edit is unsaved: the question before the dialog, answered Discard.
    AnswerNextDialog([](QWidget* Dialog) {
        auto* Box = qobject_cast<QMessageBox*>(Dialog);
        EXPECT_NE(Box, nullptr) << "not a message box";
        if (!Box)
            return false;
        Box->button(QMessageBox::Discard)->click();
        return true;
    });
    AnswerNextDialog(Choose(Path));
    WindowControl<QAction>(*Form, "MenuOpen")->trigger();
    EXPECT_EQ(Form->FilePath(), Path);
    EXPECT_EQ(Text(Form->ParameterSet()), Text(TParameterSet{}));
    EXPECT_FALSE(QFile::exists(Path));

    WatchDialogs();
    WindowControl<QAction>(*Form, "MenuSave")->trigger();
    EXPECT_EQ(UnexpectedDialogs, 0);
    EXPECT_EQ(Text(TParameterSet::Load(Path)), Text(TParameterSet{}));
    EXPECT_TRUE(Reports.empty());
}

// Saves that cannot succeed even as root. Each leaves what was on disk and
// names the file and the reason in the error report.
TEST_F(ParamFileTest, AFailedSaveLeavesTheOldFileAndNamesTheFile)
{
    const QByteArray Old = "[Elements]\r\nVin=999\r\n";
    WriteAll(File(QStringLiteral("plain.txt")), Old);
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("folder.ini/inner")));

    struct Case {
        const char* Name;
        QString Path;
        QString Untouched;  // a file that must keep its content
    };
    const Case Cases[] = {
        {"a folder where the file should be", File(QStringLiteral("folder.ini")), QString()},
        {"a path under a regular file", File(QStringLiteral("plain.txt/p.ini")),
         File(QStringLiteral("plain.txt"))},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Reports.clear();
        Form->SetFilePath(c.Path);
        WindowControl<QAction>(*Form, "MenuSave")->trigger();
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_EQ(Reports[0].Kind, TMessageReport::TKind::Error);
        EXPECT_TRUE(Reports[0].Text.startsWith(c.Path + QStringLiteral(": ")))
            << Reports[0].Text.toStdString();
        EXPECT_EQ(Form->FilePath(), c.Path);
        if (!c.Untouched.isEmpty()) {
            EXPECT_EQ(ReadAll(c.Untouched), Old);
        }
    }
    EXPECT_TRUE(QDir(File(QStringLiteral("folder.ini/inner"))).exists());
}

TEST_F(ParamFileTest, AWriteThatFailsHalfWayLeavesTheOldFileIntact)
{
    // The file-size limit binds root too: the new text cannot be written
    // completely, and the old file must survive unchanged.
    const QString Path = File(QStringLiteral("old.ini"));
    const QByteArray Old = "[Notes]\r\nkeep=1\r\n";
    WriteAll(Path, Old);
    Form->SetFilePath(Path);

    rlimit Saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
    const auto PreviousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Saved;
    Small.rlim_cur = 64;  // bytes; the parameter set needs several hundred
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    WindowControl<QAction>(*Form, "MenuSave")->trigger();
    setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, PreviousSignal);

    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_TRUE(Reports[0].Text.startsWith(Path + QStringLiteral(": ")))
        << Reports[0].Text.toStdString();
    EXPECT_EQ(ReadAll(Path), Old);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("old.ini")})
        << "a temporary file was left behind";
}

}  // namespace
