#include "paramfile.h"

#include "designview.h"

#include "Graph2D.h"
#include "mainwindow.h"
#include "inputparse.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <cfloat>
#include <cmath>

namespace srccalc {

namespace {

const QString ParameterFilter = QStringLiteral("Parameter (*.ini)");

// Digits of a secondary-side value derived while loading: as many as the
// plain number text carries, so that reading the field back gives the
// stored value and not a four-digit rounding of it.
constexpr std::uint8_t DerivedDigits = 15;

// ü as the recompute uses it: an unreadable ratio counts as 1.
Extended LoadedRatio(const QString& Text)
{
    const Extended u = ParseValue(Text, nullptr);
    return IsNaNValue(u) ? 1 : u;
}

// The secondary-side field := the stored primary-referred text converted
// (value · Scale). A text that cannot be converted (not a number, ü = 0, out
// of range) is copied as it stands, so the field that the recompute reads
// shows the fault.
void ShowSecondary(TSecondaryTwin& Twin, QLineEdit* Field, const QString& PrimaryText,
                   Extended Scale, Extended Ratio)
{
    const Extended Primary = ParseValue(PrimaryText, nullptr);
    const Extended Secondary = Primary * Scale;
    if (IsNaNValue(Primary) || !std::isfinite(Scale) || !std::isfinite(Secondary) ||
        std::fabs(Secondary) > DBL_MAX) {
        Field->setText(PrimaryText);
        return;
    }
    Twin.Show(Secondary, Ratio, DerivedDigits);
}

}  // namespace

QString TParamFile::AskOpenName(QWidget* Parent, const QString& Current)
{
    // Any name, existing or not: opening a name that does not exist yet
    // applies the defaults and makes it the file that "save..." writes.
    QFileDialog Dialog(Parent, QString(), Current, ParameterFilter);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);
    if (Dialog.exec() != QDialog::Accepted)
        return QString();
    return Dialog.selectedFiles().value(0);
}

QString TParamFile::AskSaveName(QWidget* Parent, const QString& Current)
{
    // The dialog adds no extension and asks nothing; the question below is ours.
    const QString Name = QFileDialog::getSaveFileName(Parent, QString(), Current, ParameterFilter,
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (Name.isEmpty() || !QFileInfo::exists(Name))
        return Name;
    QMessageBox Question(QMessageBox::NoIcon, QString(), QStringLiteral("File exists. Overwrite?"),
                         QMessageBox::Yes | QMessageBox::Abort, Parent);
    return Question.exec() == QMessageBox::Abort ? QString() : Name;
}

void TParamFile::Open(MainWindow& Form, const QString& Path)
{
    ToWindow(TParameterSet::Load(Path), Form);
}

void TParamFile::Save(const MainWindow& Form, const QString& Path, const QString& Origin)
{
    FromWindow(Form).Save(Path, Origin);
}

TParameterSet TParamFile::FromWindow(const MainWindow& Form)
{
    TParameterSet p;
    p.Vin = Form.Field(TInputField::Vin)->text();
    p.Cq1 = Form.Field(TInputField::Cq1)->text();
    p.Cq2 = Form.Field(TInputField::Cq2)->text();
    p.Cres = Form.Field(TInputField::Cres)->text();
    p.Ls1 = Form.Field(TInputField::Ls1)->text();
    p.u = Form.Field(TInputField::Ratio)->text();
    p.Lh = Form.Field(TInputField::Lh)->text();
    // Always the primary-referred fields, whichever set is shown.
    p.Ls2 = Form.Field(TInputField::Ls2)->text();
    p.R2 = Form.Field(TInputField::R2)->text();
    p.Iout = Form.Field(TInputField::Iout)->text();
    p.Vout = Form.Field(TInputField::Vout)->text();
    p.Vf = Form.Field(TInputField::Vf)->text();
    p.Cq1Cq2 = Form.Switch(TWindowSwitch::Cq2FollowsCq1)->isChecked();
    p.CresAuto = Form.Switch(TWindowSwitch::CresFollowsTiming)->isChecked();
    p.Ls1Ls2 = Form.Switch(TWindowSwitch::Ls2FollowsLs1)->isChecked();
    p.ShowTransformed = Form.Switch(TWindowSwitch::ShowTransformed)->isChecked();
    p.CalcI = Form.Option(TWindowOption::IoutGiven)->isChecked();
    p.Resonance = Form.Resonance()->value();
    p.Ton = Form.Field(TInputField::Ton)->text();
    p.Toff = Form.Field(TInputField::Toff)->text();
    p.Steps = Form.Field(TInputField::Steps)->text();
    p.ExactSteadyState = Form.Switch(TWindowSwitch::ExactSteady)->isChecked();
    const TDesignSettings Design = Form.DesignView()->Settings();
    p.GainFrom = Design.From;
    p.GainTo = Design.To;
    p.GainPoints = Design.Points;
    p.GainLog = Design.Log;
    p.GainLoads = Design.Loads;
    p.GainNormalised = Design.Normalised;
    p.GainRelativeFrequency = Design.RelativeFrequency;
    p.GainFamily = Design.Family;
    p.MapMargin = Design.MapMargin;
    p.Target = Form.TargetField()->text();
    p.ExportPath = Form.Field(TInputField::ExportPath)->text();
    p.ExportName = Form.Field(TInputField::ExportName)->text();
    p.Resolution = Form.ExportResolution()->value();
    p.AutoDel = Form.Switch(TWindowSwitch::AutoDelete)->isChecked();
    for (std::size_t i = 0; i < lkCount; ++i)
        p.Losses[i] = Form.LossField(static_cast<TLossKey>(i))->text();
    return p;
}

void TParamFile::ToWindow(const TParameterSet& p, MainWindow& Form)
{
    Form.Field(TInputField::Vin)->setText(p.Vin);
    Form.Field(TInputField::Cq1)->setText(p.Cq1);
    Form.Field(TInputField::Cq2)->setText(p.Cq2);
    Form.Field(TInputField::Cres)->setText(p.Cres);
    Form.Field(TInputField::Ls1)->setText(p.Ls1);
    Form.Field(TInputField::Ratio)->setText(p.u);
    Form.Field(TInputField::Lh)->setText(p.Lh);
    Form.Field(TInputField::Ls2)->setText(p.Ls2);
    Form.Field(TInputField::R2)->setText(p.R2);
    Form.Field(TInputField::Iout)->setText(p.Iout);
    Form.Field(TInputField::Vout)->setText(p.Vout);
    Form.Field(TInputField::Vf)->setText(p.Vf);
    Form.Switch(TWindowSwitch::Cq2FollowsCq1)->setChecked(p.Cq1Cq2);
    Form.Switch(TWindowSwitch::CresFollowsTiming)->setChecked(p.CresAuto);
    Form.Switch(TWindowSwitch::Ls2FollowsLs1)->setChecked(p.Ls1Ls2);
    Form.Switch(TWindowSwitch::ShowTransformed)->setChecked(p.ShowTransformed);
    // Radio buttons cannot be cleared directly; checking the other one does.
    (p.CalcI ? Form.Option(TWindowOption::IoutGiven) : Form.Option(TWindowOption::VoutGiven))->setChecked(true);
    Form.Resonance()->setValue(p.Resonance);
    Form.Field(TInputField::Ton)->setText(p.Ton);
    Form.Field(TInputField::Toff)->setText(p.Toff);
    Form.Field(TInputField::Steps)->setText(p.Steps);
    Form.Switch(TWindowSwitch::ExactSteady)->setChecked(p.ExactSteadyState);
    Form.DesignView()->SetSettings({p.GainFrom, p.GainTo, p.GainPoints, p.GainLog, p.GainLoads, p.GainNormalised,
                                    p.GainRelativeFrequency, p.GainFamily, p.MapMargin});
    Form.TargetField()->setText(p.Target);
    Form.Field(TInputField::ExportPath)->setText(p.ExportPath);
    Form.Field(TInputField::ExportName)->setText(p.ExportName);
    Form.ExportResolution()->setValue(p.Resolution);
    Form.Switch(TWindowSwitch::AutoDelete)->setChecked(p.AutoDel);
    for (std::size_t i = 0; i < lkCount; ++i)
        Form.LossField(static_cast<TLossKey>(i))->setText(p.Losses[i]);

    // A check box or radio button that changed above recomputed at once,
    // with only part of the set applied and under the switches of the last
    // set: such a recompute rewrites Cq2, Cres, Ls2 and the output values,
    // and while the secondary side is shown it rewrites the primary-referred
    // fields from secondary-side fields that the file does not set. The
    // stored texts go back in, and the secondary-side fields are derived
    // from them, so that the recompute after the load reads the set as it
    // is stored, in either display mode. Ls2 and R2 scale with 1/ü², Vout
    // with 1/ü, Iout with ü.
    Form.Field(TInputField::Cq2)->setText(p.Cq2);
    Form.Field(TInputField::Cres)->setText(p.Cres);
    Form.Field(TInputField::Ls2)->setText(p.Ls2);
    Form.Field(TInputField::R2)->setText(p.R2);
    Form.Field(TInputField::Iout)->setText(p.Iout);
    Form.Field(TInputField::Vout)->setText(p.Vout);
    const Extended u = LoadedRatio(p.u);
    ShowSecondary(Form.Twin(TInputField::Ls2Secondary), Form.Field(TInputField::Ls2Secondary), p.Ls2, 1 / (u * u), u);
    ShowSecondary(Form.Twin(TInputField::R2Secondary), Form.Field(TInputField::R2Secondary), p.R2, 1 / (u * u), u);
    ShowSecondary(Form.Twin(TInputField::IoutSecondary), Form.Field(TInputField::IoutSecondary), p.Iout, u, u);
    ShowSecondary(Form.Twin(TInputField::VoutSecondary), Form.Field(TInputField::VoutSecondary), p.Vout, 1 / u, u);
}

}  // namespace srccalc
