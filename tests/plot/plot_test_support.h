// Helpers shared by the plot and input tests.
#pragma once

#include "Graph2D.h"
#include "numbertext.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

using namespace srccalc;

// A number text written with '.' in the user's decimal separator, so one
// table of expectations serves every locale the tests run in.
inline QString Dec(const char* text)
{
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char('.'), DecimalSeparator());
    return s;
}

// y = Slope * x + Offset on [Lo, Hi], the no-value marker elsewhere.
class LinearPiece : public IFunction {
public:
    LinearPiece(Extended Slope, Extended Offset, Extended Lo = -1e300L, Extended Hi = 1e300L)
        : Slope(Slope), Offset(Offset), Lo(Lo), Hi(Hi)
    {
    }
    Extended Value(Extended x) const override
    {
        return (x >= Lo && x <= Hi) ? Slope * x + Offset : NaNValue();
    }

private:
    Extended Slope, Offset, Lo, Hi;
};

// Wraps a function and records every x it is asked for.
class RecordingFunction : public IFunction {
public:
    RecordingFunction(std::function<Extended(Extended)> f, std::vector<Extended>& log)
        : f(std::move(f)), log(log)
    {
    }
    Extended Value(Extended x) const override
    {
        log.push_back(x);
        return f(x);
    }

private:
    std::function<Extended(Extended)> f;
    std::vector<Extended>& log;
};

// Calls back when destroyed, to observe ownership.
class DestructionProbe : public IFunction {
public:
    explicit DestructionProbe(std::function<void()> onDestroy) : onDestroy(std::move(onDestroy)) {}
    ~DestructionProbe() override { onDestroy(); }

private:
    std::function<void()> onDestroy;
};

inline TGraph2D::TFunction* AddFunction(TGraph2D& graph, std::unique_ptr<IFunction> f,
                                        const char* name = "")
{
    auto* fn = new TGraph2D::TFunction(&graph, std::move(f));
    fn->Name = QString::fromUtf8(name);
    return fn;
}
