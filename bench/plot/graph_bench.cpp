// A plot like the steady-state view of ten intervals: seven waveforms, each
// in ten pieces that have values only in their tenth of the time range (the
// no-value marker elsewhere), currents on the primary and voltages on a
// second vertical axis, and an end marker per interval.
//
// Targets: Redraw under 5 ms, ExportTable with 4000 steps under 50 ms.
#include "Graph2D.h"

#include <QApplication>
#include <QBuffer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace srccalc;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;
constexpr int kWaveforms = 7;
constexpr int kIntervals = 10;
constexpr Extended kPeriod = 1e-5L;

// An arch over [Lo, Hi]. Deliberately cheap: this measures the widget; what
// the engine's closed-form waveforms cost is measured with the engine.
class Piece : public IFunction {
public:
    Piece(Extended Lo, Extended Hi, Extended Amplitude) : Lo(Lo), Hi(Hi), Amplitude(Amplitude) {}
    Extended Value(Extended x) const override
    {
        if (x < Lo || x > Hi)
            return NaNValue();
        const Extended s = (x - Lo) / (Hi - Lo);
        return Amplitude * 4 * s * (1 - s);
    }

private:
    Extended Lo, Hi, Amplitude;
};

class FullPlot {
public:
    FullPlot()
    {
        graph.resize(kWidth, kHeight);
        graph.XAxes[0]->Min = 0;
        graph.XAxes[0]->Max = kPeriod;
        graph.XAxes[0]->Caption = QStringLiteral("t");
        auto* voltages = new TGraph2D::TAxis(1, &graph);
        voltages->Color = 0xFF0000;
        voltages->CrossValue = 1e10;
        voltages->Min = 0;
        voltages->Max = 400;
        graph.YAxes[0]->Min = -10;
        graph.YAxes[0]->Max = 10;

        const char* names[kWaveforms] = {"i_1", "i_h", "i_2*", "v_Lh", "v_mid", "v_Cres", "i_sec"};
        const bool isVoltage[kWaveforms] = {false, false, false, true, true, true, false};
        const TLineStyle styles[kWaveforms] = {TLineStyle::Solid,  TLineStyle::Dashed, TLineStyle::Dotted,
                                               TLineStyle::Dashed, TLineStyle::Solid,  TLineStyle::Dotted,
                                               TLineStyle::Solid};
        for (int k = 0; k < kIntervals; ++k) {
            const Extended lo = kPeriod * k / kIntervals;
            const Extended hi = kPeriod * (k + 1) / kIntervals;
            for (int w = 0; w < kWaveforms; ++w) {
                auto* f = new TGraph2D::TFunction(
                    &graph, std::make_unique<Piece>(lo, hi, isVoltage[w] ? 200 : 8));
                f->Name = QString::fromLatin1(names[w]);
                f->Style = styles[w];
                if (isVoltage[w])
                    f->YAxis = voltages;
            }
            auto* marker = new TGraph2D::TBar(&graph, 1);
            marker->Position = hi;
        }
    }
    TGraph2D graph;
};

FullPlot& Plot()
{
    static FullPlot plot;
    return plot;
}

// A redraw after a recomputation: every column of every piece sampled anew.
void BM_RedrawResampled(benchmark::State& state)
{
    TGraph2D& graph = Plot().graph;
    for (auto _ : state) {
        graph.Redraw(nullptr);
        benchmark::DoNotOptimize(graph.Bitmap.constBits());
    }
}
BENCHMARK(BM_RedrawResampled)->Unit(benchmark::kMillisecond);

// The widget's own repaint (pan by mouse, expose): samples from the cache.
void BM_RedrawCached(benchmark::State& state)
{
    TGraph2D& graph = Plot().graph;
    graph.Redraw(nullptr);
    for (auto _ : state) {
        graph.Redraw(&graph);
        benchmark::DoNotOptimize(graph.Bitmap.constBits());
    }
}
BENCHMARK(BM_RedrawCached)->Unit(benchmark::kMillisecond);

void BM_ExportTable4000(benchmark::State& state)
{
    TGraph2D& graph = Plot().graph;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        graph.ExportTable(buffer, 4000);
        benchmark::DoNotOptimize(buffer.data().size());
    }
}
BENCHMARK(BM_ExportTable4000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
