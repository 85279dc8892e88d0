#include "srcvalues.h"

#include "numbertext.h"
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
    // ---- Plot pieces --------------------------------------------------------
    // With a plot widget attached (Graph != nullptr) this is where the seven
    // waveform pieces of the interval (i_1, i_h, i_2*, v_Lh, v_mid, v_Cres,
    // i_sec) and its end marker are created on Graph. They come with the
    // plot widget; until then an interval draws nothing.
    // -------------------------------------------------------------------------
    NextState.Init(true);
    TEnd = 0;
}

TSRCValues::~TSRCValues()
{
    // ---- Plot pieces --------------------------------------------------------
    // The seven waveform pieces and the end marker created in the
    // constructor are destroyed here, which removes them from Graph.
    // -------------------------------------------------------------------------
}

void TSRCValues::PlaceEndMarker()
{
    // ---- Plot pieces --------------------------------------------------------
    // The end marker's position becomes TEnd here; nothing to move until the
    // plot pieces exist.
    // -------------------------------------------------------------------------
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
        RectPositive = true;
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
