#include "srcvalues.h"

#include "numbertext.h"
#include "pfunction.h"
#include "tdopen.h"
#include "tdshort.h"

#include <cmath>
#include <cstdio>

Extended TSRCValues::Vin = 0;
Extended TSRCValues::Vout = 0;
Extended TSRCValues::VcresStart = 0;
Extended TSRCValues::IhStart = 0;
Extended TSRCValues::I2Start = 0;
Extended TSRCValues::Cq1 = 1.0L;
Extended TSRCValues::Cq2 = 1.0L;
Extended TSRCValues::Cres = 1.0L;
Extended TSRCValues::Ls1 = 1.0L;
Extended TSRCValues::Lh = 1.0L;
Extended TSRCValues::Ls2 = 1.0L;
Extended TSRCValues::R2 = 1.0L;
Extended TSRCValues::Ton = 0.1L;
Extended TSRCValues::Toff = 0.1L;
Extended TSRCValues::Ratio = 1.0L;

TGraph2D* TSRCValues::Graph = nullptr;
std::vector<std::unique_ptr<TSRCValues>> TSRCValues::States;

Extended TSRCValues::QRes = 0;
Extended TSRCValues::QOut = 0;
Extended TSRCValues::VOnMax = 0;
Extended TSRCValues::IOnMax = 0;
Extended TSRCValues::IOffMax = 0;
bool TSRCValues::ParamsInvalid = false;
QString TSRCValues::ErrorText;
QStringList TSRCValues::Log;
bool TSRCValues::LogEnabled = false;
QString TSRCValues::CalcFailure;

std::function<void(const QString&)> TSRCValues::ShowMessage = [](const QString& Text) {
    std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
};

TSRCValues::TSRCValues(TSwitchState Key) : State(Key)
{
    if (Graph)
        CreatePlotPieces();
    NextState.Init(true);
    TEnd = 0;
}

// Currents go on the primary vertical axis, voltages on the second one; the
// dash style tells the waveforms of one axis apart (solid, dashed, dotted).
// A throw part-way leaves the pieces made so far to the unique_ptr members,
// which remove them from the plot again.
void TSRCValues::CreatePlotPieces()
{
    struct Piece {
        std::unique_ptr<TGraph2D::TFunction> TSRCValues::*Field;
        TPFunction::TEval Eval;
        const char* Name;
    };
    const Piece pieces[] = {
        {&TSRCValues::FuncI1, &TSRCValues::I1, "i_1"},
        {&TSRCValues::FuncIh, &TSRCValues::Ih, "i_h"},
        {&TSRCValues::FuncI2, &TSRCValues::I2, "i_2*"},
        {&TSRCValues::FuncVLh, &TSRCValues::VLh, "v_Lh"},
        {&TSRCValues::FuncVMid, &TSRCValues::VMid, "v_mid"},
        {&TSRCValues::FuncVCres, &TSRCValues::VCres, "v_Cres"},
        {&TSRCValues::FuncISec, &TSRCValues::ISec, "i_sec"},
    };
    for (const Piece& p : pieces) {
        auto func = std::make_unique<TPFunction>(p.Eval, *this, TStart, TEnd);
        this->*p.Field = std::make_unique<TGraph2D::TFunction>(Graph, std::move(func));
        (this->*p.Field)->Name = QString::fromLatin1(p.Name);
    }
    Graph->XAxes[0]->Caption = QStringLiteral("t");
    if (Graph->YAxes.size() > 1) {
        TGraph2D::TAxis* voltageAxis = Graph->YAxes[1];
        FuncVLh->YAxis = voltageAxis;
        FuncVMid->YAxis = voltageAxis;
        FuncVCres->YAxis = voltageAxis;
    }
    constexpr int kDashed = 1;
    constexpr int kDotted = 2;
    FuncIh->Style = kDashed;
    FuncI2->Style = kDotted;
    FuncVLh->Style = kDashed;
    FuncVCres->Style = kDotted;

    constexpr int kVerticalLine = 1;
    EndMarker = std::make_unique<TGraph2D::TBar>(Graph, kVerticalLine);
}

TSRCValues::~TSRCValues()
{
    // In the order they were made; each leaves the plot as it goes.
    FuncI1.reset();
    FuncIh.reset();
    FuncI2.reset();
    FuncVLh.reset();
    FuncVMid.reset();
    FuncVCres.reset();
    FuncISec.reset();
    EndMarker.reset();
}

void TSRCValues::PlaceEndMarker()
{
    if (EndMarker)
        EndMarker->Position = TStart + (TEnd - TStart);
}

Extended TSRCValues::ISec(Extended t) const
{
    return std::fabs(I2(t)) * Ratio;
}

void TSRCValues::Calculate(const TSRCValues* Prev)
{
    CalcFailure.clear();

    // No follower until the subclass decides.
    NextState.Init(true);

    // Initial values: the run's start values or the end of the predecessor.
    if (!Prev) {
        Ih0 = IhStart;
        I2_0 = I2Start;
        Vcres0 = VcresStart;
        Vq2_0 = Vin;
        // A secondary current carried over from the previous period keeps
        // flowing through Ls2, so a conducting rectifier keeps the polarity
        // that current gives it. Taking it as positive regardless would end
        // a negative current at once and drop the energy in Ls2 at every
        // period start (visible above resonance, where a period can end
        // with the rectifier still conducting negatively).
        RectPositive = I2Start >= 0;
        TStart = 0;
    } else {
        const Extended d = Prev->Duration();
        Ih0 = Prev->Ih(d);
        I2_0 = Prev->I2(d);
        Vcres0 = Prev->VCres(d);
        Vq2_0 = Prev->VMid(d);
        TStart = Prev->TEnd;
        // A conducting rectifier keeps its polarity; an open one starts to
        // conduct in the direction the magnetising voltage drives it.
        if (dynamic_cast<const TDShort*>(Prev))
            RectPositive = Prev->RectPositive;
        else
            RectPositive = Prev->VLh(d) >= 0;
    }

    // Switching stresses, on the midpoint voltage as taken over (before the
    // closed switch clamps it). A maximum only grows by a strictly greater value.
    const Extended switchCurrent = std::fabs(Ih0 + I2_0);
    const auto raise = [](Extended& maximum, Extended value) {
        if (value > maximum)
            maximum = value;
    };
    const bool q1TurnsOn = State.Q1 == smClosed && (!Prev || Prev->State.Q1 != smClosed);
    const bool q2TurnsOn = State.Q2 == smClosed && (!Prev || Prev->State.Q2 != smClosed);
    const bool turnsOff = Prev && ((State.Q1 != smClosed && Prev->State.Q1 == smClosed) ||
                                   (State.Q2 != smClosed && Prev->State.Q2 == smClosed));
    if (q1TurnsOn) {
        raise(VOnMax, std::fabs(Vq2_0 - Vin));
        raise(IOnMax, switchCurrent);
    }
    if (q2TurnsOn) {
        raise(VOnMax, std::fabs(Vq2_0));
        raise(IOnMax, switchCurrent);
    }
    if (turnsOff)
        raise(IOffMax, switchCurrent);

    // A conducting switch or body diode clamps the midpoint to its rail.
    if (State.Q1 != smOff)
        Vq2_0 = Vin;
    if (State.Q2 != smOff)
        Vq2_0 = 0;

    if (LogEnabled)
        AddLog(QStringLiteral("  state=") + StateName(State) + QStringLiteral(" from t=") +
               FloatToText(TStart) + QStringLiteral("   Vcres,0=") + FloatToText(Vcres0) +
               QStringLiteral("   Vq2,0=") + FloatToText(Vq2_0) + QStringLiteral("   Ih,0=") +
               FloatToText(Ih0) + QStringLiteral("   I2,0=") + FloatToText(I2_0));
}

bool TSRCValues::EnsureState(int Index, TSwitchState Key)
{
    const auto index = static_cast<std::size_t>(Index);
    if (index >= States.size())
        States.resize(index + 1);
    else if (States[index] && !(States[index]->State == Key))
        States[index].reset();

    // Both switches conducting is no real interval (and "i" marks none).
    if (Key.Q1 != smOff && Key.Q2 != smOff)
        return false;

    if (!States[index]) {
        if (Key.Rectifier)
            States[index] = std::make_unique<TDShort>(Key);
        else
            States[index] = std::make_unique<TDOpen>(Key);
    }
    return true;
}

void TSRCValues::ClearStates()
{
    Log.clear();
    // Front to back, each object taking its plot pieces with it.
    for (auto& s : States)
        s.reset();
    States.clear();
}

QString TSRCValues::StateName(TSwitchState Key)
{
    if (Key.Q1 != smOff && Key.Q2 != smOff)
        return QStringLiteral("i");
    QString name;
    if (Key.Q1 == smDiode)
        name = QStringLiteral("Qd1");
    else if (Key.Q1 != smOff)
        name = QStringLiteral("Qc1");
    else if (Key.Q2 == smDiode)
        name = QStringLiteral("Qd2");
    else if (Key.Q2 != smOff)
        name = QStringLiteral("Qc2");
    else
        name = QStringLiteral("0");
    if (Key.Rectifier)
        name += QStringLiteral("_D");
    return name;
}
