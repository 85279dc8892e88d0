#include "fieldhelp.h"

#include "mainwindow.h"
#include "calculator.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <vector>

namespace srccalc {

namespace {

struct TField {
    QLineEdit* Field;
    const char* Name;  // as in the parameter file
    QString Quantity;
    QString Unit;
};

std::vector<TField> Fields(const MainWindow& Form)
{
    const QString Secondary = QStringLiteral(", secondary side");
    const QString Referred = QStringLiteral(", referred to the primary");
    return {
        {Form.Field(TInputField::Vin), "Vin", QStringLiteral("input (bus) voltage"), QStringLiteral("V")},
        {Form.Field(TInputField::Cq1), "Cq1", QStringLiteral("output capacitance of Q1"), QStringLiteral("F")},
        {Form.Field(TInputField::Cq2), "Cq2", QStringLiteral("output capacitance of Q2"), QStringLiteral("F")},
        {Form.Field(TInputField::Cres), "Cres", QStringLiteral("resonant capacitor"), QStringLiteral("F")},
        {Form.Field(TInputField::Ls1), "Ls1", QStringLiteral("primary leakage inductance"), QStringLiteral("H")},
        {Form.Field(TInputField::Ratio), "u", QStringLiteral("turns ratio \u00FC"), QString()},
        {Form.Field(TInputField::Lh), "Lh", QStringLiteral("magnetising inductance"), QStringLiteral("H")},
        {Form.Field(TInputField::Ls2), "Ls2", QStringLiteral("secondary leakage inductance") + Referred, QStringLiteral("H")},
        {Form.Field(TInputField::Ls2Secondary), "Ls2", QStringLiteral("secondary leakage inductance") + Secondary, QStringLiteral("H")},
        {Form.Field(TInputField::R2), "R2", QStringLiteral("secondary resistance") + Referred, QStringLiteral("\u03A9")},
        {Form.Field(TInputField::R2Secondary), "R2", QStringLiteral("secondary resistance") + Secondary, QStringLiteral("\u03A9")},
        {Form.Field(TInputField::Iout), "Iout", QStringLiteral("output current") + Referred, QStringLiteral("A")},
        {Form.Field(TInputField::IoutSecondary), "Iout", QStringLiteral("output current") + Secondary, QStringLiteral("A")},
        {Form.Field(TInputField::Vout), "Vout", QStringLiteral("output voltage behind the rectifier") + Referred, QStringLiteral("V")},
        {Form.Field(TInputField::VoutSecondary), "Vout", QStringLiteral("output voltage behind the rectifier") + Secondary, QStringLiteral("V")},
        {Form.Field(TInputField::Vf), "Vf", QStringLiteral("forward voltage of one rectifier diode (the bridge has two in the path)"), QStringLiteral("V")},
        {Form.Field(TInputField::Ton), "Ton", QStringLiteral("on-time of each switch"), QStringLiteral("s")},
        {Form.Field(TInputField::Toff), "Toff", QStringLiteral("dead time after each switch"), QStringLiteral("s")},
        {Form.Field(TInputField::Steps), "Steps", QStringLiteral("load points of the sweep"), QString()},
    };
}

}  // namespace

void TFieldHelp::SetToolTips(MainWindow& Form)
{
    for (const TField& f : Fields(Form)) {
        QString Tip = QLatin1String(f.Name) + QStringLiteral(": ") + f.Quantity;
        if (!f.Unit.isEmpty())
            Tip += QStringLiteral(", in ") + f.Unit;
        if (const TInputRange* Range = InputRangeOf(QLatin1String(f.Name)))
            Tip += QStringLiteral("; ") + Range->Text();
        Tip += QStringLiteral(". Numbers take SI prefixes (p n u m K M).");
        f.Field->setToolTip(Tip);
    }
    Form.Resonance()->setToolTip(QStringLiteral(
        "Resonance of Cres with Ls1 + Ls2, from 0.5 (under resonance) to 2 (over "
        "resonance) times the switching period"));
    Form.Field(TInputField::ExportPath)->setToolTip(
        QStringLiteral("Export folder, relative to the parameter file's folder"));
    Form.Field(TInputField::ExportName)->setToolTip(QStringLiteral(
        "Start of the exported file's name; Vin, Iout, Vout and the frequency follow"));
    Form.ExportResolution()->setToolTip(
        QStringLiteral("Steps of the exported table (one row more), 10 to 10000"));
}

}  // namespace srccalc
