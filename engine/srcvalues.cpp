#include "srcvalues.h"

#include "eventsearch.h"
#include "numbertext.h"
#include "pfunction.h"
#include "tdopen.h"
#include "tdshort.h"

#include <cmath>
#include <cstdio>
#include <iterator>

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
std::vector<std::unique_ptr<TSRCValues>> TSRCValues::Spares;

Extended TSRCValues::QRes = 0;
Extended TSRCValues::QOut = 0;
Extended TSRCValues::RunVcresStart = 0;
Extended TSRCValues::RunIhStart = 0;
Extended TSRCValues::RunI2Start = 0;
long TSRCValues::PeriodCount = 0;
bool TSRCValues::HalfPeriod = false;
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

// The pieces in the order they are made, which is their order on the plot.
// A throw part-way leaves the pieces made so far to the unique_ptr members,
// which remove them from the plot again.
void TSRCValues::CreatePlotPieces()
{
    const TPFunction::TEval evals[] = {&TSRCValues::I1,  &TSRCValues::Ih,    &TSRCValues::I2,
                                       &TSRCValues::VLh, &TSRCValues::VMid,  &TSRCValues::VCres,
                                       &TSRCValues::ISec};
    std::unique_ptr<TGraph2D::TFunction>* const fields[] = {&FuncI1,  &FuncIh,    &FuncI2,
                                                            &FuncVLh, &FuncVMid,  &FuncVCres,
                                                            &FuncISec};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        auto func = std::make_unique<TPFunction>(evals[i], *this, TStart, TEnd);
        *fields[i] = std::make_unique<TGraph2D::TFunction>(Graph, std::move(func));
    }
    constexpr int kVerticalLine = 1;
    EndMarker = std::make_unique<TGraph2D::TBar>(Graph, kVerticalLine);
    InitPlotPieces();
}

// Currents go on the primary vertical axis, voltages on the second one; the
// dash style tells the waveforms of one axis apart (solid, dashed, dotted).
// i_sec, a secondary-side current ü times larger than the primary ones,
// gets a colour and a dash-dot line of its own so it is not taken for i_1.
// Everything a piece has when it is made, so that a reused piece is as good
// as a new one.
void TSRCValues::InitPlotPieces()
{
    constexpr int kSolid = 0;
    constexpr int kDashed = 1;
    constexpr int kDotted = 2;
    constexpr int kDashDot = 3;
    constexpr std::uint32_t kSecondaryGreen = 0x008000;  // 0x00BBGGRR
    TGraph2D::TAxis* const currentAxis = Graph->YAxes[0];
    TGraph2D::TAxis* const voltageAxis = Graph->YAxes.size() > 1 ? Graph->YAxes[1] : currentAxis;
    struct Piece {
        TGraph2D::TFunction* Func;
        QString Name;
        TGraph2D::TAxis* YAxis;
        int Style;
    };
    const Piece pieces[] = {
        {FuncI1.get(), QStringLiteral("i_1"), currentAxis, kSolid},
        {FuncIh.get(), QStringLiteral("i_h"), currentAxis, kDashed},
        {FuncI2.get(), QStringLiteral("i_2*"), currentAxis, kDotted},
        {FuncVLh.get(), QStringLiteral("v_Lh"), voltageAxis, kDashed},
        {FuncVMid.get(), QStringLiteral("v_mid"), voltageAxis, kSolid},
        {FuncVCres.get(), QStringLiteral("v_Cres"), voltageAxis, kDotted},
        {FuncISec.get(), QStringLiteral("i_sec"), currentAxis, kDashDot},
    };
    for (const Piece& p : pieces) {
        p.Func->Name = p.Name;
        p.Func->XAxis = Graph->XAxes[0];
        p.Func->YAxis = p.YAxis;
        p.Func->Style = p.Style;
        p.Func->OwnColor = p.Func == FuncISec.get();
        p.Func->Color = kSecondaryGreen;
        p.Func->Visible = true;
        p.Func->ForgetSamples();
    }
    Graph->XAxes[0]->Caption = QStringLiteral("t");

    EndMarker->XAxis = Graph->XAxes[0];
    EndMarker->YAxis = currentAxis;
    // In the currents' colour, as it would inherit it but for i_sec's own.
    EndMarker->OwnColor = true;
    EndMarker->Color = currentAxis->Color;
    EndMarker->Style = kSolid;
    EndMarker->Visible = true;
    EndMarker->Position = 0;
}

std::array<TGraph2D::TRenderObj*, 8> TSRCValues::PlotPieces() const
{
    return {FuncI1.get(),   FuncIh.get(),    FuncI2.get(),   FuncVLh.get(),
            FuncVMid.get(), FuncVCres.get(), FuncISec.get(), EndMarker.get()};
}

void TSRCValues::HidePlotPieces()
{
    for (TGraph2D::TRenderObj* piece : PlotPieces()) {
        if (piece)
            piece->Unregister();
    }
}

void TSRCValues::ShowPlotPieces()
{
    if (!EndMarker)
        return;
    for (TGraph2D::TRenderObj* piece : PlotPieces())
        piece->Register();
    InitPlotPieces();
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
        Release(std::move(States[index]));

    // Both switches conducting is no real interval (and "i" marks none).
    if (Key.Q1 != smOff && Key.Q2 != smOff)
        return false;

    if (!States[index])
        States[index] = Acquire(Key);
    return true;
}

namespace {
// More than twice the intervals of a switching period.
constexpr std::size_t kMaxSpares = 32;
}  // namespace

// The interval leaves the plot as if destroyed.
void TSRCValues::Release(std::unique_ptr<TSRCValues> Interval)
{
    if (!Interval || Spares.size() >= kMaxSpares)
        return;
    Interval->HidePlotPieces();
    Spares.push_back(std::move(Interval));
}

// A spare of this kind comes back as a new object would be: initial values
// zero, no follower, its pieces appended to the plot with their new-piece
// settings. It keeps its characteristic roots, which belong to the
// parameters alone (and are recomputed when those changed). Spares whose
// pieces were made for another plot are not reused.
std::unique_ptr<TSRCValues> TSRCValues::Acquire(TSwitchState Key)
{
    for (auto it = Spares.rbegin(); it != Spares.rend(); ++it) {
        TSRCValues& spare = **it;
        const TGraph2D* plot = spare.EndMarker ? spare.EndMarker->Graph : nullptr;
        if (!(spare.State == Key) || plot != Graph)
            continue;
        std::unique_ptr<TSRCValues> interval = std::move(*it);
        Spares.erase(std::next(it).base());
        interval->TEnd = 0;
        interval->NextState.Init(true);
        interval->Vcres0 = interval->Vq2_0 = interval->Ih0 = interval->I2_0 = 0;
        interval->RectPositive = false;
        interval->TStart = 0;
        interval->ShowPlotPieces();
        return interval;
    }
    if (Key.Rectifier)
        return std::make_unique<TDShort>(Key);
    return std::make_unique<TDOpen>(Key);
}

// Entries from Index on leave the cache, which then ends before Index.
void TSRCValues::ReleaseStatesFrom(std::size_t Index)
{
    for (std::size_t i = Index; i < States.size(); ++i)
        Release(std::move(States[i]));
    if (Index < States.size())
        States.resize(Index);
}

TSRCValues::TParkedRuns TSRCValues::ParkRuns()
{
    TParkedRuns parked;
    parked.States = std::move(States);
    parked.Spares = std::move(Spares);
    parked.Graph = Graph;
    States.clear();
    Spares.clear();
    Graph = nullptr;
    return parked;
}

void TSRCValues::UnparkRuns(TParkedRuns& Parked)
{
    // The runs in between had no plot, so their intervals own no pieces.
    States = std::move(Parked.States);
    Spares = std::move(Parked.Spares);
    Graph = Parked.Graph;
}

void TSRCValues::ClearStates()
{
    Log.clear();
    // Front to back, each object taking its plot pieces with it.
    for (auto& s : States)
        s.reset();
    States.clear();
    Spares.clear();
}

void TSRCValues::ShowStatesOnPlot(bool Visible)
{
    for (const auto& s : States) {
        if (!s)
            continue;
        for (TGraph2D::TRenderObj* piece : s->PlotPieces())
            if (piece)
                piece->Visible = Visible;
    }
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

Extended TSRCValues::FirstEvent(TEventSearch& Search, const TEventWave& h) const
{
    const Extended t = Search.FirstReach(h, TEnd - TStart);
    if (!Search.Complete() && CalcFailure.isEmpty())
        CalcFailure = QStringLiteral("No end found in state ") + StateName(State) +
                      QStringLiteral(" (its oscillation is too fast for its length)");
    return t;
}
