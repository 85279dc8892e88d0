/*
 * Builds each input field's tooltip from a table of quantities and units, plus the range text that
 * the model's table gives for the field's parameter-file name. The two export fields have fixed
 * texts. The primary-referred fields and their secondary-side twins share a name, so they share a
 * range but differ in their wording.
 */
#include "fieldhelp.h"

#include "calculator.h"

#include <vector>

namespace srccalc {

namespace {

// One row of the tooltip table. Field is the window's id, and Name is the key under which
// InputRangeOf looks up the range.
struct TField {
    TInputField Field;
    const char* Name;  // as in the parameter file
    QString Quantity;
    QString Unit;
};

// The table is built afresh on each call, so a tooltip costs one short vector. Tooltips are only
// asked for while the window is being built.
std::vector<TField> Fields()
{
    // Suffixes that tell apart the two fields of each Ls2, R2, Iout and Vout pair, which carry the
    // same Name.
    const QString Secondary = QStringLiteral(", secondary side");
    const QString Referred = QStringLiteral(", referred to the primary");
    return {
        {TInputField::Vin, "Vin", QStringLiteral("input (bus) voltage"), QStringLiteral("V")},
        {TInputField::Cq1, "Cq1", QStringLiteral("output capacitance of Q1"), QStringLiteral("F")},
        {TInputField::Cq2, "Cq2", QStringLiteral("output capacitance of Q2"), QStringLiteral("F")},
        {TInputField::Cres, "Cres", QStringLiteral("resonant capacitor"), QStringLiteral("F")},
        {TInputField::Ls1, "Ls1", QStringLiteral("primary leakage inductance"), QStringLiteral("H")},
        {TInputField::Ratio, "u", QStringLiteral("turns ratio \u00FC"), QString()},
        {TInputField::Lh, "Lh", QStringLiteral("magnetising inductance"), QStringLiteral("H")},
        {TInputField::Ls2, "Ls2", QStringLiteral("secondary leakage inductance") + Referred, QStringLiteral("H")},
        {TInputField::Ls2Secondary, "Ls2", QStringLiteral("secondary leakage inductance") + Secondary, QStringLiteral("H")},
        {TInputField::R2, "R2", QStringLiteral("secondary resistance") + Referred, QStringLiteral("\u03A9")},
        {TInputField::R2Secondary, "R2", QStringLiteral("secondary resistance") + Secondary, QStringLiteral("\u03A9")},
        {TInputField::Iout, "Iout", QStringLiteral("output current") + Referred, QStringLiteral("A")},
        {TInputField::IoutSecondary, "Iout", QStringLiteral("output current") + Secondary, QStringLiteral("A")},
        {TInputField::Vout, "Vout", QStringLiteral("output voltage behind the rectifier") + Referred, QStringLiteral("V")},
        {TInputField::VoutSecondary, "Vout", QStringLiteral("output voltage behind the rectifier") + Secondary, QStringLiteral("V")},
        {TInputField::Vf, "Vf", QStringLiteral("forward voltage of one rectifier diode (the bridge has two in the path)"), QStringLiteral("V")},
        {TInputField::Ton, "Ton", QStringLiteral("on-time of each switch"), QStringLiteral("s")},
        {TInputField::Toff, "Toff", QStringLiteral("dead time after each switch"), QStringLiteral("s")},
        {TInputField::Steps, "Steps", QStringLiteral("load points of the sweep"), QString()},
    };
}

}  // namespace

QString fieldhelp::ToolTip(TInputField Id)
{
    // The export fields have no parameter-file name or range, so they never reach the table.
    switch (Id) {
    case TInputField::ExportPath:
        return QStringLiteral("Export folder, relative to the parameter file's folder");
    case TInputField::ExportName:
        return QStringLiteral("Start of the exported file's name; Vin, Iout, Vout and the frequency follow");
    default:
        break;
    }
    // The first row whose Field matches wins. Each id appears once, so the twins, which have ids
    // of their own, get their own wording.
    for (const TField& f : Fields()) {
        if (f.Field != Id)
            continue;
        // For example, Vin gives "Vin: input (bus) voltage, in V", then the range, then the note
        // on prefixes. Unitless fields such as u and Steps leave out the ", in" part.
        QString Tip = QLatin1String(f.Name) + QStringLiteral(": ") + f.Quantity;
        if (!f.Unit.isEmpty())
            Tip += QStringLiteral(", in ") + f.Unit;
        // When InputRangeOf has no entry for the name, the tip simply has no range part.
        if (const TInputRange* Range = InputRangeOf(QLatin1String(f.Name)))
            Tip += QStringLiteral("; ") + Range->Text();
        Tip += QStringLiteral(". Numbers take SI prefixes (p n u m K M).");
        return Tip;
    }
    // An id with no row and no export case gets an empty tooltip.
    return QString();
}

QString fieldhelp::ResonanceToolTip()
{
    return QStringLiteral(
        "Resonance of Cres with Ls1 + Ls2, from 0.5 (under resonance) to 2 (over "
        "resonance) times the switching period");
}

QString fieldhelp::ExportResolutionToolTip()
{
    return QStringLiteral("Steps of the exported table (one row more), 10 to 10000");
}

}  // namespace srccalc
