// The design views in the window: the gain curves shown with every point of
// every load, the ZVS map's cells, a computation that runs in the background
// with a progress bar when it is long, and a cancel that leaves no curve.
#include "windowfixture.h"

#include "designview.h"
#include "fieldcolor.h"
#include "paramset.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {


class DesignViewTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        View = std::make_unique<TDesignView>();
        View->resize(800, 500);
        View->show();
    }
    void TearDown() override
    {
        View.reset();
        WindowTest::TearDown();
    }

    TDesignInputs Inputs() const { return {InputsOf(Form->Sim()), Form->LastParams().Iout, Form->LastParams().Vf}; }

    // The settings, and the request the computation runs with.
    // Numbers with "." are written in the user's separator.
    TGainRequest Set(TDesignSettings Settings, TDesignKind Kind)
    {
        Settings.From = Local(Settings.From);
        Settings.To = Local(Settings.To);
        Settings.Loads = Local(Settings.Loads);
        View->SetSettings(Settings);
        const TDesignView::TRequestOrError Read = View->ReadRequest(Kind, Inputs());
        EXPECT_TRUE(Read.Error.isEmpty()) << Read.Error.toStdString();
        return Read.Request;
    }

    template <class T>
    std::vector<T*> Drawn() const
    {
        std::vector<T*> Found;
        for (TGraph2D::TRenderObj* Object : View->Chart->RenderObjects)
            if (auto* Typed = dynamic_cast<T*>(Object))
                Found.push_back(Typed);
        return Found;
    }

    // A job of thousands of points: seconds on one worker.
    static TDesignSettings LongJob() { return {QStringLiteral("60k"), QStringLiteral("300k"), 3000, true, QStringLiteral("0.2; 0.6; 1")}; }

    // The family's own curves and hard-switching marks, without the marks
    // of peaks, boundary, target and operating point.
    template <class T>
    static std::vector<T*> FamilyCurves(const std::vector<T*>& All)
    {
        std::vector<T*> Found;
        for (T* Object : All)
            if (Object->Name.startsWith(QStringLiteral("exact")) || Object->Name.startsWith(QStringLiteral("FHA")))
                Found.push_back(Object);
        return Found;
    }

    std::unique_ptr<TDesignView> View;
};

// Each load has its exact curve (solid) and its FHA curve (dashed), one
// point per frequency, the values the computation gave; the hard-switching
// points are marked; the series resonance is a captioned line.
TEST_F(DesignViewTest, GainViewShowsBothCurvesOfEveryLoadWithEveryPoint)
{
    const TGainRequest Request = Set({QStringLiteral("60k"), QStringLiteral("250k"), 9, false, QStringLiteral("0.25; 1")},
                                     TDesignKind::Gain);
    View->Start(TDesignKind::Gain, Inputs());
    View->WaitForIdle();
    ASSERT_TRUE(View->ShownGain().has_value()) << View->LabelStatus->text().toStdString();
    const TGainCurves Expected = ComputeGainCurves(Form->Sim(), Request);

    const std::vector<TGraph2D::TLine*> Lines = FamilyCurves(Drawn<TGraph2D::TLine>());
    const std::vector<TGraph2D::TMarkers*> Marks = FamilyCurves(Drawn<TGraph2D::TMarkers>());
    ASSERT_EQ(Lines.size(), 4u) << "exact and FHA for each of two loads";
    ASSERT_EQ(Marks.size(), 2u);
    int Hard = 0;
    for (std::size_t l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        const TGraph2D::TLine& Exact = *Lines[2 * l];
        const TGraph2D::TLine& Fha = *Lines[2 * l + 1];
        EXPECT_TRUE(Exact.Name.startsWith(QStringLiteral("exact, I'out = "))) << Exact.Name.toStdString();
        EXPECT_TRUE(Fha.Name.startsWith(QStringLiteral("FHA, I'out = "))) << Fha.Name.toStdString();
        EXPECT_EQ(Exact.Style, TLineStyle::Solid);
        EXPECT_EQ(Fha.Style, TLineStyle::Dashed);
        EXPECT_EQ(Exact.Color, Fha.Color) << "one colour per load";
        ASSERT_EQ(Exact.Points.size(), 9u);
        ASSERT_EQ(Fha.Points.size(), 9u);
        for (std::size_t k = 0; k < 9; ++k) {
            const TGainPoint& Point = Expected.Points[l][k];
            EXPECT_EQ(Exact.Points[k].X, Expected.Frequencies[k]);
            EXPECT_TRUE(SameBits(Exact.Points[k].Y, Point.VoutSecondary)) << "point " << k;
            EXPECT_TRUE(SameBits(Fha.Points[k].Y, Point.FhaSecondary)) << "point " << k;
            Hard += std::isfinite(Point.VoutSecondary) && !Point.Zvs ? 1 : 0;
        }
        EXPECT_EQ(Marks[l]->Name, Exact.Name) << "hidden and shown with its curve";
    }
    EXPECT_EQ(Marks[0]->Points.size() + Marks[1]->Points.size(), static_cast<std::size_t>(Hard));
    EXPECT_GT(Hard, 0) << "the range reaches below resonance at light load";
    EXPECT_EQ(View->Chart->LegendEntries().size(), 6u) << "the curves, the peaks' locus and the capacitive boundary";

    const std::vector<TGraph2D::TBar*> Bars = Drawn<TGraph2D::TBar>();
    ASSERT_EQ(Bars.size(), 1u);
    EXPECT_EQ(Bars[0]->Position, SeriesResonance(Form->Sim()));
    EXPECT_TRUE(Bars[0]->Caption.startsWith(QStringLiteral("fr = "))) << Bars[0]->Caption.toStdString();
    EXPECT_EQ(View->Chart->XAxes[0]->Unit, QStringLiteral("Hz"));
    EXPECT_EQ(View->Chart->YAxes[0]->Caption, QStringLiteral("V'out [V]"));

    // Home after a zoom: the curves' own view again.
    TGraph2D::TAxis& X = *View->Chart->XAxes[0];
    const Extended Min = X.Min, Max = X.Max;
    X.Min = 100e3;
    X.Max = 110e3;
    emit View->Chart->ResetViewRequested();
    EXPECT_EQ(View->Chart->XAxes[0]->Min, Min);
    EXPECT_EQ(View->Chart->XAxes[0]->Max, Max);
    EXPECT_EQ(FamilyCurves(Drawn<TGraph2D::TLine>()).size(), 4u);
}

// A load without a steady state anywhere in the range is a curve of gaps:
// no point of it is drawn as a value.
TEST_F(DesignViewTest, PointsWithoutASteadyStateAreGaps)
{
    Set({QStringLiteral("100k"), QStringLiteral("200k"), 4, true, QStringLiteral("1000")}, TDesignKind::Gain);
    View->Start(TDesignKind::Gain, Inputs());
    View->WaitForIdle();
    const std::vector<TGraph2D::TLine*> Lines = FamilyCurves(Drawn<TGraph2D::TLine>());
    ASSERT_EQ(Lines.size(), 2u);
    for (const TFloatPoint& Point : Lines[0]->Points)
        EXPECT_TRUE(std::isnan(Point.Y));
    EXPECT_TRUE(Drawn<TGraph2D::TMarkers>()[0]->Points.empty());
    EXPECT_TRUE(View->LabelStatus->text().contains(QStringLiteral("4 points without a stable steady state")))
        << View->LabelStatus->text().toStdString();
}

// The map's cells are the turn-on voltages by ascending load, whatever order
// the loads were typed in; the level line is at 0 V.
TEST_F(DesignViewTest, ZvsMapShowsTheTurnOnVoltageOfEveryPoint)
{
    const TGainRequest Request =
        Set({QStringLiteral("60k"), QStringLiteral("260k"), 6, false, QStringLiteral("1 0.2 0.6")}, TDesignKind::ZvsMap);
    View->Start(TDesignKind::ZvsMap, Inputs());
    View->WaitForIdle();
    ASSERT_TRUE(View->ShownMap().has_value()) << View->LabelStatus->text().toStdString();
    const TZvsMap Expected = ComputeZvsMap(Form->Sim(), Request);
    const std::vector<TGraph2D::TColorMap*> Maps = Drawn<TGraph2D::TColorMap>();
    ASSERT_EQ(Maps.size(), 1u);
    const TGraph2D::TColorMap& Cells = *Maps[0];
    EXPECT_EQ(Cells.YCentres, (std::vector<Extended>{0.2L, 0.6L, 1}));
    EXPECT_EQ(Cells.XCentres, Expected.Frequencies);
    EXPECT_EQ(Cells.Level, 0);
    const std::size_t RowOfLoad[] = {2, 0, 1};  // typed order 1, 0.2, 0.6
    int Zero = 0;
    for (std::size_t l = 0; l < 3; ++l)
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_TRUE(SameBits(Cells.Values[RowOfLoad[l]][k], Expected.Points[l][k].VTurnOn))
                << "load " << l << ", frequency " << k;
            Zero += Expected.Points[l][k].VTurnOn == 0 ? 1 : 0;
        }
    EXPECT_GT(Zero, 0);
    EXPECT_LT(Zero, 18);
    EXPECT_EQ(View->Chart->YAxes[0]->Caption, QStringLiteral("I'out (primary) [A]"));
    EXPECT_TRUE(View->LabelStatus->text().startsWith(QStringLiteral("ZVS map: the larger turn-on voltage")))
        << View->LabelStatus->text().toStdString();
    // Coloured by the dead-time margin, the line under the chart says so.
    View->ComboMapColour->setCurrentIndex(1);
    EXPECT_TRUE(View->LabelStatus->text().startsWith(QStringLiteral("ZVS map: the dead-time margin of Q1 and Q2")))
        << View->LabelStatus->text().toStdString();
}

// A long computation shows its progress bar and Cancel button after the
// delay; the button stops it, and nothing is shown as if it were complete.
TEST_F(DesignViewTest, LongJobShowsProgressAndCancelLeavesNoCurve)
{
    for (const TDesignKind Kind : {TDesignKind::Gain, TDesignKind::ZvsMap}) {
        SCOPED_TRACE(Kind == TDesignKind::Gain ? "gain" : "map");
        Set(LongJob(), Kind);
        View->Start(Kind, Inputs());
        EXPECT_TRUE(View->Busy());
        EXPECT_FALSE(View->Progress->isVisible()) << "not before the delay";
        QTest::qWait(TDesignView::ShowProgressAfterMs + 250);
        ASSERT_TRUE(View->Busy()) << "the job ended too soon to test its progress";
        EXPECT_TRUE(View->Progress->isVisible());
        EXPECT_TRUE(View->ButtonCancel->isVisible());
        EXPECT_GT(View->Progress->value(), 0);
        EXPECT_LT(View->Progress->value(), View->Progress->maximum());
        QTest::mouseClick(View->ButtonCancel, Qt::LeftButton);
        View->WaitForIdle();
        EXPECT_FALSE(View->Progress->isVisible());
        EXPECT_FALSE(View->ShownGain().has_value());
        EXPECT_FALSE(View->ShownMap().has_value());
        EXPECT_TRUE(Drawn<TGraph2D::TLine>().empty());
        EXPECT_TRUE(Drawn<TGraph2D::TColorMap>().empty());
        EXPECT_TRUE(View->LabelStatus->text().startsWith(QStringLiteral("Cancelled after")))
            << View->LabelStatus->text().toStdString();
    }
}

// A new computation asked for while one runs replaces it: only the new
// one's curves are shown. The window stays responsive meanwhile: its event
// loop runs while the points are computed.
TEST_F(DesignViewTest, ANewRequestReplacesTheRunningOne)
{
    Set(LongJob(), TDesignKind::Gain);
    View->Start(TDesignKind::Gain, Inputs());
    // The event loop turns while the job runs: a queued event is handled
    // and finds the job still busy. (How fast it turns is the benchmark's.)
    bool Handled = false;
    bool BusyWhenHandled = false;
    QTimer::singleShot(0, View.get(), [&] { Handled = true; BusyWhenHandled = View->Busy(); });
    ASSERT_TRUE(QTest::qWaitFor([&Handled] { return Handled; }, 5000));
    EXPECT_TRUE(BusyWhenHandled) << "events are handled while the job runs";
    Set({QStringLiteral("100k"), QStringLiteral("200k"), 3, true, QStringLiteral("0.5")}, TDesignKind::Gain);
    View->Start(TDesignKind::Gain, Inputs());
    View->WaitForIdle();
    ASSERT_TRUE(View->ShownGain().has_value()) << View->LabelStatus->text().toStdString();
    EXPECT_EQ(View->ShownGain()->Frequencies.size(), 3u);
    EXPECT_EQ(View->ShownGain()->Loads, (std::vector<Extended>{0.5L}));
}

TEST_F(DesignViewTest, FieldsThatDoNotReadAreNamedAndNothingIsShown)
{
    struct Case {
        TDesignSettings Settings;
        QString Error;
    };
    const Case Cases[] = {
        {{QStringLiteral("abc"), QString(), 10, true, QString()}, QStringLiteral("f from: \"abc\" is no frequency above 0 Hz")},
        {{QString(), QStringLiteral("-5k"), 10, true, QString()}, QStringLiteral("f to: \"-5k\" is no frequency above 0 Hz")},
        {{QStringLiteral("200k"), QStringLiteral("100k"), 10, true, QString()}, QStringLiteral("f from, f to: the range")},
        {{QString(), QString(), 10, true, QStringLiteral("1; x")}, QStringLiteral("loads I'out: \"x\" is no current")},
        {{QString(), QString(), 10, true, QStringLiteral("-1")}, QStringLiteral("loads I'out: \"-1\" is no current")},
        {{QString(), QString(), 10, true, QStringLiteral(" ; ;")}, QStringLiteral("loads I'out: \"; ;\" gives no current")},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Error.toStdString());
        View->SetSettings(c.Settings);
        View->Start(TDesignKind::Gain, Inputs());
        EXPECT_FALSE(View->Busy());
        EXPECT_TRUE(View->LabelStatus->text().startsWith(c.Error)) << View->LabelStatus->text().toStdString();
        EXPECT_TRUE(Drawn<TGraph2D::TLine>().empty());
    }
    EXPECT_EQ(FieldColor(View->EditLoads), FieldColorError);
    // Empty fields are the defaults: half and twice the series resonance,
    // the five loads of I'out.
    View->SetSettings({});
    const TDesignView::TRequestOrError Read = View->ReadRequest(TDesignKind::Gain, Inputs());
    EXPECT_TRUE(Read.Error.isEmpty());
    EXPECT_EQ(Read.Request.FMin, SeriesResonance(Form->Sim()) / 2);
    EXPECT_EQ(Read.Request.FMax, 2 * SeriesResonance(Form->Sim()));
    EXPECT_EQ(Read.Request.Loads, DefaultLoads(Form->LastParams().Iout));
    EXPECT_EQ(View->ReadRequest(TDesignKind::ZvsMap, Inputs()).Request.Loads, DefaultZvsLoads(Form->LastParams().Iout));
    EXPECT_EQ(FieldColor(View->EditLoads), FieldColorNormal);
}

}  // namespace

namespace {

// The design views in the window: selected on the Show page, their chart
// takes the plot's place and their settings go into the parameter file.
class WindowDesignTest : public FileWindowTest {
protected:
    TDesignView& Design() const { return *Form->DesignView(); }
    QString File(const QString& Name) const { return Dir.filePath(Name); }
    QTemporaryDir Dir;
};

TEST_F(WindowDesignTest, GainViewReplacesThePlotAndShowsACurvePerLoad)
{
    Form->show();
    Design().SetSettings({QStringLiteral("100k"), QStringLiteral("250k"), 12, true, Local(QStringLiteral("0.5; 1; 1.5"))});
    Form->Option(TWindowOption::GainView)->setChecked(true);
    Design().WaitForIdle();
    EXPECT_TRUE(Design().isVisible());
    EXPECT_FALSE(Form->PlotWidget()->isVisible());
    ASSERT_TRUE(Design().ShownGain().has_value()) << Design().LabelStatus->text().toStdString();
    int Exact = 0;
    for (TGraph2D::TRenderObj* Object : Design().Chart->RenderObjects)
        if (auto* Line = dynamic_cast<TGraph2D::TLine*>(Object); Line && Line->Style == TLineStyle::Solid) {
            ++Exact;
            EXPECT_EQ(Line->Points.size(), 12u) << Line->Name.toStdString();
        }
    EXPECT_EQ(Exact, 3);
    // The picture the window saves is the chart's, with its caption.
    EXPECT_TRUE(Form->PictureCaption().startsWith(QStringLiteral("Gain curves")));
    EXPECT_EQ(Form->Picture().width(), Design().Chart->width());

    // The map, then the plot again.
    Form->Option(TWindowOption::ZvsMapView)->setChecked(true);
    Design().WaitForIdle();
    ASSERT_TRUE(Design().ShownMap().has_value());
    EXPECT_EQ(Design().ShownMap()->Loads.size(), 3u);
    Form->Option(TWindowOption::SteadyView)->setChecked(true);
    EXPECT_FALSE(Design().isVisible());
    EXPECT_TRUE(Form->PlotWidget()->isVisible());
    EXPECT_TRUE(Form->LastResult().OperatingPoint.Valid);
}

// An edit while the curves are computed: the recompute runs at once (the
// workers have simulations of their own), cancels the running curves and
// starts them anew with the edited value once they have stopped.
TEST_F(WindowDesignTest, AnEditDuringTheComputationRestartsItWithTheNewValue)
{
    Design().SetSettings({QStringLiteral("60k"), QStringLiteral("300k"), 2000, true, Local(QStringLiteral("0.2; 1"))});
    Form->Option(TWindowOption::GainView)->setChecked(true);
    ASSERT_TRUE(Design().Busy());
    Design().SetSettings({QStringLiteral("100k"), QStringLiteral("200k"), 4, true, QStringLiteral("1")});
    Enter(Form->Field(TInputField::Vin), QStringLiteral("400"));
    EXPECT_EQ(Form->Sim().Params.Vin, 400) << "the recompute did not wait";
    Design().WaitForIdle();  // the cancelled run ends and the new one runs
    ASSERT_TRUE(Design().ShownGain().has_value()) << Design().LabelStatus->text().toStdString();
    EXPECT_EQ(Design().ShownGain()->Frequencies.size(), 4u);
    EXPECT_EQ(Form->Sim().Params.Vin, 400);
    // The family shown is that of Vin = 400 V.
    TGainRequest Request = Design().ReadRequest(TDesignKind::Gain, {InputsOf(Form->Sim()), Form->LastParams().Iout, Form->LastParams().Vf}).Request;
    const TGainCurves Expected = ComputeGainCurves(Form->Sim(), Request);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_TRUE(SameBits(Design().ShownGain()->Points[0][k].VoutSecondary, Expected.Points[0][k].VoutSecondary));
}

// Closing the window while the points are computed stops the workers
// before the engine's intervals go.
TEST_F(WindowDesignTest, ClosingTheWindowDuringTheComputationEndsIt)
{
    Design().SetSettings({QString(), QString(), 3000, true, QString()});
    Form->Option(TWindowOption::ZvsMapView)->setChecked(true);
    ASSERT_TRUE(Design().Busy());
    QTest::qWait(50);
    // The changed settings are unsaved work: the question is answered
    // Discard from inside its own event loop.
    QTimer Answer;
    Answer.setInterval(10);
    QObject::connect(&Answer, &QTimer::timeout, [] {
        if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            Box->button(QMessageBox::Discard)->click();
    });
    Answer.start();
    EXPECT_TRUE(Form->close());
    Answer.stop();
    Form.reset();
    // The engine is usable again at once.
    Form = std::make_unique<TMainWindow>();
    EXPECT_TRUE(Form->LastResult().OperatingPoint.Valid) << Form->LastResult().OperatingPoint.Reason.toStdString();
}

TEST_F(WindowDesignTest, SettingsAreSavedAndReadBackAndOldFilesGiveTheDefaults)
{
    // Every setting away from its default: the range, the spacing, the
    // family's values, both axes, the family and the map's quantity, and the
    // target line.
    const TDesignSettings Typed{QStringLiteral("80k"), QStringLiteral("1.2M"), 250, false,
                                Local(QStringLiteral("2.3; 9.6")), true, true, TGainFamily::Resistance, true};
    Design().SetSettings(Typed);
    Form->TargetField()->setText(Local(QStringLiteral("48.5")));
    Form->SetFilePath(File(QStringLiteral("design.ini")));
    Form->SaveFile(nullptr);
    const TParameterSet Saved = TParameterSet::Load(Form->FilePath());
    EXPECT_EQ(Saved.GainFrom, Typed.From);
    EXPECT_EQ(Saved.GainPoints, 250);
    EXPECT_FALSE(Saved.GainLog);
    EXPECT_EQ(Saved.GainFamily, TGainFamily::Resistance);

    Form.reset();
    Form = std::make_unique<TMainWindow>();
    ASSERT_NE(Design().Settings(), Typed);
    Form->SetFilePath(File(QStringLiteral("design.ini")));
    Form->OpenFile(nullptr);
    EXPECT_EQ(Design().Settings(), Typed);
    EXPECT_EQ(Form->TargetField()->text(), Local(QStringLiteral("48.5")));
    // The picture follows the opened choices, not only the fields.
    EXPECT_TRUE(Design().Display.Normalised);
    EXPECT_TRUE(Design().Display.RelativeFrequency);
    EXPECT_TRUE(Design().Display.MapMargin);
    EXPECT_TRUE(Design().LabelLoads->text().contains(QStringLiteral("R (secondary)")));
    EXPECT_FALSE(Form->isWindowModified());

    // A file from before the design views: the defaults.
    QFile Old(File(QStringLiteral("old.ini")));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("[Elements]\r\nVin=300\r\n[Show]\r\nSteps=20\r\n");
    Old.close();
    Form->SetFilePath(Old.fileName());
    Form->OpenFile(nullptr);
    EXPECT_EQ(Design().Settings(), TDesignSettings{});
    EXPECT_EQ(Form->TargetField()->text(), QStringLiteral("18"));
    EXPECT_FALSE(Design().Display.Normalised);
    EXPECT_FALSE(Design().Display.MapMargin);
}

TEST_F(WindowDesignTest, RangeViewMapsTheRegulatedCellsWithCornersAndReadout)
{
    Form->show();
    // Empty target: the V'out the steady state shows, so the nominal cell is
    // regulated at the fields' own on-time.
    Design().SetRangeSettings({QString(), QString(), QString(), 3, QString(), QString(), 2, QString(), QString(),
                               QStringLiteral("i1_rms")});
    Form->Option(TWindowOption::RangeView)->setChecked(true);
    Design().WaitForIdle();
    EXPECT_FALSE(Form->PlotWidget()->isVisible());
    ASSERT_TRUE(Design().ShownRange().has_value()) << Design().LabelStatus->text().toStdString();
    const TOperatingRange& Range = *Design().ShownRange();
    ASSERT_EQ(Range.Request.Vins.size(), 3u);
    ASSERT_EQ(Range.Request.Loads.size(), 2u);
    EXPECT_NEAR(Range.Request.Vins[1], Form->Sim().Params.Vin, 1e-9L * Form->Sim().Params.Vin);
    const TRangeCell& Nominal = Range.Cells[1][1];
    ASSERT_TRUE(Nominal.Valid) << Nominal.Reason.toStdString();
    EXPECT_NEAR(Nominal.Ton, Form->Sim().Params.Ton, 1e-6L * Form->Sim().Params.Ton);

    // The map colours the picked quantity.
    const TGraph2D::TColorMap* Cells = nullptr;
    for (TGraph2D::TRenderObj* Object : Design().Chart->RenderObjects)
        if (auto* Map = dynamic_cast<TGraph2D::TColorMap*>(Object); Map && Map->FillCells)
            Cells = Map;
    ASSERT_NE(Cells, nullptr);
    EXPECT_EQ(Cells->Values[1][1], Nominal.Point.I1Rms);

    // The readout names the cell under the mouse with its figures.
    const QStringList Lines = Design().RangeReadout(Range.Request.Vins[1], Range.Request.Loads[1]);
    ASSERT_GE(Lines.size(), 3);
    EXPECT_TRUE(Lines.join(QLatin1Char('\n')).contains(QStringLiteral("i_1 rms = "))) << Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Design().RangeReadout(0, 0).isEmpty());

    // Corners: 3 Vin × 2 loads, one column per figure, the worst marked bold.
    ASSERT_TRUE(Design().CornersTable->isVisible());
    EXPECT_EQ(Design().CornersTable->rowCount(), 6);
    // Without a loss input, no loss figure: the table is the one of before.
    const int Figures = static_cast<int>(RangeQuantitiesOf(Range.Request).size());
    EXPECT_EQ(Figures + 2, static_cast<int>(RangeQuantities().size()));
    EXPECT_EQ(Design().CornersTable->columnCount(), Figures + 2);
    int Bold = 0;
    for (int Row = 0; Row < 6; ++Row)
        for (int Column = 2; Column < Design().CornersTable->columnCount(); ++Column)
            Bold += Design().CornersTable->item(Row, Column)->font().bold() ? 1 : 0;
    EXPECT_GE(Bold, Figures);

    // Another quantity redraws the same cells without a new computation.
    Design().ComboQuantity->setCurrentIndex(0);
    EXPECT_FALSE(Design().Busy());
    EXPECT_TRUE(Design().Caption().contains(QStringLiteral(": f over Vin and load")));
    // A saved picture has no readout: its caption names the small squares
    // exactly where some cell has them.
    bool AnyTwoOnTimes = false;
    for (const std::vector<TRangeCell>& Row : Range.Cells)
        for (const TRangeCell& RangeCell : Row)
            AnyTwoOnTimes = AnyTwoOnTimes || (RangeCell.Valid && RangeCell.TwoOnTimes);
    EXPECT_EQ(Design().Caption().contains(QStringLiteral("small squares")), AnyTwoOnTimes);

    // A loss input: the cells carry their budget, the table its two columns
    // with their worst corners, the map and the readout the efficiency.
    Enter(Form->LossField(TLossKey::R1), QStringLiteral("0.1"));
    Design().WaitForIdle();
    ASSERT_TRUE(Design().ShownRange().has_value()) << Design().LabelStatus->text().toStdString();
    const TOperatingRange Lossy = *Design().ShownRange();
    const TRangeCell& Cell = Lossy.Cells[1][1];
    ASSERT_TRUE(Cell.Valid && Cell.Losses.Valid) << Cell.Losses.Reason.toStdString();
    EXPECT_NEAR(Cell.Losses.R1, Cell.Point.I1Rms * Cell.Point.I1Rms * 0.1L, 1e-9L * Cell.Losses.R1);
    EXPECT_EQ(Design().CornersTable->columnCount(), static_cast<int>(RangeQuantities().size()) + 2);
    int LossColumnsBold = 0;
    for (int Row = 0; Row < 6; ++Row)
        for (int Column = Figures + 2; Column < Figures + 4; ++Column)
            LossColumnsBold += Design().CornersTable->item(Row, Column)->font().bold() ? 1 : 0;
    EXPECT_GE(LossColumnsBold, 2);
    Design().ComboQuantity->setCurrentIndex(Design().ComboQuantity->findData(QStringLiteral("efficiency")));
    EXPECT_TRUE(Design().Caption().contains(QStringLiteral(": efficiency over Vin and load")))
        << Design().Caption().toStdString();
    const TGraph2D::TColorMap* Efficiency = nullptr;
    for (TGraph2D::TRenderObj* Object : Design().Chart->RenderObjects)
        if (auto* Map = dynamic_cast<TGraph2D::TColorMap*>(Object); Map && Map->FillCells)
            Efficiency = Map;
    ASSERT_NE(Efficiency, nullptr);
    EXPECT_EQ(Efficiency->Values[1][1], 100 * Cell.Losses.Efficiency);
    const QString Readout = Design().RangeReadout(Lossy.Request.Vins[1], Lossy.Request.Loads[1]).join(QLatin1Char('\n'));
    EXPECT_TRUE(Readout.contains(QStringLiteral("efficiency = "))) << Readout.toStdString();
    EXPECT_TRUE(Readout.contains(QStringLiteral("total loss = "))) << Readout.toStdString();
}

TEST_F(WindowDesignTest, RangeSettingsLiveInTheirOwnSection)
{
    const TRangeSettings Typed{Local(QStringLiteral("18.5")), QStringLiteral("300"), QStringLiteral("420"), 7,
                               Local(QStringLiteral("0.2")), QStringLiteral("1"), 4, QStringLiteral("60k"),
                               QStringLiteral("400k"), QStringLiteral("vcres_peak")};
    Design().SetRangeSettings(Typed);
    Form->SetFilePath(File(QStringLiteral("range.ini")));
    Form->SaveFile(nullptr);
    const TParameterSet Saved = TParameterSet::Load(Form->FilePath());
    EXPECT_EQ(Saved.RangeVinPoints, 7);
    EXPECT_EQ(Saved.RangeQuantity, QStringLiteral("vcres_peak"));
    Form.reset();
    Form = std::make_unique<TMainWindow>();
    Form->SetFilePath(File(QStringLiteral("range.ini")));
    Form->OpenFile(nullptr);
    EXPECT_EQ(Design().RangeSettings(), Typed);

    // Without the section: the defaults.
    QFile Old(File(QStringLiteral("old.ini")));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("[Elements]\r\nVin=300\r\n");
    Old.close();
    Form->SetFilePath(Old.fileName());
    Form->OpenFile(nullptr);
    EXPECT_EQ(Design().RangeSettings(), TRangeSettings{});
}

TEST_F(DesignViewTest, RangeFieldsThatDoNotReadAreNamed)
{
    TDesignInputs In = Inputs();
    In.OperatingVout = 18;
    View->SetRangeSettings({QStringLiteral("abc"), QString(), QString(), 5, QString(), QString(), 10, QString(),
                            QString(), QStringLiteral("frequency")});
    EXPECT_TRUE(View->ReadRangeRequest(In).Error.startsWith(QStringLiteral("range V'out: \"abc\"")))
        << View->ReadRangeRequest(In).Error.toStdString();
    View->SetRangeSettings({QString(), QStringLiteral("420"), QStringLiteral("300"), 5, QString(), QString(), 10,
                            QString(), QString(), QStringLiteral("frequency")});
    EXPECT_TRUE(View->ReadRangeRequest(In).Error.startsWith(QStringLiteral("Vin from, to:")))
        << View->ReadRangeRequest(In).Error.toStdString();
    View->SetRangeSettings({});
    const TDesignView::TRangeRequestOrError Read = View->ReadRangeRequest(In);
    ASSERT_TRUE(Read.Error.isEmpty()) << Read.Error.toStdString();
    EXPECT_EQ(Read.Request.Target, 18);
    EXPECT_EQ(Read.Request.Vins.size(), 5u);
    EXPECT_EQ(Read.Request.Loads.size(), 10u);
    EXPECT_NEAR(Read.Request.Loads.back(), In.Iout, 1e-15L);
}

}  // namespace
