#include "fieldhelp.h"

#include "mainwindow.h"
#include "inputparse.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <vector>

namespace {

// The ranges the engine accepts (its parameter test) and the window's own.
enum class TRange { Positive, NotNegative, NotZero, Any, Count };

QString RangeText(TRange Range)
{
    switch (Range) {
    case TRange::Positive: return QStringLiteral("must be greater than 0");
    case TRange::NotNegative: return QStringLiteral("must be 0 or greater");
    case TRange::NotZero: return QStringLiteral("must not be 0");
    case TRange::Count: return QStringLiteral("must be a whole number of 1 or more");
    case TRange::Any: return QString();
    }
    return QString();
}

bool InRange(TRange Range, Extended v)
{
    switch (Range) {
    case TRange::Positive: return v > 0;
    case TRange::NotNegative: return v >= 0;
    case TRange::NotZero: return v != 0;
    case TRange::Count: return v >= 1;
    case TRange::Any: return true;
    }
    return true;
}

struct TField {
    QLineEdit* Field;
    const char* Name;  // as in the parameter file
    QString Quantity;
    QString Unit;
    TRange Range;
};

std::vector<TField> Fields(const MainWindow& Form)
{
    const QString Secondary = QStringLiteral(", secondary side");
    const QString Referred = QStringLiteral(", referred to the primary");
    return {
        {Form.EditVin, "Vin", QStringLiteral("input (bus) voltage"), QStringLiteral("V"), TRange::NotNegative},
        {Form.EditCq1, "Cq1", QStringLiteral("output capacitance of Q1"), QStringLiteral("F"), TRange::Positive},
        {Form.EditCq2, "Cq2", QStringLiteral("output capacitance of Q2"), QStringLiteral("F"), TRange::Positive},
        {Form.EditCres, "Cres", QStringLiteral("resonant capacitor"), QStringLiteral("F"), TRange::Positive},
        {Form.EditLs1, "Ls1", QStringLiteral("primary leakage inductance"), QStringLiteral("H"), TRange::Positive},
        {Form.EditRatio, "u", QStringLiteral("turns ratio \u00FC"), QString(), TRange::NotZero},
        {Form.EditLh, "Lh", QStringLiteral("magnetising inductance"), QStringLiteral("H"), TRange::Positive},
        {Form.EditLs2, "Ls2", QStringLiteral("secondary leakage inductance") + Referred, QStringLiteral("H"), TRange::Positive},
        {Form.EditLs2Secondary, "Ls2", QStringLiteral("secondary leakage inductance") + Secondary, QStringLiteral("H"), TRange::Positive},
        {Form.EditR2, "R2", QStringLiteral("secondary resistance") + Referred, QStringLiteral("\u03A9"), TRange::Positive},
        {Form.EditR2Secondary, "R2", QStringLiteral("secondary resistance") + Secondary, QStringLiteral("\u03A9"), TRange::Positive},
        {Form.EditIout, "Iout", QStringLiteral("output current") + Referred, QStringLiteral("A"), TRange::Any},
        {Form.EditIoutSecondary, "Iout", QStringLiteral("output current") + Secondary, QStringLiteral("A"), TRange::Any},
        {Form.EditVout, "Vout", QStringLiteral("output voltage behind the rectifier") + Referred, QStringLiteral("V"), TRange::NotNegative},
        {Form.EditVoutSecondary, "Vout", QStringLiteral("output voltage behind the rectifier") + Secondary, QStringLiteral("V"), TRange::NotNegative},
        {Form.EditVf, "Vf", QStringLiteral("forward voltage of one rectifier diode (the bridge has two in the path)"), QStringLiteral("V"), TRange::NotNegative},
        {Form.EditTon, "Ton", QStringLiteral("on-time of each switch"), QStringLiteral("s"), TRange::Positive},
        {Form.EditToff, "Toff", QStringLiteral("dead time after each switch"), QStringLiteral("s"), TRange::Positive},
        {Form.EditSteps, "Steps", QStringLiteral("load points of the sweep"), QString(), TRange::Count},
    };
}

// Whether the recompute read Field itself (and not its twin or its leader)
// as an input; the output voltage is a result while the current is given.
bool ReadByRecompute(const MainWindow& Form, const QLineEdit* Field)
{
    const bool Transformed = Form.CheckBoxTransform->isChecked();
    if ((Field == Form.EditVout || Field == Form.EditVoutSecondary) && Form.IoutGivenButton->isChecked())
        return false;
    if (Field == Form.EditCq2)
        return !Form.Cq2FollowsCq1->isChecked();
    if (Field == Form.EditCres)
        return !Form.CresFollowsTiming->isChecked();
    if (Field == Form.EditLs2 || Field == Form.EditLs2Secondary)
        return !Form.Ls2FollowsLs1->isChecked() && (Field == Form.EditLs2) == Transformed;
    if (Field == Form.EditR2 || Field == Form.EditIout || Field == Form.EditVout)
        return Transformed;
    if (Field == Form.EditR2Secondary || Field == Form.EditIoutSecondary || Field == Form.EditVoutSecondary)
        return !Transformed;
    return true;
}

}  // namespace

void TFieldHelp::SetToolTips(MainWindow& Form)
{
    for (const TField& f : Fields(Form)) {
        QString Tip = QLatin1String(f.Name) + QStringLiteral(": ") + f.Quantity;
        if (!f.Unit.isEmpty())
            Tip += QStringLiteral(", in ") + f.Unit;
        if (f.Range != TRange::Any)
            Tip += QStringLiteral("; ") + RangeText(f.Range);
        Tip += QStringLiteral(". Numbers take SI prefixes (p n u m K M).");
        f.Field->setToolTip(Tip);
    }
    Form.ResonanceSlider->setToolTip(QStringLiteral(
        "Resonance of Cres with Ls1 + Ls2, from 0.5 (under resonance) to 2 (over "
        "resonance) times the switching period"));
    Form.EditExportPath->setToolTip(
        QStringLiteral("Export folder, relative to the parameter file's folder"));
    Form.EditExportName->setToolTip(QStringLiteral(
        "Start of the exported file's name; Vin, Iout, Vout and the frequency follow"));
    Form.SpinEditExportResolution->setToolTip(
        QStringLiteral("Steps of the exported table (one row more), 10 to 10000"));
}

QStringList TFieldHelp::OutOfRange(const MainWindow& Form)
{
    // Reading a field here is no input of a recompute: the flag stays.
    const bool SavedInputError = InputError;
    QStringList Faults;
    for (const TField& f : Fields(Form)) {
        if (f.Range == TRange::Any || !ReadByRecompute(Form, f.Field))
            continue;
        const Extended v = ParseValue(f.Field->text(), nullptr);
        if (!IsNaNValue(v) && !InRange(f.Range, v))
            Faults << QLatin1String(f.Name) + QStringLiteral(": ") + RangeText(f.Range);
    }
    InputError = SavedInputError;
    return Faults;
}
