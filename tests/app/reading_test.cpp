// Reading the answer in the window: the rectifier's forward drop between the
// shown output and the engine's clamp, and the operating-point panel beside
// the plot.
#include "windowfixture.h"

#include "Graph2D.h"
#include "fieldcolor.h"
#include "operatingpanel.h"
#include "plotpicture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <vector>

#include <cmath>

using namespace srccalc;

namespace {

using ReadingTest = WindowTest;
using ReadingFileTest = FileWindowTest;

// The default ü: every clamp shift below is ü·2·Vf = 20·Vf.
constexpr Extended DefaultRatio = 10;

// With the output voltage given, the engine runs at the typed V'out plus the
// bridge's two drops referred to the primary, and a drop of 0 leaves the
// typed value's bits as they are.
TEST_F(ReadingTest, TheClampIsTheOutputPlusTwoForwardDrops)
{
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Enter(Form->Field(TInputField::Vout), QStringLiteral("180"));
    EXPECT_TRUE(SameBits(Form->Sim().Params.Vout, 180));

    const struct {
        const char* Vf;
        Extended Clamp;
    } Cases[] = {{"0", 180}, {"0.5", 190}, {"0.7", 180 + DefaultRatio * 2 * 0.7L}, {"1", 200}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Vf);
        Enter(Form->Field(TInputField::Vf), QString::fromLatin1(c.Vf));
        EXPECT_FALSE(Form->Sim().ParamsInvalid);
        EXPECT_EQ(Form->Sim().Params.Vout, c.Clamp);
        EXPECT_TRUE(Form->LastResult().OperatingPoint.Valid);
        EXPECT_NEAR(static_cast<double>(Form->LastResult().OperatingPoint.VoutPrimary), 180, 1e-12);
    }
}

// With the current given the search finds the same clamp whatever the drop
// (the circuit the engine sees does not change); the shown V'out is that
// clamp less ü·2·Vf.
TEST_F(ReadingTest, TheShownOutputIsBehindTheDiodes)
{
    ASSERT_TRUE(Form->Option(TWindowOption::IoutGiven)->isChecked());
    Enter(Form->Field(TInputField::Vf), QStringLiteral("0"));
    const Extended Clamp = Form->LastView().VoutEstimate;
    EXPECT_EQ(Form->Field(TInputField::Vout)->text(), FormatSI(static_cast<double>(Clamp), 4));

    Enter(Form->Field(TInputField::Vf), QStringLiteral("0.5"));
    EXPECT_TRUE(SameBits(Form->LastView().VoutEstimate, Clamp));
    const Extended Behind = Clamp - DefaultRatio * 2 * 0.5L;
    EXPECT_EQ(Form->Field(TInputField::Vout)->text(), FormatSI(static_cast<double>(Behind), 4));
    EXPECT_EQ(Form->Field(TInputField::VoutSecondary)->text(),
              FormatSI(static_cast<double>(Behind / DefaultRatio), 4));
}

TEST_F(ReadingTest, ANegativeOrUnreadableDropGivesNoRun)
{
    Enter(Form->Field(TInputField::Vf), QStringLiteral("-0.5"));
    EXPECT_FALSE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
    EXPECT_FALSE(Form->LastResult().OperatingPoint.Valid);
    // Nothing ran: the result field holds no output voltage.
    EXPECT_EQ(Form->Field(TInputField::Vout)->text(), QString()) << "no output voltage to show";
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Enter(Form->Field(TInputField::Vout), QStringLiteral("180"));
    EXPECT_FALSE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
    EXPECT_FALSE(Form->LastResult().OperatingPoint.Valid);

    Enter(Form->Field(TInputField::Vf), QStringLiteral("half a volt"));
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Vf)), FieldColorError);
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden()) << "the red field marks the fault";
    EXPECT_FALSE(Form->LastResult().OperatingPoint.Valid);

    Enter(Form->Field(TInputField::Vf), QStringLiteral("0"));
    EXPECT_FALSE(Form->Sim().ParamsInvalid);
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
    EXPECT_TRUE(Form->LastResult().OperatingPoint.Valid);
}

TEST_F(ReadingFileTest, AFileWithoutTheDropReadsAnIdealRectifier)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("old.ini"));
    QFile Old(Path);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("[Elements]\r\nVin=400\r\nVout=180\r\nCalcI=0\r\n");
    Old.close();
    Form->Field(TInputField::Vf)->setText(QStringLiteral("0.8"));
    Form->SetFilePath(Path);
    Form->OpenFile(nullptr);
    Form->Recompute(nullptr);
    EXPECT_EQ(Form->Field(TInputField::Vf)->text(), QStringLiteral("0"));
    EXPECT_EQ(Form->LastParams().Vf, 0);
    EXPECT_EQ(Form->Sim().Params.Vout, 180);
}

// The panel stands beside the plot in both time views, whatever page is
// open, and gives way to the load sweep, which has no single period.
TEST_F(ReadingTest, ThePanelShowsTheTimeViewsFigures)
{
    for (QRadioButton* View : {Form->Option(TWindowOption::StartupView), Form->Option(TWindowOption::SteadyView)}) {
        View->setChecked(true);
        Form->Recompute(nullptr);
        for (QWidget* Page : {WindowControl<QWidget>(*Form, "ElementsPage"), WindowControl<QWidget>(*Form, "LogPage")}) {
            WindowControl<QTabWidget>(*Form, "Pages")->setCurrentWidget(Page);
            EXPECT_FALSE(WindowControl<TOperatingPanel>(*Form, "PanelOperatingPoint")->isHidden());
        }
        ASSERT_TRUE(Form->LastResult().OperatingPoint.Valid) << Form->LastResult().OperatingPoint.Reason.toStdString();
        const QString Text = WindowControl<TOperatingPanel>(*Form, "PanelOperatingPoint")->TableText();
        EXPECT_TRUE(Text.contains(PanelFigure(Form->LastResult().OperatingPoint.Frequency,
                                                            QStringLiteral("Hz"))));
        EXPECT_TRUE(Text.contains(
            PanelFigure(Form->LastResult().OperatingPoint.I1Rms, QStringLiteral("A"))));
        EXPECT_TRUE(Text.contains(QStringLiteral("ZVS")));
    }
    // The delivered current is the period's charge: in the steady state it
    // meets the requested I'out, which the start-up does not.
    EXPECT_NEAR(static_cast<double>(Form->LastResult().OperatingPoint.IoutPrimary), 1, 2e-3);

    Form->Option(TWindowOption::LossSweepView)->setChecked(true);
    EXPECT_TRUE(WindowControl<TOperatingPanel>(*Form, "PanelOperatingPoint")->isHidden());
    EXPECT_FALSE(Form->LastResult().OperatingPoint.Valid);
}

TEST_F(ReadingTest, ARejectedValueLeavesThePanelWithItsReason)
{
    Enter(Form->Field(TInputField::Lh), QStringLiteral("-1m"));
    ASSERT_TRUE(Form->Sim().ParamsInvalid);
    EXPECT_FALSE(Form->LastResult().OperatingPoint.Valid);
    EXPECT_TRUE(WindowControl<TOperatingPanel>(*Form, "PanelOperatingPoint")->TableText().contains(QStringLiteral("No figures")));
    EXPECT_TRUE(WindowControl<TOperatingPanel>(*Form, "PanelOperatingPoint")->TableText().contains(QStringLiteral("out of its range")));
}

}  // namespace

namespace {

// The plot of a shown window: mouse and keys go through the event system.
class PlotReadingTest : public FileWindowTest {
protected:
    void SetUp() override
    {
        FileWindowTest::SetUp();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Plot = Form->PlotWidget();
        ASSERT_GT(Plot->width(), 200);
        ASSERT_GT(Plot->height(), 200);
    }

    // The interval whose window holds t, first one first, as the plot's
    // pieces answer: the engine's own value of the waveform there.
    const Interval* IntervalAt(Extended t) const
    {
        for (const auto& Interval : Form->Sim().Shown.Intervals)
            if (Interval->TStart <= t && t <= Interval->TEnd)
                return Interval.get();
        return nullptr;
    }

    struct TRange {
        Extended Min, Max;
    };
    std::vector<TRange> Ranges() const
    {
        std::vector<TRange> All;
        for (const TGraph2D::TAxis* Axis : Plot->XAxes)
            All.push_back({Axis->Min, Axis->Max});
        for (const TGraph2D::TAxis* Axis : Plot->YAxes)
            All.push_back({Axis->Min, Axis->Max});
        return All;
    }
    void ExpectRanges(const std::vector<TRange>& Expected) const
    {
        const std::vector<TRange> Now = Ranges();
        ASSERT_EQ(Now.size(), Expected.size());
        for (std::size_t k = 0; k < Now.size(); ++k) {
            EXPECT_TRUE(SameBits(Now[k].Min, Expected[k].Min)) << "axis " << k;
            EXPECT_TRUE(SameBits(Now[k].Max, Expected[k].Max)) << "axis " << k;
        }
    }

    TGraph2D* Plot = nullptr;
};

TEST_F(PlotReadingTest, TheReadoutGivesTheEnginesValuesAtTheMouse)
{
    // Plain functions, not pointers to the virtual members: GCC's bounds
    // check misreads an indexed pointer to a virtual member as an index.
    using TEval = Extended (*)(const Interval&, Extended);
    const struct {
        const char* Name;
        TEval Eval;
    } Waveforms[] = {
        {"i_1", [](const Interval& s, Extended t) { return s.I1(t); }},
        {"i_h", [](const Interval& s, Extended t) { return s.Ih(t); }},
        {"i_2*", [](const Interval& s, Extended t) { return s.I2(t); }},
        {"v_Lh", [](const Interval& s, Extended t) { return s.VLh(t); }},
        {"v_mid", [](const Interval& s, Extended t) { return s.VMid(t); }},
        {"v_Cres", [](const Interval& s, Extended t) { return s.VCres(t); }},
        {"i_sec", [](const Interval& s, Extended t) { return s.ISec(t); }}};
    for (const int Column : {3, Plot->width() / 3, Plot->width() / 2 + 1, Plot->width() - 5}) {
        SCOPED_TRACE(Column);
        QTest::mouseMove(Plot, QPoint(Column, Plot->height() / 2));
        ASSERT_TRUE(Plot->ReadoutActive);
        ASSERT_EQ(Plot->ReadoutPosition.x(), Column);
        const Extended t = Plot->XAxes[0]->PixelToValue(Column);
        const Interval* Interval = IntervalAt(t);
        ASSERT_NE(Interval, nullptr);
        const std::vector<TGraph2D::TReading> Readings = Plot->ReadingsAt(t);
        ASSERT_EQ(Readings.size(), std::size(Waveforms));
        for (std::size_t k = 0; k < Readings.size(); ++k) {
            EXPECT_EQ(Readings[k].Name, QLatin1String(Waveforms[k].Name));
            const Extended Engine = Waveforms[k].Eval(*Interval, t - Interval->TStart);
            EXPECT_TRUE(SameBits(Readings[k].Value, Engine)) << Waveforms[k].Name;
            EXPECT_EQ(Readings[k].Unit, QLatin1String(Waveforms[k].Name[0] == 'i' ? "A" : "V"));
        }
        const QStringList Lines = Plot->ReadoutLines(Column);
        EXPECT_TRUE(Lines.front().contains(QStringLiteral("state ") + QString::fromStdString(Form->Sim().StateName(Interval->State))))
            << Lines.front().toStdString();
        EXPECT_TRUE(Lines.front().contains(
            FormatWithUnit(static_cast<double>(t), 5, QStringLiteral("s"))));
    }
}

// Shift and a drag zooms into the box; Home and the context menu's "Reset
// zoom" bring back the view the recompute's auto zoom chose.
TEST_F(PlotReadingTest, BoxZoomAndItsReset)
{
    // The window's auto zoom at the size the plot has now (the recompute
    // fitted the axes before the window was shown).
    Form->ResetView(nullptr);
    const std::vector<TRange> AutoZoomed = Ranges();
    const QPoint From(100, 60);
    const QPoint To(300, 200);
    const Extended WantMin = Plot->XAxes[0]->PixelToValue(From.x());
    const Extended WantMax = Plot->XAxes[0]->PixelToValue(To.x() + 1);
    const Extended WantTop = Plot->YAxes[1]->PixelToValue(From.y());

    QTest::mousePress(Plot, Qt::LeftButton, Qt::ShiftModifier, From);
    QTest::mouseMove(Plot, To);
    EXPECT_TRUE(Plot->BoxZooming);
    QTest::mouseRelease(Plot, Qt::LeftButton, Qt::ShiftModifier, To);
    EXPECT_FALSE(Plot->BoxZooming);
    EXPECT_TRUE(SameBits(Plot->XAxes[0]->Min, WantMin));
    EXPECT_TRUE(SameBits(Plot->XAxes[0]->Max, WantMax));
    EXPECT_TRUE(SameBits(Plot->YAxes[1]->Max, WantTop));

    QTest::keyClick(Plot->KeyEdit, Qt::Key_Home);
    ExpectRanges(AutoZoomed);

    // A drag without Shift pans; the context menu resets that as well.
    QTest::mousePress(Plot, Qt::LeftButton, Qt::NoModifier, From);
    QTest::mouseMove(Plot, To);
    QTest::mouseRelease(Plot, Qt::LeftButton, Qt::NoModifier, To);
    EXPECT_FALSE(SameBits(Plot->XAxes[0]->Min, AutoZoomed[0].Min)) << "did not pan";
    QTest::mouseClick(Plot, Qt::RightButton, Qt::NoModifier, From);
    ASSERT_NE(Plot->ContextMenu, nullptr);
    QAction* Reset = nullptr;
    for (QAction* Action : Plot->ContextMenu->actions())
        if (Action->text() == QStringLiteral("Reset zoom"))
            Reset = Action;
    ASSERT_NE(Reset, nullptr);
    Plot->ContextMenu->hide();
    Reset->trigger();
    ExpectRanges(AutoZoomed);
}

// The legend lists every waveform under its name, i_sec and v_mid among
// them; a click hides a curve: gone from the readout and from the fit.
TEST_F(PlotReadingTest, TheLegendHidesAndShowsACurve)
{
    std::vector<TGraph2D::TLegendEntry> Entries = Plot->LegendEntries();
    std::vector<QString> Names;
    for (const auto& e : Entries)
        Names.push_back(e.Name);
    EXPECT_EQ(Names, (std::vector<QString>{"i_1", "i_h", "i_2*", "v_Lh", "v_mid", "v_Cres",
                                           "i_sec"}));
    EXPECT_NE(Entries.back().Color, Entries.front().Color) << "i_sec drawn like i_1";
    EXPECT_NE(Entries.back().Style, Entries.front().Style) << "i_sec drawn like i_1";

    Form->ResetView(nullptr);
    const Extended CurrentTop = Plot->YAxes[0]->Max;
    const QRect ISecBox = Plot->LegendBoxes().back();
    QTest::mouseClick(Plot, Qt::LeftButton, Qt::NoModifier, ISecBox.center());
    EXPECT_TRUE(Plot->CurveHidden(QStringLiteral("i_sec")));
    EXPECT_EQ(Plot->ReadingsAt(Plot->XAxes[0]->Max / 2).size(), 6u);
    QTest::keyClick(Plot->KeyEdit, Qt::Key_Home);
    EXPECT_LT(Plot->YAxes[0]->Max, CurrentTop) << "the fit still makes room for i_sec";

    QTest::mouseClick(Plot, Qt::LeftButton, Qt::NoModifier, ISecBox.center());
    EXPECT_FALSE(Plot->CurveHidden(QStringLiteral("i_sec")));
    QTest::keyClick(Plot->KeyEdit, Qt::Key_Home);
    EXPECT_TRUE(SameBits(Plot->YAxes[0]->Max, CurrentTop));
}

// Gray pixels of the legend's frame inside the picture's top right quarter.
bool HasLegendFrame(const QImage& Picture)
{
    const QRgb Frame = qRgb(0x80, 0x80, 0x80);
    int Count = 0;
    for (int y = 0; y < Picture.height() / 2; ++y)
        for (int x = Picture.width() / 2; x < Picture.width(); ++x)
            if ((Picture.pixel(x, y) & 0xFFFFFF) == (Frame & 0xFFFFFF))
                ++Count;
    return Count > 100;
}

// Dark pixels (the caption's text) in the strip under the plot.
bool HasCaption(const QImage& Picture, int StripHeight)
{
    for (int y = Picture.height() - StripHeight; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width() / 2; ++x)
            if (qGray(Picture.pixel(x, y)) < 80)
                return true;
    return false;
}

TEST_F(PlotReadingTest, SavedPicturesHaveTheSizeTheLegendAndTheCaption)
{
    QTemporaryDir Dir;
    const QSize Size(640, 420);
    const QString Caption = Form->PictureCaption();
    ASSERT_TRUE(Caption.contains(QStringLiteral("ZVS")));

    const QString Png = Dir.filePath(QStringLiteral("plot.png"));
    plotpicture::Save(*Plot, Png, Size, Caption);
    const QImage Saved(Png);
    ASSERT_FALSE(Saved.isNull());
    EXPECT_EQ(Saved.size(), Size);
    EXPECT_TRUE(HasLegendFrame(Saved));
    EXPECT_TRUE(HasCaption(Saved, 20));

    const QString Svg = Dir.filePath(QStringLiteral("plot.svg"));
    plotpicture::Save(*Plot, Svg, Size, Caption);
    QSvgRenderer Drawing(Svg);
    ASSERT_TRUE(Drawing.isValid());
    // The drawing's own coordinates span the asked size; its stated size is
    // in millimetres, which come back within a pixel of it.
    EXPECT_EQ(Drawing.viewBox(), QRect(QPoint(0, 0), Size));
    EXPECT_NEAR(Drawing.defaultSize().width(), Size.width(), 1);
    EXPECT_NEAR(Drawing.defaultSize().height(), Size.height(), 1);
    QImage Rendered(Size, QImage::Format_RGB32);
    Rendered.fill(Qt::white);
    QPainter Canvas(&Rendered);
    Drawing.render(&Canvas);
    Canvas.end();
    EXPECT_TRUE(HasLegendFrame(Rendered));

    // Without the legend the same picture has no frame: the check sees it.
    Plot->ShowLegend = false;
    EXPECT_FALSE(HasLegendFrame(plotpicture::Render(*Plot, Size, Caption)));
    Plot->ShowLegend = true;

    // The widget keeps its size.
    EXPECT_NE(Plot->size(), Size);
    EXPECT_EQ(Plot->Bitmap.size(), Plot->size());

    EXPECT_THROW(plotpicture::Save(*Plot, Dir.filePath(QStringLiteral("no/such/folder.png")),
                                    Size, Caption),
                 std::runtime_error);
}

TEST_F(PlotReadingTest, ShortcutsOfTheFileMenu)
{
    QTemporaryDir Dir;
    Form->SetFilePath(Dir.filePath(QStringLiteral("set.ini")));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));

    // Ctrl+S saves to the current parameter file without asking.
    Form->Field(TInputField::Vin)->setFocus();
    QTest::keyClick(Form->Field(TInputField::Vin), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(Form->FilePath()));

    // Ctrl+C over the plot copies the picture, not the (empty) text.
    QGuiApplication::clipboard()->clear();
    Plot->KeyEdit->setFocus();
    QTest::keyClick(Plot->KeyEdit, Qt::Key_C, Qt::ControlModifier);
    const QImage Copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(Copied.size(), plotpicture::SizeWithCaption(*Plot, Form->PictureCaption()));

    // Ctrl+O and Ctrl+Shift+S open dialogs; their actions are only counted.
    for (QAction* Action : {WindowControl<QAction>(*Form, "MenuOpen"), WindowControl<QAction>(*Form, "MenuSaveAs")})
        QObject::disconnect(Action, &QAction::triggered, nullptr, nullptr);
    QSignalSpy Opened(WindowControl<QAction>(*Form, "MenuOpen"), &QAction::triggered);
    QSignalSpy SavedAs(WindowControl<QAction>(*Form, "MenuSaveAs"), &QAction::triggered);
    QTest::keyClick(Form->Field(TInputField::Vin), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(Form->Field(TInputField::Vin), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Opened.count(), 1);
    EXPECT_EQ(SavedAs.count(), 1);

    QTest::keyClick(Form->Field(TInputField::Vin), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Form->isVisible());
}

}  // namespace

namespace {

using FieldHelpTest = WindowTest;

// The notice keeps its text and names the fields to fix with their range.
TEST_F(FieldHelpTest, TheRangeNoticeNamesTheFieldsOutOfRange)
{
    const QString Notice = WindowControl<QLabel>(*Form, "LabelAlert")->text();
    Enter(Form->Field(TInputField::Lh), QStringLiteral("-1m"));
    ASSERT_FALSE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelAlert")->text(), Notice);
    EXPECT_FALSE(WindowControl<QLabel>(*Form, "LabelAlertFields")->isHidden());
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelAlertFields")->text(), QStringLiteral("Lh: must be greater than 0"));

    Enter(Form->Field(TInputField::Toff), QStringLiteral("0"));
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelAlertFields")->text(),
              QStringLiteral("Lh: must be greater than 0; Toff: must be greater than 0"));

    Enter(Form->Field(TInputField::Lh), QStringLiteral("700u"));
    Enter(Form->Field(TInputField::Toff), QStringLiteral("50n"));
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelAlertFields")->isHidden());
}

// A secondary-side field shown instead of its twin is the one named.
TEST_F(FieldHelpTest, TheShownTwinIsChecked)
{
    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
    Enter(Form->Field(TInputField::R2Secondary), QStringLiteral("-1"));
    ASSERT_FALSE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
    // No resistance is a real circuit; a negative one is not.
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelAlertFields")->text(), QStringLiteral("R2 (secondary side): must be 0 or greater"));
}

TEST_F(FieldHelpTest, EveryFieldExplainsItself)
{
    const struct {
        QLineEdit* Field;
        const char* Unit;
    } Fields[] = {{Form->Field(TInputField::Vin), "V"},   {Form->Field(TInputField::Cq1), "F"},  {Form->Field(TInputField::Cq2), "F"},
                  {Form->Field(TInputField::Cres), "F"},  {Form->Field(TInputField::Ls1), "H"},  {Form->Field(TInputField::Ls2), "H"},
                  {Form->Field(TInputField::Lh), "H"},    {Form->Field(TInputField::R2), "\u03A9"}, {Form->Field(TInputField::Iout), "A"},
                  {Form->Field(TInputField::Vout), "V"},  {Form->Field(TInputField::Ls2Secondary), "H"}, {Form->Field(TInputField::R2Secondary), "\u03A9"},
                  {Form->Field(TInputField::IoutSecondary), "A"}, {Form->Field(TInputField::VoutSecondary), "V"}, {Form->Field(TInputField::Vf), "V"},
                  {Form->Field(TInputField::Ton), "s"},   {Form->Field(TInputField::Toff), "s"}};
    for (const auto& f : Fields) {
        const QString Tip = f.Field->toolTip();
        EXPECT_TRUE(Tip.contains(QStringLiteral(", in ") + QString::fromUtf8(f.Unit)))
            << Tip.toStdString();
    }
    EXPECT_TRUE(Form->Field(TInputField::Lh)->toolTip().contains(QStringLiteral("must be greater than 0")));
    EXPECT_TRUE(Form->Field(TInputField::Vf)->toolTip().contains(QStringLiteral("must be 0 or greater")));
    EXPECT_FALSE(Form->Field(TInputField::Ratio)->toolTip().isEmpty());
    EXPECT_FALSE(Form->Field(TInputField::Steps)->toolTip().isEmpty());
}

}  // namespace

namespace {

using LoadAxisTest = WindowTest;

// The sweep's axis carries the current the user types: I'out with the
// primary-referred fields shown, Iout = ü·I'out with the secondary ones.
TEST_F(LoadAxisTest, TheLoadAxisIsInTheTypedCurrent)
{
    Enter(Form->Field(TInputField::Steps), QStringLiteral("3"));
    Form->Option(TWindowOption::LossSweepView)->setChecked(true);
    EXPECT_EQ(Form->PlotWidget()->XAxes[0]->Max, 1);
    EXPECT_EQ(Form->SweepLine(TSweepLine::Vout)->Points.back().X, 1);
    EXPECT_TRUE(Form->PlotWidget()->XAxes[0]->Title.contains(QStringLiteral("I'out")));
    const Extended PrimaryVout = Form->SweepLine(TSweepLine::Vout)->Points.back().Y;

    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
    Form->Recompute(nullptr);
    EXPECT_EQ(Form->PlotWidget()->XAxes[0]->Max, 10);
    EXPECT_EQ(Form->SweepLine(TSweepLine::Vout)->Points.back().X, 10);
    EXPECT_EQ(Form->SweepLoads().back(), 1);
    EXPECT_TRUE(SameBits(Form->SweepLine(TSweepLine::Vout)->Points.back().Y, PrimaryVout));
    EXPECT_TRUE(Form->PlotWidget()->XAxes[0]->Title.contains(QStringLiteral("Iout (secondary")));
}

}  // namespace
