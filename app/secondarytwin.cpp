#include "secondarytwin.h"

#include "Graph2D.h"
#include "arithmetic.h"
#include "inputparse.h"

#include <QLineEdit>

#include <utility>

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
    Secondary->setText(TGraph2D::FormatSI(ToDouble(Value), Digits));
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
    // A field the program fills (read-only) holds a result, not an input: a
    // result that is no number neither colours it nor counts as a bad input.
    const bool IsResult = Secondary->isReadOnly();
    const bool InputErrorBefore = InputError;
    const Extended Typed =
        IsResult ? ParseValue(Secondary->text(), nullptr) : ParseValue(QString(), Secondary);

    Extended Value;
    if (Shown && Secondary->text() == ShownText && Primary->text() == PrimaryText &&
        SameBits(Ratio, ShownRatio)) {
        // Nothing typed since: the primary field's own text, which the
        // secondary field only rounds. Its faults are the secondary field's.
        Value = ParseValue(Primary->text(), nullptr);
    } else {
        Value = ToPrimary(Typed, Ratio);
        Primary->setText(TGraph2D::FormatSI(ToDouble(Value), FullDigits));
        Remember(Ratio);
    }
    if (IsResult)
        InputError = InputErrorBefore;
    return Value;
}
