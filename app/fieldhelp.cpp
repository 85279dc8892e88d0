/*
 * Builds the tooltips and range checks for the main window's numeric input fields from one table.
 * Fields pairs each line edit with its parameter-file name, description, unit and allowed range.
 * SetToolTips composes each field's tip from that table and adds fixed tips for the resonance and
 * export controls. OutOfRange parses only the fields that ReadByRecompute says the recompute takes
 * as inputs, and lists those whose value breaks its range. Which of two twin fields counts depends
 * on the window's switches and options.
 */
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

// Any gives an empty text; both callers skip Any before using it, so that text never reaches a
// tooltip or a fault message.
QString RangeText(TRange Range)
{
    switch (Range) {
    case TRange::Positive: return QStringLiteral("must be greater than 0");
    case TRange::NotNegative: return QStringLiteral("must be 0 or greater");
    case TRange::NotZero: return QStringLiteral("must not be 0");
    case TRange::Count: return QStringLiteral("must be a whole number of 1 or more");
    case TRange::Any: return QString();
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

// Count is tested as v >= 1, so 0.5 fails and 1 passes.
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

// One row per input field; twin rows for the referred and secondary views share the same Name, so
// their tips and fault messages start alike.
struct TField {
    QLineEdit* Field;
    const char* Name;  // as in the parameter file
    QString Quantity;
    QString Unit;
    TRange Range;
};

// Built anew on each call from the form's current widgets; twins differ only in the Referred or
// Secondary suffix of the quantity.
std::vector<TField> Fields(const MainWindow& Form)
{
    const QString Secondary = QStringLiteral(", secondary side");
    const QString Referred = QStringLiteral(", referred to the primary");
    return {
        {Form.Field(TInputField::Vin), "Vin", QStringLiteral("input (bus) voltage"), QStringLiteral("V"), TRange::NotNegative},
        {Form.Field(TInputField::Cq1), "Cq1", QStringLiteral("output capacitance of Q1"), QStringLiteral("F"), TRange::Positive},
        {Form.Field(TInputField::Cq2), "Cq2", QStringLiteral("output capacitance of Q2"), QStringLiteral("F"), TRange::Positive},
        {Form.Field(TInputField::Cres), "Cres", QStringLiteral("resonant capacitor"), QStringLiteral("F"), TRange::Positive},
        {Form.Field(TInputField::Ls1), "Ls1", QStringLiteral("primary leakage inductance"), QStringLiteral("H"), TRange::Positive},
        {Form.Field(TInputField::Ratio), "u", QStringLiteral("turns ratio \u00FC"), QString(), TRange::NotZero},
        {Form.Field(TInputField::Lh), "Lh", QStringLiteral("magnetising inductance"), QStringLiteral("H"), TRange::Positive},
        {Form.Field(TInputField::Ls2), "Ls2", QStringLiteral("secondary leakage inductance") + Referred, QStringLiteral("H"), TRange::Positive},
        {Form.Field(TInputField::Ls2Secondary), "Ls2", QStringLiteral("secondary leakage inductance") + Secondary, QStringLiteral("H"), TRange::Positive},
        {Form.Field(TInputField::R2), "R2", QStringLiteral("secondary resistance") + Referred, QStringLiteral("\u03A9"), TRange::Positive},
        {Form.Field(TInputField::R2Secondary), "R2", QStringLiteral("secondary resistance") + Secondary, QStringLiteral("\u03A9"), TRange::Positive},
        {Form.Field(TInputField::Iout), "Iout", QStringLiteral("output current") + Referred, QStringLiteral("A"), TRange::Any},
        {Form.Field(TInputField::IoutSecondary), "Iout", QStringLiteral("output current") + Secondary, QStringLiteral("A"), TRange::Any},
        {Form.Field(TInputField::Vout), "Vout", QStringLiteral("output voltage behind the rectifier") + Referred, QStringLiteral("V"), TRange::NotNegative},
        {Form.Field(TInputField::VoutSecondary), "Vout", QStringLiteral("output voltage behind the rectifier") + Secondary, QStringLiteral("V"), TRange::NotNegative},
        {Form.Field(TInputField::Vf), "Vf", QStringLiteral("forward voltage of one rectifier diode (the bridge has two in the path)"), QStringLiteral("V"), TRange::NotNegative},
        {Form.Field(TInputField::Ton), "Ton", QStringLiteral("on-time of each switch"), QStringLiteral("s"), TRange::Positive},
        {Form.Field(TInputField::Toff), "Toff", QStringLiteral("dead time after each switch"), QStringLiteral("s"), TRange::Positive},
        {Form.Field(TInputField::Steps), "Steps", QStringLiteral("load points of the sweep"), QString(), TRange::Count},
    };
}

// Whether the recompute read Field itself (and not its twin or its leader)
// as an input; the output voltage is a result while the current is given.
bool ReadByRecompute(const MainWindow& Form, const QLineEdit* Field)
{
    // Picks which twin of a referred/secondary pair holds the input: the referred field when the
    // transformed view is shown.
    const bool Transformed = Form.Switch(TWindowSwitch::ShowTransformed)->isChecked();
    // With the output current given, Vout is a result, so neither Vout twin is checked.
    if ((Field == Form.Field(TInputField::Vout) || Field == Form.Field(TInputField::VoutSecondary)) && Form.Option(TWindowOption::IoutGiven)->isChecked())
        return false;
    // A field that follows another is filled by the window, not read.
    if (Field == Form.Field(TInputField::Cq2))
        return !Form.Switch(TWindowSwitch::Cq2FollowsCq1)->isChecked();
    if (Field == Form.Field(TInputField::Cres))
        return !Form.Switch(TWindowSwitch::CresFollowsTiming)->isChecked();
    // Read only if Ls2 does not follow Ls1 and the field matches the view, e.g. Transformed false
    // with Ls2Secondary gives false == false, so it is read; with Ls2 it is not.
    if (Field == Form.Field(TInputField::Ls2) || Field == Form.Field(TInputField::Ls2Secondary))
        return !Form.Switch(TWindowSwitch::Ls2FollowsLs1)->isChecked() && (Field == Form.Field(TInputField::Ls2)) == Transformed;
    // Vout reaches this test only when the current is not given.
    if (Field == Form.Field(TInputField::R2) || Field == Form.Field(TInputField::Iout) || Field == Form.Field(TInputField::Vout))
        return Transformed;
    if (Field == Form.Field(TInputField::R2Secondary) || Field == Form.Field(TInputField::IoutSecondary) || Field == Form.Field(TInputField::VoutSecondary))
        return !Transformed;
    // Fields without a twin or a leader, such as Vin, Cq1, u and Steps, are always read.
    return true;
}

}  // namespace

// Example tip: "Cres: resonant capacitor, in F; must be greater than 0. Numbers take SI prefixes
// (p n u m K M)."; u has no unit, so its tip gets no ", in" part.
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
    // Controls outside the field table get fixed tips.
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

// Returns one "Name: range text" entry per field out of range, or an empty list when all pass;
// fields with range Any or not read by the recompute are skipped.
QStringList TFieldHelp::OutOfRange(const MainWindow& Form)
{
    // Reading a field here is no input of a recompute: the flag stays.
    const bool SavedInputError = InputError;
    QStringList Faults;
    for (const TField& f : Fields(Form)) {
        if (f.Range == TRange::Any || !ReadByRecompute(Form, f.Field))
            continue;
        // A value that parses to NaN is not judged here, so only numbers can produce a fault.
        const Extended v = ParseValue(f.Field->text(), nullptr);
        if (!IsNaNValue(v) && !InRange(f.Range, v))
            Faults << QLatin1String(f.Name) + QStringLiteral(": ") + RangeText(f.Range);
    }
    InputError = SavedInputError;
    return Faults;
}
