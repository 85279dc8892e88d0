#include "secondarytwin.h"

#include "Graph2D.h"
#include "arithmetic.h"
#include "fieldcolor.h"

#include <QLineEdit>

#include <utility>

namespace srccalc {

namespace {
// The primary field written from a typed secondary value: 15 significant
// digits, as the plain number text carries, so that it reads back as the
// value computed and not as a four-digit rounding of it.
constexpr std::uint8_t FullDigits = 15;
}  // namespace

TSecondaryTwin::TSecondaryTwin(QLineEdit* Secondary, QLineEdit* Primary, TToPrimary ToPrimary)
    : Secondary(Secondary), Primary(Primary), ToPrimary(std::move(ToPrimary))
{
}

void TSecondaryTwin::Show(Extended Value, Extended Ratio, std::uint8_t Digits)
{
    // No result in the primary field, none on the secondary side either.
    if (IsNaNValue(Value) && Primary->text().trimmed().isEmpty())
        Secondary->clear();
    else
        Secondary->setText(FormatSI(ToDouble(Value), Digits));
    Remember(Ratio);
}

void TSecondaryTwin::Clear()
{
    Primary->clear();
    Secondary->clear();
    Shown = false;   // nothing shown: the next read takes whatever is there
}

void TSecondaryTwin::Remember(Extended Ratio)
{
    ShownText = Secondary->text();
    PrimaryText = Primary->text();
    ShownRatio = Ratio;
    Shown = true;
}

Extended TSecondaryTwin::Read(Extended Ratio)
{
    // A field the program fills (read-only) holds a result; empty, it holds
    // none, and the primary field stays as it is.
    const bool IsResult = Secondary->isReadOnly();
    if (IsResult && Secondary->text().trimmed().isEmpty())
        return NaNValue();
    const Extended Typed = ReadField(Secondary);
    if (IsResult && FieldColor(Secondary) == FieldColorNormal)
        SetFieldColor(Secondary, FieldColorReadOnly);   // parsed again after a fault

    if (Shown && Secondary->text() == ShownText && Primary->text() == PrimaryText &&
        SameBits(Ratio, ShownRatio)) {
        // Nothing typed since: the primary field's own text, which the
        // secondary field only rounds. Its faults are the secondary field's.
        return ParseValue(Primary->text());
    }
    const Extended Value = ToPrimary(Typed, Ratio);
    Primary->setText(FormatSI(ToDouble(Value), FullDigits));
    Remember(Ratio);
    return Value;
}

TTypedValue TSecondaryTwin::Input(Extended Ratio)
{
    const bool IsResult = Secondary->isReadOnly();
    if (IsResult && Secondary->text().trimmed().isEmpty())
        return {Secondary->text(), true, true};
    ReadField(Secondary);
    if (IsResult && FieldColor(Secondary) == FieldColorNormal)
        SetFieldColor(Secondary, FieldColorReadOnly);   // parsed again after a fault

    if (Shown && Secondary->text() == ShownText && Primary->text() == PrimaryText &&
        SameBits(Ratio, ShownRatio)) {
        // Nothing typed since: the primary field's own text, which the
        // secondary field only rounds.
        return {Primary->text(), false, IsResult};
    }
    return {Secondary->text(), true, IsResult};
}

void TSecondaryTwin::Accept(const TTypedValue& Read, Extended PrimaryValue, Extended Ratio)
{
    // Nothing typed on this side, or a result field without a result.
    if (!Read.Secondary || (Read.Result && Read.Text.trimmed().isEmpty()))
        return;
    Primary->setText(FormatSI(ToDouble(PrimaryValue), FullDigits));
    Remember(Ratio);
}

}  // namespace srccalc
