#include "Graph2D.h"

#include "BgrColor.h"
#include "PlotBoundedFunction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace srccalc {

namespace {
// A bit copy: the x87 loads and stores of an assignment cost more (SameBits
// likewise replaces a comparison).
void CopyBits(Extended& To, const Extended& From)
{
    std::memcpy(&To, &From, sizeof(Extended));
}
}  // namespace

TGraph2D::TFunction::TFunction(TGraph2D* Graph, std::unique_ptr<IFunction> Func)
    : TRenderObj(Graph), Func(std::move(Func))
{
}

void TGraph2D::TFunction::Draw()
{
    if (!Func)
        return;
    Graph->PenColor = BgrToRgb(InkColor());

    const auto W = static_cast<std::size_t>(Graph->width());
    if (Buffer.size() != W)
        Buffer.resize(W, TFloatPoint{NaNValue(), NaNValue()});
    const bool resampleAll = Graph->ForceResample || forgotten_;
    forgotten_ = false;

    const TAxis::TPixelValues& columns = XAxis->PixelValues(static_cast<std::int32_t>(W));
    const std::vector<Extended>& xs = columns.Values;

    // A bounded function is asked only inside its range: on ascending
    // columns that is the run first .. last - 1, otherwise each column is
    // tested. The others get the no-value marker without asking.
    const auto* bounded = dynamic_cast<const IBoundedFunction*>(Func.get());
    Extended lo = 0;
    Extended hi = 0;
    std::size_t first = 0;
    std::size_t last = W;
    if (bounded) {
        bounded->ValueRange(lo, hi);
        if (std::isnan(lo) || std::isnan(hi)) {
            first = last = W;
        } else if (columns.Ascending) {
            first = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), lo) - xs.begin());
            last = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), hi) - xs.begin());
            last = std::max(first, last);
        }
    }
    const bool testEachColumn = bounded && !columns.Ascending;
    const Extended noValue = NaNValue();

    bool penDown = false;
    for (std::size_t j = 0; j < W; ++j) {
        const auto column = static_cast<std::int32_t>(j);
        const Extended& x = xs[j];
        TFloatPoint& sample = Buffer[j];
        if (resampleAll || std::isnan(sample.X) || sample.X != x) {
            const bool outside = j < first || j >= last || (testEachColumn && !(lo <= x && x <= hi));
            if (outside) {
                // Mostly the entry holds just that already: reading it costs
                // less than writing the whole cache again.
                if (!SameBits(sample.X, x) || !SameBits(sample.Y, noValue)) {
                    CopyBits(sample.X, x);
                    CopyBits(sample.Y, noValue);
                }
                penDown = false;
                continue;
            }
            sample = {x, Func->Value(x)};
        }

        const Extended y = sample.Y;
        if (std::isnan(y)) {   // the no-value marker, or a stray NaN
            penDown = false;
            continue;
        }
        if (y < YAxis->DataMin)
            YAxis->DataMin = y;
        if (y > YAxis->DataMax)
            YAxis->DataMax = y;

        const std::int32_t py = YAxis->ValueToPixel(y);
        if (penDown) {
            Graph->LineTo(column, py, Style);
        } else {
            Graph->MoveTo(column, py);
            penDown = true;
        }
    }
}

}  // namespace srccalc
