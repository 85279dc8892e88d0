// The log page, the error report that keeps the program running, and the end
// of the window with the engine's intervals still on the plot.
#include "windowfixture.h"

#include "Graph2D.h"
#include "application.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QTemporaryDir>

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>

using namespace srccalc;

namespace {

QStringList MemoLines(const QPlainTextEdit& Memo)
{
    const QString Text = Memo.toPlainText();
    return Text.isEmpty() ? QStringList() : Text.split(QLatin1Char('\n'));
}

QStringList NumberedLines(int Count)
{
    QStringList Lines;
    for (int i = 0; i < Count; ++i)
        Lines << QStringLiteral("line %1").arg(i);
    return Lines;
}

using LogPageTest = WindowTest;

TEST_F(LogPageTest, ShowsTheLastHundredLines)
{
    struct Case {
        int LogLines;
        bool Ellipsis;
        int FirstShown;
    };
    // "[...]" whenever 100 or more lines are logged, even if none is left out.
    const Case Cases[] = {{0, false, 0}, {99, false, 0}, {100, true, 0}, {250, true, 150}};
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.LogLines);
        const QStringList Lines = NumberedLines(c.LogLines);
        Form->Sim().Log.clear();
        for (const QString& Line : Lines)
            Form->Sim().Log.push_back(Line.toStdString());
        Form->ShowLog(nullptr);
        QStringList Expected;
        if (c.Ellipsis)
            Expected << QStringLiteral("[...]");
        Expected += NumberedLines(c.LogLines).mid(c.FirstShown);
        EXPECT_EQ(MemoLines(*WindowControl<QPlainTextEdit>(*Form, "LogView")), Expected);
    }
}

TEST_F(LogPageTest, LoggingStartsOffAndTheMemoIsASnapshot)
{
    EXPECT_FALSE(Form->Switch(TWindowSwitch::Log)->isChecked());
    EXPECT_FALSE(Form->Sim().LogEnabled);
    EXPECT_TRUE(Form->Sim().Log.empty());

    Form->show();
    WindowControl<QTabWidget>(*Form, "Pages")->setCurrentWidget(WindowControl<QWidget>(*Form, "LogPage"));
    EXPECT_TRUE(MemoLines(*WindowControl<QPlainTextEdit>(*Form, "LogView")).isEmpty());

    Form->Switch(TWindowSwitch::Log)->setChecked(true);
    EXPECT_TRUE(Form->Sim().LogEnabled);
    Form->Recompute(nullptr);
    ASSERT_FALSE(Form->Sim().Log.empty());
    EXPECT_TRUE(MemoLines(*WindowControl<QPlainTextEdit>(*Form, "LogView")).isEmpty()) << "refreshed only when the page is shown";

    WindowControl<QTabWidget>(*Form, "Pages")->setCurrentWidget(WindowControl<QWidget>(*Form, "ElementsPage"));
    WindowControl<QTabWidget>(*Form, "Pages")->setCurrentWidget(WindowControl<QWidget>(*Form, "LogPage"));
    const QStringList Shown = MemoLines(*WindowControl<QPlainTextEdit>(*Form, "LogView"));
    ASSERT_FALSE(Shown.isEmpty());
    EXPECT_EQ(Shown.back(), QString::fromStdString(Form->Sim().Log.back()));

    Form->Switch(TWindowSwitch::Log)->setChecked(false);
    EXPECT_FALSE(Form->Sim().LogEnabled);
}

using ErrorReportTest = WindowTest;

// Texts that a fault must never leave behind in the window.
void ExpectNoInfinityShown(const TMainWindow& Form)
{
    for (const QLineEdit* Field : Form.findChildren<QLineEdit*>()) {
        const QString Text = Field->text();
        EXPECT_FALSE(Text.contains(QStringLiteral("inf"), Qt::CaseInsensitive))
            << Field->objectName().toStdString() << ": " << Text.toStdString();
        EXPECT_FALSE(Text.contains(QStringLiteral("nan"), Qt::CaseInsensitive))
            << Text.toStdString();
    }
    EXPECT_FALSE(WindowControl<QLabel>(Form, "LabelSwitchingFrequency")->text().contains(QStringLiteral("inf"), Qt::CaseInsensitive));
}

// Inputs whose arithmetic used to fail in the window (u = 0 divides, a
// zero period, Ls1 + Ls2 = 0 under the automatic Cres) are out of their
// range: the red line names them, no message box opens, and the program
// goes on. Before, each ended the recompute with "Division by zero".
TEST_F(ErrorReportTest, InputsThatWouldDivideByZeroAreNamedInTheRedLine)
{
    struct Case {
        const char* Name;
        std::function<void(TMainWindow&)> Spoil;
        const char* RedLine;
    };
    const Case Cases[] = {
        {"zero ratio",
         [](TMainWindow& Form) { Form.Field(TInputField::Ratio)->setText(QStringLiteral("0")); },
         "u: must be greater than 0"},
        {"zero ratio with the secondary side shown",
         [](TMainWindow& Form) {
             Form.Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
             Form.Field(TInputField::Ratio)->setText(QStringLiteral("0"));
         },
         "u: must be greater than 0"},
        {"zero period",
         [](TMainWindow& Form) {
             Form.Field(TInputField::Ton)->setText(Local(QStringLiteral("0.5u")));
             Form.Field(TInputField::Toff)->setText(Local(QStringLiteral("-0.5u")));
         },
         "Toff: must be greater than 0"},
        {"no resonance inductance with the automatic Cres",
         [](TMainWindow& Form) {
             Form.Switch(TWindowSwitch::CresFollowsTiming)->setChecked(true);
             Form.Field(TInputField::Ls1)->setText(QStringLiteral("5u"));
             Form.Field(TInputField::Ls2)->setText(QStringLiteral("-5u"));
         },
         "Ls2: must be greater than 0"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Form.reset();
        Form = std::make_unique<TMainWindow>();
        c.Spoil(*Form);
        Form->Recompute(nullptr);
        EXPECT_TRUE(Reports.empty()) << Reports.front().Text.toStdString();
        EXPECT_FALSE(Form->ErrorLine()->isHidden());
        EXPECT_EQ(Form->ErrorLine()->text(), QString::fromLatin1(c.RedLine));
        EXPECT_TRUE(Form->Sim().Shown.Intervals.empty());
        ExpectNoInfinityShown(*Form);
    }
    // The program goes on: the next edit recomputes normally.
    Form->Field(TInputField::Ls2)->setText(QStringLiteral("5u"));
    Form->Recompute(nullptr);
    EXPECT_TRUE(Form->ErrorLine()->isHidden());
    EXPECT_FALSE(Form->Sim().Shown.Intervals.empty());
}

// A run that asks for more memory than there is ends with a message, not
// with "std::bad_alloc".
TEST_F(ErrorReportTest, OutOfMemoryIsAMessage)
{
    TMessageReport::ShowException(std::make_exception_ptr(std::bad_alloc()));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Text, QStringLiteral("out of memory: the run needed more memory than is available"));
}

// The window keeps the folder it was started in, so that a relative name on
// the command line means the file in that folder. Before, it made the
// program's own folder the current one.
TEST(WindowStart, KeepsTheWorkingFolder)
{
    QTemporaryDir Elsewhere;
    const QString Before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Elsewhere.path()));
    const QString Started = QDir::currentPath();
    {
        TMessageReport::SetHandler([](TMessageReport::TKind, const QString&) {});
        TMainWindow Form;
        Form.Recompute(nullptr);
        EXPECT_EQ(QDir::currentPath(), Started);
        TMessageReport::SetHandler(nullptr);
    }
    QDir::setCurrent(Before);
}

TEST_F(ErrorReportTest, ApplicationReportsExceptionsFromEventHandlers)
{
    class Throwing : public QObject {
    public:
        bool event(QEvent*) override { throw std::runtime_error("handler failed"); }
    };
    Throwing Receiver;
    QEvent Event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&Receiver, &Event));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Kind, TMessageReport::TKind::Error);
    EXPECT_EQ(Reports[0].Text, QStringLiteral("handler failed"));
}

TEST_F(ErrorReportTest, EngineMessageBecomesAMessage)
{
    // A charge target together with a fixed voltage is not implemented.
    Form->Sim().FindSteadyState(1e-6L, 100);
    ASSERT_FALSE(Reports.empty());
    EXPECT_EQ(Reports[0].Kind, TMessageReport::TKind::Information);
    EXPECT_EQ(Reports[0].Text, QStringLiteral("Not Implemented"));
}

using WindowEndTest = WindowTest;

TEST_F(WindowEndTest, ClosingReleasesTheIntervalsWhileThePlotExists)
{
    const std::size_t Intervals = Form->Sim().Shown.Intervals.size();
    ASSERT_GT(Intervals, 0u);
    // Per interval seven waveform pieces and one end marker, besides the
    // window's four loss curves.
    EXPECT_EQ(Form->PlotWidget()->RenderObjects.size(), 4 + 8 * Intervals);

    Form->show();
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(Form->Sim().Shown.Intervals.empty());
    EXPECT_TRUE(Form->Sim().Log.empty());
    EXPECT_EQ(Form->PlotWidget()->RenderObjects.size(), 4u);

    Form.reset();
}

// The window's simulation and its intervals go with the window, before the
// plot: the other order would free the plot pieces twice, which the
// sanitizer run reports.
TEST_F(WindowEndTest, DestroyingWithoutClosingReleasesTheIntervalsToo)
{
    Form->Option(TWindowOption::StartupView)->setChecked(true);
    ASSERT_FALSE(Form->Sim().Shown.Intervals.empty());
    ASSERT_GT(Form->PlotWidget()->RenderObjects.size(), 4u);
    Form.reset();
}

}  // namespace
