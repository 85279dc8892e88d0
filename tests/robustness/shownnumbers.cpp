/*
 * Judges whether every number the window shows is finite and, if not, whether the window says why.
 * InspectWindow reads the filled result fields, the automatic Cres, the switching-frequency label,
 * the plot's axis limits and the points of the visible sweep curves. For each non-finite number it
 * adds a "name: value" entry to NotFinite. It then lists the reasons the window gives: error line,
 * red field, alert and error report. The window is only read, never changed.
 */
#include "shownnumbers.h"

#include "Graph2D.h"
#include "mainwindow.h"
#include "fieldcolor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

using namespace srccalc;

namespace {

// The window writes numbers with FormatSI; they must read back as finite
// numbers ("NaN", "Inf" and an empty text do not).
bool ShowsFiniteNumber(const QString& Text)
{
    // An empty text counts as not finite, by mapping it to NaN; both tests together also reject
    // the infinities that ParseValue yields.
    const Extended v = Text.isEmpty() ? NaNValue() : ParseValue(Text);
    return !IsNaNValue(v) && std::isfinite(v);
}

void CheckText(QStringList& NotFinite, const char* Name, const QString& Text)
{
    if (!ShowsFiniteNumber(Text))
        NotFinite << QLatin1String(Name) + QStringLiteral(": \"") + Text + QLatin1Char('"');
}

// A result field (read-only) that the window emptied shows no number at all:
// the result could not be given, and the view that found so said why.
void CheckField(QStringList& NotFinite, const char* Name, const QLineEdit* Field)
{
    // Only a read-only field may be empty; an empty editable field counts as showing no finite
    // number.
    if (Field->isReadOnly() && Field->text().isEmpty())
        return;
    CheckText(NotFinite, Name, Field->text());
}

void CheckValue(QStringList& NotFinite, const QString& Name, Extended v)
{
    // Reached only for NaN or an infinity, which survive the cast to double, so the entry reads
    // "nan" or "inf".
    if (!std::isfinite(v))
        NotFinite << Name + QStringLiteral(": ") + QString::number(static_cast<double>(v));
}

bool AnyRedField(const TMainWindow& Form)
{
    // findChildren searches the whole tree of the window; fields that are explicitly hidden are
    // skipped.
    for (const QLineEdit* Field : Form.findChildren<QLineEdit*>()) {
        if (!Field->isHidden() && FieldColor(Field) == FieldColorError)
            return true;
    }
    return false;
}

}  // namespace

TShownNumbers InspectWindow(const TMainWindow& Form, bool ErrorReported)
{
    TShownNumbers Shown;
    QStringList& Bad = Shown.NotFinite;

    // Fields the window fills: the hidden side of the transformation, the
    // computed output voltage, the automatic Cres, and the frequency.
    if (Form.Switch(TWindowSwitch::ShowTransformed)->isChecked()) {
        // The side that is not shown is the one the window fills: the secondary fields when the
        // transformed side is shown, the transformed ones otherwise, with Ls2 only while it does
        // not follow Ls1.
        CheckField(Bad, "EditLs2Secondary", Form.Field(TInputField::Ls2Secondary));
        CheckField(Bad, "EditR2Secondary", Form.Field(TInputField::R2Secondary));
        CheckField(Bad, "EditIoutSecondary", Form.Field(TInputField::IoutSecondary));
        CheckField(Bad, "EditVoutSecondary", Form.Field(TInputField::VoutSecondary));
    } else {
        if (!Form.Switch(TWindowSwitch::Ls2FollowsLs1)->isChecked())
            CheckField(Bad, "EditLs2", Form.Field(TInputField::Ls2));
        CheckField(Bad, "EditR2", Form.Field(TInputField::R2));
        CheckField(Bad, "EditIout", Form.Field(TInputField::Iout));
        CheckField(Bad, "EditVout", Form.Field(TInputField::Vout));
    }
    // In steady state with I'out given, V'out is a result on both sides, so both fields are
    // checked whichever side is shown; an entry may then appear twice.
    if (Form.Option(TWindowOption::SteadyView)->isChecked() && Form.Option(TWindowOption::IoutGiven)->isChecked()) {
        CheckField(Bad, "EditVout", Form.Field(TInputField::Vout));
        CheckField(Bad, "EditVoutSecondary", Form.Field(TInputField::VoutSecondary));
    }
    // Cres is a result only while it follows the timing; CheckText is used, so even an empty Cres
    // counts.
    if (Form.Switch(TWindowSwitch::CresFollowsTiming)->isChecked())
        CheckText(Bad, "EditCres", Form.Field(TInputField::Cres)->text());
    // The frequency label is always checked, so an empty label counts as not finite.
    CheckText(Bad, "LabelSwitchingFrequency", WindowControl<QLabel>(Form, "LabelSwitchingFrequency")->text());

    const TGraph2D& Plot = *Form.PlotWidget();
    // Every axis, X and Y, must have finite limits, whether or not the view uses it.
    for (std::size_t i = 0; i < Plot.XAxes.size(); ++i) {
        CheckValue(Bad, QStringLiteral("XAxes[%1].Min").arg(i), Plot.XAxes[i]->Min);
        CheckValue(Bad, QStringLiteral("XAxes[%1].Max").arg(i), Plot.XAxes[i]->Max);
    }
    for (std::size_t i = 0; i < Plot.YAxes.size(); ++i) {
        CheckValue(Bad, QStringLiteral("YAxes[%1].Min").arg(i), Plot.YAxes[i]->Min);
        CheckValue(Bad, QStringLiteral("YAxes[%1].Max").arg(i), Plot.YAxes[i]->Max);
    }
    const TGraph2D::TLine* const Curves[] = {Form.SweepLine(TSweepLine::Vout), Form.SweepLine(TSweepLine::VSwitchOn),
                                             Form.SweepLine(TSweepLine::ISwitchOn), Form.SweepLine(TSweepLine::ISwitchOff)};
    const char* const CurveNames[] = {"LineVout", "LineVSwitchOn", "LineISwitchOn",
                                      "LineISwitchOff"};
    // Curves that are not visible are skipped; a bad point is named like "LineVout.Points[3].X".
    for (std::size_t c = 0; c < std::size(Curves); ++c) {
        if (!Curves[c]->Visible)
            continue;
        for (std::size_t k = 0; k < Curves[c]->Points.size(); ++k) {
            const QString Name = QLatin1String(CurveNames[c]) + QStringLiteral(".Points[%1]").arg(k);
            CheckValue(Bad, Name + QStringLiteral(".X"), Curves[c]->Points[k].X);
            CheckValue(Bad, Name + QStringLiteral(".Y"), Curves[c]->Points[k].Y);
        }
    }

    // The error line counts only when it is shown and holds text.
    if (!Form.ErrorLine()->isHidden() && !Form.ErrorLine()->text().isEmpty())
        Shown.Reasons << QStringLiteral("error line");
    // A red field counts only when the last parameters read also had an unreadable value.
    if (Form.LastParams().Unreadable() && AnyRedField(Form))
        Shown.Reasons << QStringLiteral("red field");
    if (!WindowControl<QLabel>(Form, "LabelAlert")->isHidden())
        Shown.Reasons << QStringLiteral("alert");
    if (ErrorReported)
        Shown.Reasons << QStringLiteral("error report");
    return Shown;
}
