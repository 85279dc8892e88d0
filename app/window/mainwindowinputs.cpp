// The window's side of a parameter set: which control holds which value.
#include "mainwindow.h"

#include "designview.h"
#include "fieldcolor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <cfloat>
#include <cmath>

namespace srccalc {

namespace {

// Digits of a secondary-side value derived while loading: as many as the
// plain number text carries, so that reading the field back gives the
// stored value and not a four-digit rounding of it.
constexpr std::uint8_t DerivedDigits = 15;

// ü as the recompute uses it: an unreadable ratio counts as 1.
Extended LoadedRatio(const QString& Text)
{
    const Extended u = ParseValue(Text);
    return IsNaNValue(u) ? 1 : u;
}

// The secondary-side field := the stored primary-referred text converted
// (value · Scale). A text that cannot be converted (not a number, ü = 0, out
// of range) is copied as it stands, so the field that the recompute reads
// shows the fault.
void ShowSecondary(TSecondaryTwin& Twin, QLineEdit* Field, const QString& PrimaryText,
                   Extended Scale, Extended Ratio)
{
    const Extended Primary = ParseValue(PrimaryText);
    const Extended Secondary = Primary * Scale;
    if (IsNaNValue(Primary) || !std::isfinite(Scale) || !std::isfinite(Secondary) ||
        std::fabs(Secondary) > DBL_MAX) {
        Field->setText(PrimaryText);
        return;
    }
    Twin.Show(Secondary, Ratio, DerivedDigits);
}

}  // namespace

TParameterSet TMainWindow::ParameterSet() const
{
    TParameterSet p;
    p.Vin = Field(TInputField::Vin)->text();
    p.Cq1 = Field(TInputField::Cq1)->text();
    p.Cq2 = Field(TInputField::Cq2)->text();
    p.Cres = Field(TInputField::Cres)->text();
    p.Ls1 = Field(TInputField::Ls1)->text();
    p.u = Field(TInputField::Ratio)->text();
    p.Lh = Field(TInputField::Lh)->text();
    // Always the primary-referred fields, whichever set is shown.
    p.Ls2 = Field(TInputField::Ls2)->text();
    p.R2 = Field(TInputField::R2)->text();
    p.Iout = Field(TInputField::Iout)->text();
    p.Vout = Field(TInputField::Vout)->text();
    p.Vf = Field(TInputField::Vf)->text();
    p.Cq1Cq2 = Switch(TWindowSwitch::Cq2FollowsCq1)->isChecked();
    p.CresAuto = Switch(TWindowSwitch::CresFollowsTiming)->isChecked();
    p.Ls1Ls2 = Switch(TWindowSwitch::Ls2FollowsLs1)->isChecked();
    p.ShowTransformed = Switch(TWindowSwitch::ShowTransformed)->isChecked();
    p.CalcI = Option(TWindowOption::IoutGiven)->isChecked();
    p.Resonance = Resonance()->value();
    p.Ton = Field(TInputField::Ton)->text();
    p.Toff = Field(TInputField::Toff)->text();
    p.Steps = Field(TInputField::Steps)->text();
    p.ExactSteadyState = !Switch(TWindowSwitch::PeriodSearch)->isChecked();
    const TDesignSettings Design = DesignView()->Settings();
    p.GainFrom = Design.From;
    p.GainTo = Design.To;
    p.GainPoints = Design.Points;
    p.GainLog = Design.Log;
    p.GainLoads = Design.Loads;
    p.GainNormalised = Design.Normalised;
    p.GainRelativeFrequency = Design.RelativeFrequency;
    p.GainFamily = Design.Family;
    p.MapMargin = Design.MapMargin;
    p.Target = TargetField()->text();
    const TRangeSettings Range = DesignView()->RangeSettings();
    p.RangeTarget = Range.Target;
    p.RangeVinFrom = Range.VinFrom;
    p.RangeVinTo = Range.VinTo;
    p.RangeVinPoints = Range.VinPoints;
    p.RangeLoadFrom = Range.LoadFrom;
    p.RangeLoadTo = Range.LoadTo;
    p.RangeLoadPoints = Range.LoadPoints;
    p.RangeFMin = Range.FMin;
    p.RangeFMax = Range.FMax;
    p.RangeQuantity = Range.Quantity;
    p.ExportPath = Field(TInputField::ExportPath)->text();
    p.ExportName = Field(TInputField::ExportName)->text();
    p.Resolution = ExportResolution()->value();
    p.AutoDel = Switch(TWindowSwitch::AutoDelete)->isChecked();
    for (std::size_t i = 0; i < kLossFieldCount; ++i)
        p.Losses[i] = LossField(static_cast<TLossKey>(i))->text();
    return p;
}

void TMainWindow::ShowParameterSet(const TParameterSet& p)
{
    Field(TInputField::Vin)->setText(p.Vin);
    Field(TInputField::Cq1)->setText(p.Cq1);
    Field(TInputField::Cq2)->setText(p.Cq2);
    Field(TInputField::Cres)->setText(p.Cres);
    Field(TInputField::Ls1)->setText(p.Ls1);
    Field(TInputField::Ratio)->setText(p.u);
    Field(TInputField::Lh)->setText(p.Lh);
    Field(TInputField::Ls2)->setText(p.Ls2);
    Field(TInputField::R2)->setText(p.R2);
    Field(TInputField::Iout)->setText(p.Iout);
    Field(TInputField::Vout)->setText(p.Vout);
    Field(TInputField::Vf)->setText(p.Vf);
    Switch(TWindowSwitch::Cq2FollowsCq1)->setChecked(p.Cq1Cq2);
    Switch(TWindowSwitch::CresFollowsTiming)->setChecked(p.CresAuto);
    Switch(TWindowSwitch::Ls2FollowsLs1)->setChecked(p.Ls1Ls2);
    Switch(TWindowSwitch::ShowTransformed)->setChecked(p.ShowTransformed);
    // Radio buttons cannot be cleared directly; checking the other one does.
    (p.CalcI ? Option(TWindowOption::IoutGiven) : Option(TWindowOption::VoutGiven))->setChecked(true);
    Resonance()->setValue(p.Resonance);
    Field(TInputField::Ton)->setText(p.Ton);
    Field(TInputField::Toff)->setText(p.Toff);
    Field(TInputField::Steps)->setText(p.Steps);
    Switch(TWindowSwitch::PeriodSearch)->setChecked(!p.ExactSteadyState);
    DesignView()->SetSettings({p.GainFrom, p.GainTo, p.GainPoints, p.GainLog, p.GainLoads, p.GainNormalised,
                                    p.GainRelativeFrequency, p.GainFamily, p.MapMargin});
    DesignView()->SetRangeSettings({p.RangeTarget, p.RangeVinFrom, p.RangeVinTo, p.RangeVinPoints,
                                         p.RangeLoadFrom, p.RangeLoadTo, p.RangeLoadPoints, p.RangeFMin,
                                         p.RangeFMax, p.RangeQuantity});
    TargetField()->setText(p.Target);
    Field(TInputField::ExportPath)->setText(p.ExportPath);
    Field(TInputField::ExportName)->setText(p.ExportName);
    ExportResolution()->setValue(p.Resolution);
    Switch(TWindowSwitch::AutoDelete)->setChecked(p.AutoDel);
    for (std::size_t i = 0; i < kLossFieldCount; ++i)
        LossField(static_cast<TLossKey>(i))->setText(p.Losses[i]);

    // A check box or radio button that changed above recomputed at once,
    // with only part of the set applied and under the switches of the last
    // set: such a recompute rewrites Cq2, Cres, Ls2 and the output values,
    // and while the secondary side is shown it rewrites the primary-referred
    // fields from secondary-side fields that the file does not set. The
    // stored texts go back in, and the secondary-side fields are derived
    // from them, so that the recompute after the load reads the set as it
    // is stored, in either display mode. Ls2 and R2 scale with 1/ü², Vout
    // with 1/ü, Iout with ü.
    Field(TInputField::Cq2)->setText(p.Cq2);
    Field(TInputField::Cres)->setText(p.Cres);
    Field(TInputField::Ls2)->setText(p.Ls2);
    Field(TInputField::R2)->setText(p.R2);
    Field(TInputField::Iout)->setText(p.Iout);
    Field(TInputField::Vout)->setText(p.Vout);
    const Extended u = LoadedRatio(p.u);
    ShowSecondary(Twin(TInputField::Ls2Secondary), Field(TInputField::Ls2Secondary), p.Ls2, 1 / (u * u), u);
    ShowSecondary(Twin(TInputField::R2Secondary), Field(TInputField::R2Secondary), p.R2, 1 / (u * u), u);
    ShowSecondary(Twin(TInputField::IoutSecondary), Field(TInputField::IoutSecondary), p.Iout, u, u);
    ShowSecondary(Twin(TInputField::VoutSecondary), Field(TInputField::VoutSecondary), p.Vout, 1 / u, u);
}

}  // namespace srccalc
