// The calculator window over the parameter space: thousands of random
// parameter sets typed into its fields, through all three views. Nothing may
// crash or hang, and every number the window shows is finite unless the
// window says why (error line, red field, alert, error report).
//
// SRCCALC_ROBUSTNESS_SETS and SRCCALC_ROBUSTNESS_SEED make longer or other
// runs by hand; the defaults are what CI runs. SRCCALC_ROBUSTNESS_ONLY, a
// comma-separated list of set numbers, runs just those of the sequence (to
// time or debug one set without the ones before it). The sets that once hung are
// kept as regression cases.
#include "parametersets.h"
#include "shownnumbers.h"
#include "watchdog.h"

#include "../app/windowfixture.h"

#include "Graph2D.h"
#include "fieldcolor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <vector>

using namespace srccalc;

namespace {

constexpr int kDefaultSets = 2000;
constexpr std::uint64_t kDefaultSeed = 20240607;
// Load sweeps stay short so that a set costs at most a few steady-state
// searches.
constexpr int kMaxSweepSteps = 3;
// A set that computes longer than this counts as a hang (generous, for the
// sanitizer build). Counted in the process's CPU time, not wall time: other
// work on the machine slows the clock on the wall but not this.
constexpr double kMaxSecondsPerSet = 20.0;
// Beyond this a set hangs: the watchdog ends the test program with the set.
constexpr double kHangSeconds = 120.0;
// Every this many sets the view is also switched by its button, which runs
// the view on the parameters of the last recompute.
constexpr int kViewButtonEvery = 5;

double ProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

std::uint64_t EnvironmentNumber(const char* Name, std::uint64_t Default)
{
    const char* Text = std::getenv(Name);
    return Text && *Text ? std::strtoull(Text, nullptr, 10) : Default;
}

// The set numbers listed in Name ("726,1526"); empty when it is not set.
std::set<int> EnvironmentSetList(const char* Name)
{
    std::set<int> List;
    const char* Text = std::getenv(Name);
    if (!Text)
        return List;
    for (const QString& Item : QString::fromUtf8(Text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool Ok = false;
        const int Number = Item.trimmed().toInt(&Ok);
        if (Ok)
            List.insert(Number);
    }
    return List;
}

class ParameterSpaceTest : public WindowTest {
protected:
    // Puts Set into the window the way a user would leave it, without a
    // recompute yet: boxes and buttons first, then the texts of the fields
    // that these make editable.
    void Type(const ::TParameterSet& Set)
    {
        MainWindow& F = *Form;
        {
            const QSignalBlocker b1(F.Switch(TWindowSwitch::Ls2FollowsLs1)), b2(F.Switch(TWindowSwitch::CresFollowsTiming)), b3(F.Switch(TWindowSwitch::Cq2FollowsCq1)),
                b4(F.Option(TWindowOption::IoutGiven)), b5(F.Option(TWindowOption::VoutGiven)), b6(F.Switch(TWindowSwitch::ShowTransformed)),
                b7(F.Switch(TWindowSwitch::AutoZoom)), b8(F.Option(TWindowOption::StartupView)), b9(F.Option(TWindowOption::SteadyView)),
                b10(F.Option(TWindowOption::LossSweepView)), b11(F.Resonance());
            F.Switch(TWindowSwitch::Ls2FollowsLs1)->setChecked(Set.Ls2FollowsLs1);
            F.Switch(TWindowSwitch::CresFollowsTiming)->setChecked(Set.AutoCres);
            F.Switch(TWindowSwitch::Cq2FollowsCq1)->setChecked(Set.Cq2FollowsCq1);
            (Set.CurrentGiven ? F.Option(TWindowOption::IoutGiven) : F.Option(TWindowOption::VoutGiven))->setChecked(true);
            F.Switch(TWindowSwitch::ShowTransformed)->setChecked(Set.Transformed);
            F.Switch(TWindowSwitch::AutoZoom)->setChecked(Set.AutoZoom);
            QRadioButton* const Views[] = {F.Option(TWindowOption::StartupView), F.Option(TWindowOption::SteadyView), F.Option(TWindowOption::LossSweepView)};
            Views[Set.View]->setChecked(true);
            F.Resonance()->setValue(Set.TrackBar);
        }
        F.SwitchShownSide(F.Switch(TWindowSwitch::ShowTransformed));

        const bool T = Set.Transformed;
        F.Field(TInputField::Vin)->setText(Set.Vin);
        F.Field(TInputField::Cq1)->setText(Set.Cq1);
        if (!Set.Cq2FollowsCq1)
            F.Field(TInputField::Cq2)->setText(Set.Cq2);
        if (!Set.AutoCres)
            F.Field(TInputField::Cres)->setText(Set.Cres);
        F.Field(TInputField::Ls1)->setText(Set.Ls1);
        if (!Set.Ls2FollowsLs1)
            (T ? F.Field(TInputField::Ls2) : F.Field(TInputField::Ls2Secondary))->setText(Set.Ls2);
        F.Field(TInputField::Lh)->setText(Set.Lh);
        (T ? F.Field(TInputField::R2) : F.Field(TInputField::R2Secondary))->setText(Set.R2);
        F.Field(TInputField::Ratio)->setText(Set.U);
        if (Set.CurrentGiven)
            (T ? F.Field(TInputField::Iout) : F.Field(TInputField::IoutSecondary))->setText(Set.Iout);
        else
            (T ? F.Field(TInputField::Vout) : F.Field(TInputField::VoutSecondary))->setText(Set.Vout);
        F.Field(TInputField::Ton)->setText(Set.Ton);
        F.Field(TInputField::Toff)->setText(Set.Toff);
        F.Field(TInputField::Steps)->setText(Set.Steps);
    }

    // Runs Action as an event handler of the window runs: an exception goes
    // to the error report. True when the report showed an error.
    template <typename F>
    bool Handle(F&& Action)
    {
        const std::size_t Before = Reports.size();
        TMessageReport::Guard(std::forward<F>(Action));
        for (std::size_t i = Before; i < Reports.size(); ++i) {
            if (Reports[i].Kind == TMessageReport::TKind::Error)
                return true;
        }
        return false;
    }

    struct TOutcome {
        TShownNumbers Shown;
        bool Reported = false;   // the error report showed an error
        double Seconds = 0;
        int Views[3] = {};       // recomputes per view
    };

    // Types Set, recomputes as the coupling boxes' handler does, and with
    // SwitchView selects one more view by its button (which runs on the
    // parameters just read); then inspects what the window shows.
    TOutcome RunSet(const ::TParameterSet& Set, bool SwitchView, int OtherView, const QString& Name)
    {
        Type(Set);
        TOutcome Outcome;
        Watchdog.Arm(kHangSeconds, (Name + QStringLiteral(": ") + Set.Describe()).toStdString());
        const double CpuAtStart = ProcessCpuSeconds();
        Outcome.Reported = Handle([&] { Form->ApplyCouplings(Form->Switch(TWindowSwitch::Ls2FollowsLs1)); });
        Outcome.Shown = InspectWindow(*Form, Outcome.Reported);
        ++Outcome.Views[Set.View];
        if (SwitchView) {
            QRadioButton* const Views[] = {Form->Option(TWindowOption::StartupView), Form->Option(TWindowOption::SteadyView),
                                           Form->Option(TWindowOption::LossSweepView)};
            Outcome.Reported = Handle([&] { Views[OtherView]->setChecked(true); }) || Outcome.Reported;
            const TShownNumbers AfterSwitch = InspectWindow(*Form, Outcome.Reported);
            Outcome.Shown.NotFinite += AfterSwitch.NotFinite;
            Outcome.Shown.Reasons += AfterSwitch.Reasons;
            ++Outcome.Views[OtherView];
        }
        Outcome.Seconds = ProcessCpuSeconds() - CpuAtStart;
        Watchdog.Disarm();
        return Outcome;
    }

    TWatchdog Watchdog;
};

// Texts written with '.' in the locale's decimal separator.
::TParameterSet Localized(::TParameterSet Set)
{
    for (QString* Text : {&Set.Vin, &Set.Cq1, &Set.Cq2, &Set.Cres, &Set.Ls1, &Set.Ls2, &Set.Lh,
                          &Set.R2, &Set.U, &Set.Iout, &Set.Vout, &Set.Ton, &Set.Toff})
        Text->replace(QLatin1Char('.'), DecimalSeparator());
    return Set;
}

// Sets that once froze the window, with what they found.
struct TPastFinding {
    const char* What;
    ::TParameterSet Set;
};

const TPastFinding kPastFindings[] = {
    {"root finder halved a stale step down to its underflow (33 s per steady state)",
     {.Vin = "69.13m", .Cq1 = "0.00232373761232261", .Cq2 = "50u", .Cres = "2.635e-10",
      .Ls1 = "0.000194628996760365", .Ls2 = "6n", .Lh = "7.602e-08", .R2 = "55.14",
      .U = "98.5776137393018", .Iout = "536.6m", .Vout = "180", .Ton = "0.0000430024188193408",
      .Toff = "900.6u", .Steps = "1", .TrackBar = 83, .View = 2}},
    {"squared residual overflowed and the Newton steps cycled for ever",
     {.Vin = "1e4930", .Cq1 = "22.3480095995059u", .Cq2 = "40p", .Cres = "3.941m",
      .Ls1 = "2.525m", .Ls2 = "150.9m", .Lh = "7.28673n", .R2 = "19.66m", .U = "nan",
      .Iout = "254.9m", .Vout = "180", .Ton = "33.0622650740163u", .Toff = "1e30Y",
      .Steps = "2", .View = 1}},
    {"squared residual underflowed and the Newton steps swung across the root for ever",
     {.Vin = "0", .Cq1 = "1.825e-12", .Cq2 = "8.76942471492414E-12", .Cres = "4.159e-06",
      .Ls1 = "6.162e-05", .Ls2 = "2.36750641868934E-8", .Lh = "1e-4000", .R2 = "37.88m",
      .U = "51.4271132197301", .Iout = "4.484e+00", .Vout = "4.736k", .Ton = "374u",
      .Toff = "0.0000624566384509708", .Steps = "2", .AutoCres = true, .TrackBar = 31,
      .View = 2}},
};

TEST_F(ParameterSpaceTest, PastFindingsStayFixed)
{
    for (const TPastFinding& Finding : kPastFindings) {
        SCOPED_TRACE(Finding.What);
        const ::TParameterSet Set = Localized(Finding.Set);
        // The view the finding was made in first, then the other two. The
        // recompute resets the start values but the secondary current, which
        // the last run leaves: the findings were made from none.
        for (int k = 0; k < 3; ++k) {
            const int View = (Set.View + k) % 3;
            ::TParameterSet InView = Set;
            InView.View = View;
            Form->Sim().Start.I2 = 0;
            const TOutcome Outcome = RunSet(InView, false, 0, QString::fromUtf8(Finding.What));
            EXPECT_LT(Outcome.Seconds, kMaxSecondsPerSet) << "view " << View;
            EXPECT_FALSE(Outcome.Shown.Unexplained())
                << "view " << View << ": " << Outcome.Shown.NotFinite.join(", ").toStdString();
        }
    }
}

// An unreadable I'out in the load sweep with "auto zoom" on put a NaN into
// the time axis's range; once the field was mended and "auto zoom" turned
// off, the plot kept that range and nothing said why.
TEST_F(ParameterSpaceTest, AnUnreadableLoadCurrentLeavesTheSweepsAxisAlone)
{
    Form->Field(TInputField::Steps)->setText(QStringLiteral("3"));
    Form->Option(TWindowOption::LossSweepView)->setChecked(true);
    const TGraph2D::TAxis& Time = *Form->PlotWidget()->XAxes[0];
    ASSERT_EQ(Time.Max, 1);   // the sweep's end, I'out = 1 A

    Enter(Form->Field(TInputField::Iout), QStringLiteral("abc"));
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Iout)), FieldColorError);
    EXPECT_EQ(Time.Min, 0);
    EXPECT_EQ(Time.Max, 1);

    Form->Switch(TWindowSwitch::AutoZoom)->setChecked(false);
    Enter(Form->Field(TInputField::Iout), QStringLiteral("2"));
    EXPECT_TRUE(InspectWindow(*Form, false).NotFinite.isEmpty());
}

TEST_F(ParameterSpaceTest, EveryShownNumberIsFiniteOrExplained)
{
    const int Sets = static_cast<int>(EnvironmentNumber("SRCCALC_ROBUSTNESS_SETS", kDefaultSets));
    const std::uint64_t Seed = EnvironmentNumber("SRCCALC_ROBUSTNESS_SEED", kDefaultSeed);
    const std::set<int> Only = EnvironmentSetList("SRCCALC_ROBUSTNESS_ONLY");
    TParameterSetGenerator Generator(Seed);

    std::vector<double> Seconds;
    int Unexplained = 0;
    int Explained = 0;
    int ErrorReports = 0;
    int ViewCounts[3] = {};
    std::map<QString, int> Messages;   // what the window said, for the summary

    for (int i = 0; i < Sets; ++i) {
        const ::TParameterSet Set = Generator.Next(kMaxSweepSteps);
        if (!Only.empty() && !Only.count(i))
            continue;
        SCOPED_TRACE(QStringLiteral("set %1: ").arg(i).toStdString() + Set.Describe().toStdString());
        const bool SwitchView = i % kViewButtonEvery == kViewButtonEvery - 1;
        const int OtherView = (Set.View + 1 + i / kViewButtonEvery % 2) % 3;
        const TOutcome Outcome = RunSet(Set, SwitchView, OtherView, QStringLiteral("set %1").arg(i));
        const TShownNumbers& Shown = Outcome.Shown;
        for (int v = 0; v < 3; ++v)
            ViewCounts[v] += Outcome.Views[v];
        Seconds.push_back(Outcome.Seconds);
        ErrorReports += Outcome.Reported;
        if (!Form->ErrorLine()->isHidden())
            ++Messages[QStringLiteral("error line: ") + Form->ErrorLine()->text().left(40)];
        for (const TReport& Report : Reports)
            ++Messages[QStringLiteral("report: ") + Report.Text];
        Reports.clear();
        if (!WindowControl<QLabel>(*Form, "LabelAlert")->isHidden())
            ++Messages[QStringLiteral("alert")];

        EXPECT_LT(Seconds.back(), kMaxSecondsPerSet) << "set " << i << " took too long";
        if (!Only.empty())
            std::printf("set %d: %.3f s\n", i, Seconds.back());
        if (Shown.Unexplained()) {
            ++Unexplained;
            ADD_FAILURE() << "set " << i << " shows " << Shown.NotFinite.join(", ").toStdString()
                          << " without saying why";
        } else if (!Shown.NotFinite.isEmpty()) {
            ++Explained;
        }
        if (HasFatalFailure() || Unexplained > 20)
            break;
    }

    std::vector<double> Sorted = Seconds;
    std::sort(Sorted.begin(), Sorted.end());
    const auto Quantile = [&](double q) {
        return Sorted.empty() ? 0.0 : Sorted[static_cast<std::size_t>(q * (Sorted.size() - 1))];
    };
    double Total = 0;
    for (double s : Seconds)
        Total += s;
    std::printf("robustness: %zu sets (seed %llu): views start-up %d, steady state %d, sweep %d; "
                "%d error reports; %d with a non-finite number explained, %d unexplained; "
                "CPU seconds per set median %.4f, p99 %.4f, max %.4f, total %.1f\n",
                Seconds.size(), static_cast<unsigned long long>(Seed), ViewCounts[0],
                ViewCounts[1], ViewCounts[2], ErrorReports, Explained, Unexplained,
                Quantile(0.5), Quantile(0.99), Quantile(1.0), Total);
    for (const auto& [Text, Count] : Messages)
        std::printf("  %5d  %s\n", Count, Text.toUtf8().constData());
    const auto Listed = static_cast<int>(std::count_if(Only.begin(), Only.end(), [Sets](int i) { return i >= 0 && i < Sets; }));
    EXPECT_EQ(static_cast<int>(Seconds.size()), Only.empty() ? Sets : Listed);
}

}  // namespace
