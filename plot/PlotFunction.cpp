#include "Graph2D.h"

#include "BgrColor.h"

#include <cmath>

TGraph2D::TFunction::TFunction(TGraph2D* Graph, std::unique_ptr<IFunction> Func)
    : TRenderObj(Graph), Func(std::move(Func))
{
}

void TGraph2D::TFunction::Draw()
{
    if (!Func)
        return;
    Graph->PenColor = BgrToRgb(YAxis->Color);

    const auto W = static_cast<std::size_t>(Graph->width());
    if (Buffer.size() != W)
        Buffer.resize(W, TFloatPoint{NaNValue(), NaNValue()});

    bool penDown = false;
    for (std::size_t j = 0; j < W; ++j) {
        const auto column = static_cast<std::int32_t>(j);
        const Extended x = XAxis->PixelToValue(column);
        TFloatPoint& sample = Buffer[j];
        if (Graph->ForceResample || std::isnan(sample.X) || sample.X != x)
            sample = {x, Func->Value(x)};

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
