// A function curve, sampled once per pixel column.
#pragma once

#include "PlotRenderObj.h"

#include <QString>

#include <cstdint>
#include <memory>

class TGraph2D::TFunction : public TRenderObj {
public:
    // Takes ownership of Func (which may be null: nothing is drawn).
    TFunction(TGraph2D* Graph, std::unique_ptr<IFunction> Func);

    // Evaluates Func only at columns whose X changed since the last drawing,
    // or everywhere when the widget's ForceResample is set. NaN values (the
    // NaNValue marker or any other) leave a gap and take no part in the data
    // range.
    void Draw() override;

    TFunctionBuff Buffer;           // sample cache, one entry per pixel column
    std::unique_ptr<IFunction> Func;
    QString Name;                   // column heading in the exported table
    std::int32_t Style = 0;
};
