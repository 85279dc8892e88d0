#include "paramfile.h"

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

void TParamFile::Save(const MainWindow& Form, const QString& Path)
{
    FromWindow(Form).Save(Path);
}

TParameterSet TParamFile::FromWindow(const MainWindow& Form)
{
    TParameterSet p;
    p.Vin = Form.EditVin->text();
    p.Cq1 = Form.EditCq1->text();
    p.Cq2 = Form.EditCq2->text();
    p.Cres = Form.EditCres->text();
    p.Ls1 = Form.EditLs1->text();
    p.u = Form.EditRatio->text();
    p.Lh = Form.EditLh->text();
    // Always the primary-referred fields, whichever set is shown.
    p.Ls2 = Form.EditLs2->text();
    p.R2 = Form.EditR2->text();
    p.Iout = Form.EditIout->text();
    p.Vout = Form.EditVout->text();
    p.Vf = Form.EditVf->text();
    p.Cq1Cq2 = Form.Cq2FollowsCq1->isChecked();
    p.CresAuto = Form.CresFollowsTiming->isChecked();
    p.Ls1Ls2 = Form.Ls2FollowsLs1->isChecked();
    p.ShowTransformed = Form.CheckBoxTransform->isChecked();
    p.CalcI = Form.IoutGivenButton->isChecked();
    p.Resonance = Form.ResonanceSlider->value();
    p.Ton = Form.EditTon->text();
    p.Toff = Form.EditToff->text();
    p.Steps = Form.EditSteps->text();
    p.ExactSteadyState = Form.CheckBoxExactSteady->isChecked();
    p.ExportPath = Form.EditExportPath->text();
    p.ExportName = Form.EditExportName->text();
    p.Resolution = Form.SpinEditExportResolution->value();
    p.AutoDel = Form.CheckBoxAutoDel->isChecked();
    return p;
}

void TParamFile::ToWindow(const TParameterSet& p, MainWindow& Form)
{
    Form.EditVin->setText(p.Vin);
    Form.EditCq1->setText(p.Cq1);
    Form.EditCq2->setText(p.Cq2);
    Form.EditCres->setText(p.Cres);
    Form.EditLs1->setText(p.Ls1);
    Form.EditRatio->setText(p.u);
    Form.EditLh->setText(p.Lh);
    Form.EditLs2->setText(p.Ls2);
    Form.EditR2->setText(p.R2);
    Form.EditIout->setText(p.Iout);
    Form.EditVout->setText(p.Vout);
    Form.EditVf->setText(p.Vf);
    Form.Cq2FollowsCq1->setChecked(p.Cq1Cq2);
    Form.CresFollowsTiming->setChecked(p.CresAuto);
    Form.Ls2FollowsLs1->setChecked(p.Ls1Ls2);
    Form.CheckBoxTransform->setChecked(p.ShowTransformed);
    // Radio buttons cannot be cleared directly; checking the other one does.
    (p.CalcI ? Form.IoutGivenButton : Form.VoutGivenButton)->setChecked(true);
    Form.ResonanceSlider->setValue(p.Resonance);
    Form.EditTon->setText(p.Ton);
    Form.EditToff->setText(p.Toff);
    Form.EditSteps->setText(p.Steps);
    Form.CheckBoxExactSteady->setChecked(p.ExactSteadyState);
    Form.EditExportPath->setText(p.ExportPath);
    Form.EditExportName->setText(p.ExportName);
    Form.SpinEditExportResolution->setValue(p.Resolution);
    Form.CheckBoxAutoDel->setChecked(p.AutoDel);

    // A check box or radio button that changed above recomputed at once,
    // with only part of the set applied and under the switches of the last
    // set: such a recompute rewrites Cq2, Cres, Ls2 and the output values,
    // and while the secondary side is shown it rewrites the primary-referred
    // fields from secondary-side fields that the file does not set. The
    // stored texts go back in, and the secondary-side fields are derived
    // from them, so that the recompute after the load reads the set as it
    // is stored, in either display mode. Ls2 and R2 scale with 1/ü², Vout
    // with 1/ü, Iout with ü.
    Form.EditCq2->setText(p.Cq2);
    Form.EditCres->setText(p.Cres);
    Form.EditLs2->setText(p.Ls2);
    Form.EditR2->setText(p.R2);
    Form.EditIout->setText(p.Iout);
    Form.EditVout->setText(p.Vout);
    const Extended u = LoadedRatio(p.u);
    ShowSecondary(*Form.Ls2Twin, Form.EditLs2Secondary, p.Ls2, 1 / (u * u), u);
    ShowSecondary(*Form.R2Twin, Form.EditR2Secondary, p.R2, 1 / (u * u), u);
    ShowSecondary(*Form.IoutTwin, Form.EditIoutSecondary, p.Iout, u, u);
    ShowSecondary(*Form.VoutTwin, Form.EditVoutSecondary, p.Vout, 1 / u, u);
}
