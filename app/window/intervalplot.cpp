#include "intervalplot.h"

#include <iterator>

namespace srccalc {

namespace {
// Most columns of the plot lie outside any one interval.
const Extended kNoValue = NaNValue();
}  // namespace

Extended TPFunction::Value(Extended x) const
{
    const Extended s = PTStart;
    const Extended e = PTEnd;
    if (s <= x && x <= e)
        return (Object.*Eval)(x - s);
    return kNoValue;
}

void TPFunction::ValueRange(Extended& Lo, Extended& Hi) const
{
    Lo = PTStart;
    Hi = PTEnd;
}

TIntervalPieces::~TIntervalPieces()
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

std::array<TGraph2D::TRenderObj*, 8> TIntervalPieces::All() const
{
    return {FuncI1.get(),   FuncIh.get(),    FuncI2.get(),   FuncVLh.get(),
            FuncVMid.get(), FuncVCres.get(), FuncISec.get(), EndMarker.get()};
}

TIntervalPieces* TIntervalPlot::PiecesOf(const srccalc::Interval& Shown)
{
    return static_cast<TIntervalPieces*>(Shown.Attachment.get());
}

// The pieces in the order they are made, which is their order on the plot.
// A throw part-way leaves the pieces made so far to the unique_ptr members,
// which remove them from the plot again.
void TIntervalPlot::IntervalCreated(srccalc::Interval& Made)
{
    using srccalc::Interval;
    auto pieces = std::make_unique<TIntervalPieces>();
    const TPFunction::TEval evals[] = {&Interval::I1,  &Interval::Ih,   &Interval::I2,
                                       &Interval::VLh, &Interval::VMid, &Interval::VCres,
                                       &Interval::ISec};
    std::unique_ptr<TGraph2D::TFunction>* const fields[] = {
        &pieces->FuncI1,   &pieces->FuncIh,    &pieces->FuncI2,  &pieces->FuncVLh,
        &pieces->FuncVMid, &pieces->FuncVCres, &pieces->FuncISec};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        auto func = std::make_unique<TPFunction>(evals[i], Made, Made.TStart, Made.TEnd);
        *fields[i] = std::make_unique<TGraph2D::TFunction>(Graph, std::move(func));
    }
    constexpr int kVerticalLine = 1;
    pieces->EndMarker = std::make_unique<TGraph2D::TBar>(Graph, kVerticalLine);
    InitPlotPieces(*pieces);
    Made.Attachment = std::move(pieces);
}

// Currents go on the primary vertical axis, voltages on the second one; the
// dash style tells the waveforms of one axis apart (solid, dashed, dotted).
// i_sec, a secondary-side current ü times larger than the primary ones,
// gets a colour and a dash-dot line of its own so it is not taken for i_1.
// Everything a piece has when it is made, so that a reused piece is as good
// as a new one.
void TIntervalPlot::InitPlotPieces(TIntervalPieces& Pieces) const
{
    constexpr std::uint32_t kSecondaryGreen = 0x008000;  // 0x00BBGGRR
    TGraph2D::TAxis* const currentAxis = Graph->YAxes[0];
    TGraph2D::TAxis* const voltageAxis = Graph->YAxes.size() > 1 ? Graph->YAxes[1] : currentAxis;
    struct TPiece {
        TGraph2D::TFunction* Func;
        QString Name;
        TGraph2D::TAxis* YAxis;
        TLineStyle Style;
    };
    const TPiece pieces[] = {
        {Pieces.FuncI1.get(), QStringLiteral("i_1"), currentAxis, TLineStyle::Solid},
        {Pieces.FuncIh.get(), QStringLiteral("i_h"), currentAxis, TLineStyle::Dashed},
        {Pieces.FuncI2.get(), QStringLiteral("i_2*"), currentAxis, TLineStyle::Dotted},
        {Pieces.FuncVLh.get(), QStringLiteral("v_Lh"), voltageAxis, TLineStyle::Dashed},
        {Pieces.FuncVMid.get(), QStringLiteral("v_mid"), voltageAxis, TLineStyle::Solid},
        {Pieces.FuncVCres.get(), QStringLiteral("v_Cres"), voltageAxis, TLineStyle::Dotted},
        {Pieces.FuncISec.get(), QStringLiteral("i_sec"), currentAxis, TLineStyle::DashDot},
    };
    for (const TPiece& p : pieces) {
        p.Func->Name = p.Name;
        p.Func->XAxis = Graph->XAxes[0];
        p.Func->YAxis = p.YAxis;
        p.Func->Style = p.Style;
        p.Func->OwnColor = p.Func == Pieces.FuncISec.get();
        p.Func->Color = kSecondaryGreen;
        p.Func->Visible = true;
        p.Func->ForgetSamples();
    }
    Graph->XAxes[0]->Caption = QStringLiteral("t");

    TGraph2D::TBar& marker = *Pieces.EndMarker;
    marker.XAxis = Graph->XAxes[0];
    marker.YAxis = currentAxis;
    // In the currents' colour, as it would inherit it but for i_sec's own.
    marker.OwnColor = true;
    marker.Color = currentAxis->Color;
    marker.Style = TLineStyle::Solid;
    marker.Visible = true;
    marker.Position = 0;
}

// Moves the interval's end marker on the plot to TEnd.
void TIntervalPlot::IntervalCalculated(srccalc::Interval& Calculated)
{
    if (TIntervalPieces* pieces = PiecesOf(Calculated))
        pieces->EndMarker->Position = Calculated.TStart + (Calculated.TEnd - Calculated.TStart);
}

// Off the plot while the interval waits for reuse, as if destroyed.
void TIntervalPlot::IntervalReleased(srccalc::Interval& Spare)
{
    if (TIntervalPieces* pieces = PiecesOf(Spare)) {
        for (TGraph2D::TRenderObj* piece : pieces->All())
            piece->Unregister();
    }
}

// Back on the plot, appended, with the settings of new pieces.
void TIntervalPlot::IntervalReused(srccalc::Interval& Reused)
{
    TIntervalPieces* pieces = PiecesOf(Reused);
    if (!pieces)
        return;
    for (TGraph2D::TRenderObj* piece : pieces->All())
        piece->Register();
    InitPlotPieces(*pieces);
}

void TIntervalPlot::ShowStatesOnPlot(const srccalc::Simulation& Sim, bool Visible)
{
    for (const auto& s : Sim.Intervals()) {
        if (!s)
            continue;
        if (TIntervalPieces* pieces = PiecesOf(*s)) {
            for (TGraph2D::TRenderObj* piece : pieces->All())
                piece->Visible = Visible;
        }
    }
}

}  // namespace srccalc
