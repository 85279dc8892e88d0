/*
 * Builds the operating-point panel as an HTML table inside one selectable rich-text label.
 * ShowPoint writes a heading, then either the reason there are no figures or rows for frequency,
 * outputs, per-switch turn-on and turn-off figures, currents, rectifier and, when asked, the loss
 * budget. Small helpers each produce one three-column row and escape every name and value.
 * PanelFigure formats a value with its unit, or gives a dash when the value is unusable.
 * OperatingPointCaption puts the main figures on one line of plain text.
 */
#include "operatingpanel.h"

#include "Graph2D.h"
#include "engnotation.h"
#include "numbertext.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace srccalc {

namespace {

// Fixed width of the frame while the loss rows are not shown.
constexpr int PanelWidth = 230;
// The loss budget's two columns of watts need more room.
constexpr int LossPanelWidth = 300;
// Digit count passed to FormatWithUnit for every figure in the panel and the caption.
constexpr std::uint8_t Digits = 4;
// An en dash stands in for any figure that is NaN or not finite, and for an unset efficiency.
const QString NoValue = QStringLiteral("\u2013");

// Every name and value is escaped before it goes into the markup, so a reason text containing < or
// & shows as written and not as tags.
QString Escaped(const QString& Text)
{
    return Text.toHtmlEscaped();
}

// The value spans both value columns, right-aligned, so a single figure lines up under the
// per-switch pairs.
QString Row(const QString& Name, const QString& Value)
{
    return QStringLiteral("<tr><td>%1</td><td colspan=2 align=right>%2</td></tr>")
        .arg(Escaped(Name), Escaped(Value));
}

QString SwitchRow(const QString& Name, const QString& Q1, const QString& Q2)
{
    return QStringLiteral("<tr><td>%1</td><td align=right>%2</td><td align=right>%3</td></tr>")
        .arg(Escaped(Name), Escaped(Q1), Escaped(Q2));
}

QString ColumnHeadings(const QString& Name, const QString& First, const QString& Second)
{
    return QStringLiteral("<tr><td><b>%1</b></td><td align=right><b>%2</b></td>"
                          "<td align=right><b>%3</b></td></tr>")
        .arg(Escaped(Name), Escaped(First), Escaped(Second));
}

// Spans all three columns, so a heading needs no column cells of its own.
QString Heading(const QString& Text)
{
    return QStringLiteral("<tr><td colspan=3><b>%1</b></td></tr>").arg(Escaped(Text));
}

QString ZvsText(const TSwitchFigures& Switch)
{
    return Switch.ZeroVoltageTurnOn ? QStringLiteral("yes") : QStringLiteral("no");
}

// The loss budget: per switch conduction, turn-on, turn-off; the other
// terms; total, efficiency and the core's flux density. "–" marks a term
// whose inputs are not set.
QString LossRows(const TLossBudget& Losses)
{
    const auto W = [](Extended v) { return PanelFigure(v, QStringLiteral("W")); };
    const auto T = [](Extended v) { return PanelFigure(v, QStringLiteral("T")); };
    // Without a valid budget the section is only its heading and the reason; the Q1/Q2 column
    // headings are left out.
    if (!Losses.Valid)
        return Heading(QStringLiteral("Losses (estimate)")) +
               QStringLiteral("<tr><td colspan=3>No figures: %1</td></tr>").arg(Escaped(Losses.Reason));
    QString Html = ColumnHeadings(QStringLiteral("Losses (estimate)"), QStringLiteral("Q1"), QStringLiteral("Q2"));
    Html += SwitchRow(QStringLiteral("conduction"), W(Losses.ConductionQ1), W(Losses.ConductionQ2));
    Html += SwitchRow(QStringLiteral("turn-on"), W(Losses.TurnOnQ1), W(Losses.TurnOnQ2));
    Html += SwitchRow(QStringLiteral("turn-off"), W(Losses.TurnOffQ1), W(Losses.TurnOffQ2));
    Html += Row(QStringLiteral("R1"), W(Losses.R1));
    Html += Row(QStringLiteral("R2"), W(Losses.R2));
    Html += Row(QStringLiteral("Cres ESR"), W(Losses.Esr));
    Html += SwitchRow(QStringLiteral("rectifier D+, D\u2212"), W(Losses.Rectifier[0]), W(Losses.Rectifier[1]));
    Html += Row(QStringLiteral("core"), W(Losses.Core));
    Html += Row(QStringLiteral("total"), W(Losses.Total));
    Html += Row(QStringLiteral("P_out"), W(Losses.OutputPower));
    // Efficiency is a fraction: 0.9537 becomes 95.37 after multiplying by 100 with two decimals,
    // and the point is then replaced by DecimalSeparator(), for example giving "95,37 %".
    Html += Row(QStringLiteral("efficiency"),
                IsNaNValue(Losses.Efficiency) ? NoValue
                                              : QString::number(static_cast<double>(100 * Losses.Efficiency), 'f', 2)
                                                        .replace(QLatin1Char('.'), DecimalSeparator()) +
                                                    QStringLiteral(" %"));
    // Swing and peak flux share one cell, separated by a slash, and each falls back to the dash on
    // its own.
    Html += Row(QStringLiteral("\u0394B / B peak"), T(Losses.DeltaB) + QStringLiteral(" / ") + T(Losses.BPeak));
    return Html;
}

}  // namespace

// The width set here is only the starting value; ShowPoint sets it again on every call.
TOperatingPanel::TOperatingPanel(QWidget* Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(PanelWidth);
    Table = new QLabel(this);
    Table->setTextFormat(Qt::RichText);
    Table->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable text lets the user copy figures out of the table.
    Table->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Table->setWordWrap(true);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->addWidget(Table, 1);
}

QString PanelFigure(Extended Value, const QString& Unit)
{
    // The NaN check comes first; any other value that is not finite once cast to double also gives
    // the dash, so FormatWithUnit only ever receives finite numbers.
    if (IsNaNValue(Value) || !std::isfinite(static_cast<double>(Value)))
        return NoValue;
    return FormatWithUnit(static_cast<double>(Value), Digits, Unit);
}

void TOperatingPanel::ShowPoint(const TOperatingPoint& Point, const QString& Method, const QString& Notice,
                                const TLossBudget& Losses, bool Asked)
{
    // The notice goes on the table's tooltip, while the frame's tooltip carries the loss caveat
    // only when losses were asked.
    Table->setToolTip(Notice);
    // Resetting the width on each call narrows the panel again once losses are no longer asked.
    setFixedWidth(Asked ? LossPanelWidth : PanelWidth);
    setToolTip(Asked ? QStringLiteral("The losses are estimates on the waveforms of the model's circuit, which "
                                      "has no Rds(on), R1, ESR, diode slope resistance or core loss in it; "
                                      "R2 and the diodes' forward drop are in it.")
                     : QString());
    QString Html = QStringLiteral("<table cellspacing=0 cellpadding=1 width=100%>");
    Html += Heading(QStringLiteral("Operating point"));
    // An invalid point closes the table here, so the loss rows are skipped even when Asked is set.
    if (!Point.Valid) {
        Html += QStringLiteral("<tr><td colspan=3>No figures: %1</td></tr></table>")
                    .arg(Escaped(Point.Reason));
        Table->setText(Html);
        return;
    }
    const auto A = [](Extended v) { return PanelFigure(v, QStringLiteral("A")); };
    const auto V = [](Extended v) { return PanelFigure(v, QStringLiteral("V")); };
    const auto S = [](Extended v) { return PanelFigure(v, QStringLiteral("s")); };

    Html += Row(QStringLiteral("f_s"), PanelFigure(Point.Frequency, QStringLiteral("Hz")));
    Html += Row(QStringLiteral("V'out / Vout"),
                V(Point.VoutPrimary) + QStringLiteral(" / ") + V(Point.VoutSecondary));
    Html += Row(QStringLiteral("I'out / Iout"),
                A(Point.IoutPrimary) + QStringLiteral(" / ") + A(Point.IoutSecondary));

    // An empty first heading cell keeps the Q1 and Q2 labels over the two value columns.
    Html += ColumnHeadings(QString(), QStringLiteral("Q1"), QStringLiteral("Q2"));
    Html += SwitchRow(QStringLiteral("v at turn-on"), V(Point.Q1.VoltageAtTurnOn),
                      V(Point.Q2.VoltageAtTurnOn));
    Html += SwitchRow(QStringLiteral("i at turn-on"), A(Point.Q1.CurrentAtTurnOn),
                      A(Point.Q2.CurrentAtTurnOn));
    Html += SwitchRow(QStringLiteral("i at turn-off"), A(Point.Q1.CurrentAtTurnOff),
                      A(Point.Q2.CurrentAtTurnOff));
    Html += SwitchRow(QStringLiteral("ZVS"), ZvsText(Point.Q1), ZvsText(Point.Q2));
    Html += SwitchRow(QStringLiteral("swing to rail"), S(Point.Q1.TransitionTime),
                      S(Point.Q2.TransitionTime));
    Html += SwitchRow(QStringLiteral("ZVS margin"), S(Point.Q1.ZvsMargin), S(Point.Q2.ZvsMargin));

    Html += ColumnHeadings(QString(), QStringLiteral("rms"), QStringLiteral("peak"));
    Html += SwitchRow(QStringLiteral("i_1"), A(Point.I1Rms), A(Point.I1Peak));
    Html += SwitchRow(QStringLiteral("i_sec"), A(Point.ISecRms), A(Point.ISecPeak));
    Html += Row(QStringLiteral("|v_Cres| peak"), V(Point.VCresPeak));
    Html += Row(QStringLiteral("|v_Lh| peak"), V(Point.VLhPeak));
    Html += ColumnHeadings(QStringLiteral("rectifier"), QStringLiteral("mean"), QStringLiteral("rms"));
    Html += SwitchRow(QStringLiteral("D+ (i_2* > 0)"), A(Point.DiodeMean[0]), A(Point.DiodeRms[0]));
    Html += SwitchRow(QStringLiteral("D\u2212 (i_2* < 0)"), A(Point.DiodeMean[1]),
                      A(Point.DiodeRms[1]));
    // The "found by" row appears only when a method text is given.
    if (!Method.isEmpty())
        Html += Row(QStringLiteral("found by"), Method);
    if (Asked)
        Html += LossRows(Losses);
    Html += QStringLiteral("</table>");
    Table->setText(Html);
}

QString TOperatingPanel::TableText() const
{
    // Returns the HTML markup as set by ShowPoint, not plain text.
    return Table->text();
}

QString OperatingPointCaption(const TOperatingPoint& Point)
{
    // The caption is plain text, so the reason is appended unescaped.
    if (!Point.Valid)
        return QStringLiteral("No operating point: ") + Point.Reason;
    const auto A = [](Extended v) { return PanelFigure(v, QStringLiteral("A")); };
    const auto V = [](Extended v) { return PanelFigure(v, QStringLiteral("V")); };
    // Only the primary-referred output values appear here, unlike the panel, which also shows the
    // secondary side.
    return QStringLiteral("f_s %1   V'out %2   I'out %3   Q1: ZVS %4, v_on %5   Q2: ZVS %6, v_on %7"
                          "   i_1 rms %8, peak %9")
        .arg(PanelFigure(Point.Frequency, QStringLiteral("Hz")), V(Point.VoutPrimary),
             A(Point.IoutPrimary), ZvsText(Point.Q1), V(Point.Q1.VoltageAtTurnOn),
             ZvsText(Point.Q2), V(Point.Q2.VoltageAtTurnOn), A(Point.I1Rms), A(Point.I1Peak));
}

}  // namespace srccalc
