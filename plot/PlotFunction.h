// A function curve, sampled once per pixel column.
#pragma once

#include "PlotRenderObj.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace srccalc {

class TGraph2D::TFunction : public TRenderObj {
public:
    // Takes ownership of Func (which may be null: nothing is drawn).
    TFunction(TGraph2D* Graph, std::unique_ptr<IFunction> Func);

    // Evaluates Func only at columns whose X changed since the last drawing,
    // or everywhere when the widget's ForceResample is set; an
    // IBoundedFunction only inside its range. NaN values (the NaNValue
    // marker or any other) leave a gap and take no part in the data range.
    void Draw() override;

    // The next Draw evaluates every column, as for a new curve, whatever
    // ForceResample says. For an owner that reuses the curve for another
    // function; Buffer keeps its storage (and its old samples until then).
    void ForgetSamples() { forgotten_ = true; }

    TFunctionBuff Buffer;           // sample cache, one entry per pixel column
    std::unique_ptr<IFunction> Func;
    TLineStyle Style = TLineStyle::Solid;

private:
    bool forgotten_ = false;
};

}  // namespace srccalc
