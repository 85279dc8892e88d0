// srccalc-resultsdump: every result of a set of recomputes, written bit for
// bit, so that two builds can be compared with diff. A speed-up of the
// engine or the plot must leave this output unchanged; check-identical.sh
// builds an older revision with this same program and compares.
//
// Covered: the window at 1200 x 700 through the three views and back, with a
// parameter change, a pan, a cached repaint and logging on; the engine alone
// at several operating points. Dumped: the engine's parameters, start values
// and results, every interval's fields, the log, the loss curves, every
// drawable's settings and sample cache, the bitmap, and the exported table.
#include "Graph2D.h"
#include "mainwindow.h"
#include "application.h"
#include "fitplot.h"
#include "enginenames.h"
#include "intervalplot.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

using namespace srccalc;

namespace {


// FitPlot must give the plot exactly this size, or WindowScenarios prints one line and stops; the
// bitmap hash is only comparable between builds at the same size.
const QSize kPlotSize(1200, 700);
// Passed to ExportTable; both builds must use the same count, since it changes the table's byte
// count and hash.
constexpr int kExportSteps = 4000;
// Bits and THash read only this many bytes of each Extended, so any bytes beyond them never enter
// the dump.
constexpr std::size_t kExtendedBytes = 10;

// Prints the bytes from the last to the first as hex, so any single changed bit changes the text;
// a readable value follows in parentheses.
std::string Bits(Extended v)
{
    unsigned char bytes[kExtendedBytes];
    std::memcpy(bytes, &v, kExtendedBytes);
    std::string text;
    char digit[3];
    // Counts i from 9 down to 0; the test before the decrement stops at zero without wrapping the
    // unsigned index.
    for (std::size_t i = kExtendedBytes; i-- > 0;) {
        std::snprintf(digit, sizeof digit, "%02x", bytes[i]);
        text += digit;
    }
    // As printf's %.6Lg, but with '.' whatever locale the toolkit set.
    char readable[48];
    // Six significant digits in general format, e.g. 5e-6 prints as "5e-06" and 380 as "380";
    // status is not checked.
    const auto [end, status] =
        std::to_chars(readable, readable + sizeof readable, v, std::chars_format::general, 6);
    return text + " (" + std::string(readable, end) + ")";
}

void Line(const std::string& text)
{
    // Every line goes to stdout in call order, so the dump's order is the order of the calls
    // below.
    std::printf("%s\n", text.c_str());
}

void Value(const char* name, Extended v)
{
    Line(std::string("  ") + name + " " + Bits(v));
}

// Q1 and Q2 are cast to int so they print as digits; the bracket holds Q1, Q2 and Rectifier side
// by side.
std::string Key(TSwitchState k)
{
    return srccalc::Simulation::StateName(k) + "[" + std::to_string(static_cast<int>(k.Q1)) +
           std::to_string(static_cast<int>(k.Q2)) + std::to_string(k.Rectifier) + "]";
}

// SHA-256 accumulator that condenses large data (samples, pixels, log, table) into one hex line;
// Add(Extended) reads the same ten bytes that Bits prints.
class THash {
public:
    void Add(const void* data, std::size_t size)
    {
        hash_.addData(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    }
    void Add(Extended v) { Add(&v, kExtendedBytes); }
    std::string Hex() const { return hash_.result().toHex().toStdString(); }

private:
    QCryptographicHash hash_{QCryptographicHash::Sha256};
};

void DumpEngine(const srccalc::Simulation& Sim)
{
    Line(" parameters");
    // The listing order is part of the output: reordering these pairs changes the dump even when
    // every value is equal.
    const std::pair<const char*, Extended> parameters[] = {
        {"Vin", Sim.Params.Vin},       {"Vout", Sim.Params.Vout}, {"VcresStart", Sim.Start.Vcres},
        {"IhStart", Sim.Start.Ih}, {"I2Start", Sim.Start.I2}, {"Cq1", Sim.Params.Cq1},
        {"Cq2", Sim.Params.Cq2},       {"Cres", Sim.Params.Cres}, {"Ls1", Sim.Params.Ls1},
        {"Lh", Sim.Params.Lh},         {"Ls2", Sim.Params.Ls2},   {"R2", Sim.Params.R2},
        {"Ton", Sim.Params.Ton},       {"Toff", Sim.Params.Toff}, {"Ratio", Sim.Params.Ratio},
    };
    for (const auto& [name, v] : parameters)
        Value(name, v);
    Line(" results");
    Value("QRes", Sim.Shown.QRes);
    Value("QOut", Sim.Shown.QOut);
    Value("VOnMax", Sim.Shown.VOnMax);
    Value("IOnMax", Sim.Shown.IOnMax);
    Value("IOffMax", Sim.Shown.IOffMax);
    Line(std::string("  ParamsInvalid ") + (Sim.ParamsInvalid ? "true" : "false"));
    Line("  ErrorText \"" + Sim.ErrorText + "\"");

    // A null entry still prints an index line, so later intervals keep their numbers.
    Line(" intervals " + std::to_string(Sim.Shown.Intervals.size()));
    for (std::size_t i = 0; i < Sim.Shown.Intervals.size(); ++i) {
        const Interval* s = Sim.Shown.Intervals[i].get();
        if (!s) {
            Line("  #" + std::to_string(i) + " none");
            continue;
        }
        Line("  #" + std::to_string(i) + " " + Key(s->State) + " -> " + Key(s->NextState) +
             (s->RectPositive ? " +" : " -"));
        Value("TStart", s->TStart);
        Value("TEnd", s->TEnd);
        Value("Vcres0", s->Vcres0);
        Value("Vq2_0", s->Vq2_0);
        Value("Ih0", s->Ih0);
        Value("I2_0", s->I2_0);
        // The two casts are checked independently; each adds only the fields of its own interval
        // kind.
        if (const auto* o = dynamic_cast<const OpenRectifierInterval*>(s)) {
            Value("ISin", o->ISin);
            Value("ICos", o->ICos);
            Value("Omega", o->Omega);
        }
        if (const auto* d = dynamic_cast<const ConductingRectifierInterval*>(s)) {
            // All eleven are labelled "root", so only their position identifies them; their order
            // must stay fixed.
            for (Extended v : {d->A3, d->A2, d->A1, d->A0, d->P, d->Q, d->U, d->V, d->Omega,
                               d->Alpha, d->Sigma})
                Value("root", v);
            for (std::size_t k = 0; k < 2; ++k) {
                Value("KExp", d->KExp[k]);
                Value("KSin", d->KSin[k]);
                Value("KCos", d->KCos[k]);
                Value("KDc", d->KDc[k]);
            }
        }
        // Intervals without plot pieces print no marker line.
        if (const TIntervalPieces* pieces = TIntervalPlot::PiecesOf(*s))
            Value("marker", pieces->EndMarker->Position);
    }

    THash log;
    for (const std::string& line : Sim.Log) {
        const QString l = QString::fromStdString(line);
        // Each line is hashed as its UTF-16 code units after conversion to QString, not as the
        // bytes of the std::string.
        log.Add(l.constData(), static_cast<std::size_t>(l.size()) * sizeof(QChar));
    }
    Line(" log " + std::to_string(Sim.Log.size()) + " lines " + log.Hex());
}

void DumpPlot(TGraph2D& Plot)
{
    Line(" plot " + std::to_string(Plot.width()) + "x" + std::to_string(Plot.height()));
    // X axes are listed first, then Y axes, each with its view range and data range.
    for (const auto* axes : {&Plot.XAxes, &Plot.YAxes}) {
        for (const TGraph2D::TAxis* a : *axes) {
            Line("  axis kind " + std::to_string(a->Kind) + " caption \"" + a->Caption.toStdString() +
                 "\"");
            Value("Min", a->Min);
            Value("Max", a->Max);
            Value("DataMin", a->DataMin);
            Value("DataMax", a->DataMax);
        }
    }
    // Names an axis by list and index, searching Y first; an object on the first X and second Y
    // axis gets "x0y1", and an axis in neither list gets "?".
    const auto axisIndex = [&Plot](const TGraph2D::TAxis* a) {
        for (std::size_t i = 0; i < Plot.YAxes.size(); ++i)
            if (Plot.YAxes[i] == a)
                return "y" + std::to_string(i);
        for (std::size_t i = 0; i < Plot.XAxes.size(); ++i)
            if (Plot.XAxes[i] == a)
                return "x" + std::to_string(i);
        return std::string("?");
    };

    // Order, kind and settings of every drawable; the sample caches hashed.
    THash samples;
    std::string order;
    for (const TGraph2D::TRenderObj* o : Plot.RenderObjects) {
        std::string item = axisIndex(o->XAxis) + axisIndex(o->YAxis) + (o->Visible ? "" : "(hidden)");
        // Only functions, bars and lines add to the sample hash; any other drawable contributes
        // just its axis names and visibility.
        if (const auto* f = dynamic_cast<const TGraph2D::TFunction*>(o)) {
            item = "F:" + f->Name.toStdString() + ":" + std::to_string(static_cast<int>(f->Style)) + ":" + item;
            for (const TFloatPoint& p : f->Buffer) {
                samples.Add(p.X);
                samples.Add(p.Y);
            }
        } else if (const auto* b = dynamic_cast<const TGraph2D::TBar*>(o)) {
            item = "B" + std::to_string(b->Kind) + ":" + std::to_string(static_cast<int>(b->Style)) + ":" + item;
            samples.Add(b->Position);
        } else if (const auto* l = dynamic_cast<const TGraph2D::TLine*>(o)) {
            item = "L:" + std::to_string(static_cast<int>(l->Style)) + ":" + item;
            for (const TFloatPoint& p : l->Points) {
                samples.Add(p.X);
                samples.Add(p.Y);
            }
        }
        order += item + " ";
    }
    Line("  drawables " + std::to_string(Plot.RenderObjects.size()) + ": " + order);
    Line("  samples " + samples.Hex());
    // Pen position and dash phase as the last drawing left them.
    Line("  pen " + std::to_string(Plot.PenX) + "," + std::to_string(Plot.PenY) + " dash " +
         std::to_string(Plot.DashPhase));

    THash pixels;
    const QImage& image = Plot.Bitmap;
    for (int y = 0; y < image.height(); ++y)
        pixels.Add(image.constScanLine(y), static_cast<std::size_t>(image.bytesPerLine()));
    Line("  bitmap " + pixels.Hex());

    // The table is exported into memory; only its size and hash are printed.
    QBuffer table;
    table.open(QIODevice::WriteOnly);
    Plot.ExportTable(table, kExportSteps);
    THash tableHash;
    tableHash.Add(table.data().constData(), static_cast<std::size_t>(table.data().size()));
    Line("  table " + std::to_string(table.data().size()) + " bytes " + tableHash.Hex());
}

void DumpWindow(const char* title, TMainWindow& Form)
{
    Line(std::string("== window: ") + title);
    // The Vout field text and the error line show what the window itself displays after the
    // recompute.
    Line(" Vout field \"" + Form.Field(TInputField::Vout)->text().toStdString() + "\" error \"" +
         Form.ErrorLine()->text().toStdString() + "\"");
    DumpEngine(Form.Sim());
    DumpPlot(*Form.PlotWidget());
}

// The scenarios share one form, so each recompute starts from the fields, options and plot state
// left by the ones before; their order is part of the output.
void WindowScenarios()
{
    TMainWindow Form;
    if (!FitPlot(Form, kPlotSize)) {
        Line("the window does not give the plot 1200 x 700 pixels");
        return;
    }
    // Steps must be set before the first recompute so the losses view later runs 20 steps.
    Form.Field(TInputField::Steps)->setText(QStringLiteral("20"));
    const auto run = [&Form](const char* title) {
        Form.Recompute(nullptr);
        DumpWindow(title, Form);
    };

    Form.Option(TWindowOption::SteadyView)->setChecked(true);
    run("steady state");
    // A second identical recompute; any difference from the first dump shows up in the output.
    run("steady state again");
    Form.Option(TWindowOption::StartupView)->setChecked(true);
    run("transient start-up");
    Form.Option(TWindowOption::LossSweepView)->setChecked(true);
    run("losses, 20 steps");
    Form.Option(TWindowOption::SteadyView)->setChecked(true);
    run("steady state after the losses");

    // A pan and a repaint of the widget's own: partly cached samples.
    TGraph2D::TAxis& time = *Form.PlotWidget()->XAxes[0];
    const Extended span = time.Max - time.Min;
    time.Min += span / 7;
    time.Max += span / 7;
    // A repaint requested by the widget itself is dumped first, then a full repaint, so both
    // drawing paths are compared.
    Form.PlotWidget()->Redraw(Form.PlotWidget());
    DumpWindow("steady state panned, own repaint", Form);
    Form.PlotWidget()->Redraw(nullptr);
    DumpWindow("steady state panned, full repaint", Form);

    Form.Field(TInputField::Vin)->setText(QStringLiteral("400"));
    run("steady state at Vin 400");
    // Choosing the V'out option makes the Vout field an input, set to 150 just below.
    Form.Option(TWindowOption::VoutGiven)->setChecked(true);
    Form.Field(TInputField::Vout)->setText(QStringLiteral("150"));
    run("steady state, V'out 150 given");
    Form.Option(TWindowOption::IoutGiven)->setChecked(true);
    Form.Field(TInputField::Ton)->setText(QStringLiteral("5u"));
    run("steady state, Ton 5u");
    Form.Field(TInputField::Ton)->setText(QStringLiteral("1.2u"));
    run("steady state, Ton 1.2u");
    Form.Field(TInputField::Steps)->setText(QStringLiteral("7"));
    Form.Option(TWindowOption::LossSweepView)->setChecked(true);
    run("losses, 7 steps, Ton 1.2u");

    // Logging is switched on only for these two runs and off again afterwards.
    Form.Switch(TWindowSwitch::Log)->setChecked(true);
    Form.Option(TWindowOption::SteadyView)->setChecked(true);
    run("steady state with logging");
    Form.Option(TWindowOption::StartupView)->setChecked(true);
    run("start-up with logging");
    Form.Switch(TWindowSwitch::Log)->setChecked(false);
}

struct TPoint {
    const char* Name;
    // VoutFixed below zero means the output voltage is not given and Iout sets the charge target
    // instead.
    Extended Vin, Cq, Cres, Ls1, Ls2, Lh, R2, Ton, Toff, Iout, VoutFixed;
};

void EngineScenarios()
{
    const TPoint points[] = {
        {"default", 380, 40e-12L, 100e-9L, 5e-6L, 5e-6L, 700e-6L, 2, 3e-6L, 50e-9L, 1, -1},
        {"below resonance", 380, 40e-12L, 100e-9L, 5e-6L, 5e-6L, 700e-6L, 2, 8e-6L, 50e-9L, 1, -1},
        {"above resonance", 380, 40e-12L, 100e-9L, 5e-6L, 5e-6L, 700e-6L, 2, 1e-6L, 50e-9L, 1, -1},
        {"heavy load", 380, 40e-12L, 100e-9L, 5e-6L, 5e-6L, 700e-6L, 2, 3e-6L, 50e-9L, 8, -1},
        {"output voltage given", 380, 40e-12L, 100e-9L, 5e-6L, 5e-6L, 700e-6L, 2, 3e-6L, 50e-9L, 0, 170},
        {"long dead time", 400, 200e-12L, 47e-9L, 20e-6L, 2e-6L, 300e-6L, 0.5L, 4e-6L, 400e-9L, 2, -1},
    };
    srccalc::Simulation Sim;
    for (const TPoint& p : points) {
        // Clearing and reinitialising before each point means no state carries over from the
        // previous operating point.
        Sim.ClearStates();
        Sim.EngineInit();
        Sim.Params.Vin = p.Vin;
        Sim.Params.Cq1 = Sim.Params.Cq2 = p.Cq;
        Sim.Params.Cres = p.Cres;
        Sim.Params.Ls1 = p.Ls1;
        Sim.Params.Ls2 = p.Ls2;
        Sim.Params.Lh = p.Lh;
        Sim.Params.R2 = p.R2;
        Sim.Params.Ratio = 10;
        Sim.Params.Ton = p.Ton;
        Sim.Params.Toff = p.Toff;
        Sim.ParamsInvalid = false;
        Sim.Start.Ih = 0;
        // Capacitor start voltage at half the input, e.g. 190 V for Vin 380.
        Sim.Start.Vcres = p.Vin / 2;
        Sim.Start.I2 = 0;
        // Charge target from the load current, e.g. the default point: 2 × (3 us + 50 ns) × 1 A =
        // 6.1 uC.
        const Extended Q = 2 * (p.Ton + p.Toff) * p.Iout;
        // A given VoutFixed passes -1 as the charge; otherwise the charge target is passed with -1
        // as the voltage.
        const Extended V = p.VoutFixed >= 0 ? Sim.FindSteadyState(-1, p.VoutFixed).Vout
                                            : Sim.FindSteadyState(Q, -1).Vout;
        Line(std::string("== engine: ") + p.Name);
        // The voltage FindSteadyState returned is printed before the engine state it left behind.
        Value("returned", V);
        DumpEngine(Sim);
    }
    // Clears the cached states once the last point is dumped.
    Sim.ClearStates();
}

}  // namespace

int main(int argc, char** argv)
{
    // Runs headless unless a platform was chosen explicitly; the application object must exist
    // before any window is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication Application(argc, argv);
    // Window scenarios run first, then the engine alone; both go to the same stdout dump.
    WindowScenarios();
    EngineScenarios();
    return 0;
}
