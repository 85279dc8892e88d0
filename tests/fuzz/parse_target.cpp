// ParseValue, a field's ReadField and ParseInt on any text.
//
// Input: one byte of settings (bit 0: comma as decimal separator; bits 1-2:
// which parser; bit 3: the text as raw UTF-16 units, lone surrogates
// included), then the text (UTF-8 unless bit 3).
#include "fuzzinput.h"
#include "fuzztargets.h"
#include "numbertextcheck.h"

#include "fieldcolor.h"
#include "numbertext.h"

#include <QLineEdit>

#include <cfloat>
#include <cmath>

using namespace srccalc;

namespace {

// 15 significant digits read back: half a unit in the 15th digit, with room
// for the two roundings.
constexpr Extended kTextTolerance = 1e-14L;

bool OnlyNumberCharacters(const QString& Text)
{
    // The parser reads "." and "," alike, whatever the user's separator: a
    // file must mean the same on every machine.
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        const bool Last = i == Text.size() - 1;
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(',') ||
            c.isSpace() ||
            c == QLatin1Char('e') || c == QLatin1Char('E') || c == QLatin1Char('+') ||
            c == QLatin1Char('-'))
            continue;
        if (Last && c.isLetter())   // the prefix letter
            continue;
        return false;
    }
    return true;
}

// A number the parser accepted must survive both ways the program writes
// numbers: the 15-digit text and the engineering notation.
QString CheckRoundTrips(Extended v)
{
    if (WithinReadableRange(v)) {
        const QString Text = FloatToText(v);
        const Extended Back = ReadBack(Text);
        if (IsNaNValue(Back) || RelativeDifference(v, Back) > kTextTolerance)
            return QStringLiteral("FloatToText does not read back: ") + Text;
    }
    const double d = static_cast<double>(v);
    if (std::isfinite(d) && std::fabs(d) >= DBL_MIN) {
        const QString Text = FormatSI(d, 17);
        const Extended Back = ReadBack(Text);
        if (IsNaNValue(Back) || RelativeDifference(d, Back) > kTextTolerance)
            return QStringLiteral("FormatSI does not read back: ") + Text;
    }
    return {};
}

QString CheckParseValue(const QString& Argument, QLineEdit* Edit)
{
    // A field may hold less than it was given (its length limit).
    const QString Text = Edit ? Edit->text() : Argument;
    const Extended v = Edit ? ReadField(Edit) : ParseValue(Text);
    if (Edit && !SameBits(v, ParseValue(Text)))
        return QStringLiteral("a field reads otherwise than its text");
    if (IsNaNValue(v)) {
        if (Edit && FieldColor(Edit) != FieldColorError)
            return QStringLiteral("failed parse leaves the field's colour");
        return {};
    }
    if (!std::isfinite(v))
        return QStringLiteral("a parse gave a value that is not finite");
    if (Edit && FieldColor(Edit) == FieldColorError)
        return QStringLiteral("field stays red after a successful parse");
    if (!OnlyNumberCharacters(Text))
        return QStringLiteral("accepted a text that is not a decimal number");
    return CheckRoundTrips(v);
}

QString CheckParseInt(const QString& Text)
{
    const std::optional<std::int32_t> v = ParseInt(Text);
    if (!v)
        return {};
    if (!OnlyNumberCharacters(Text))
        return QStringLiteral("accepted an integer text that is not a decimal number");
    if (ParseInt(QString::number(*v)) != v)
        return QStringLiteral("integer does not read back");
    return {};
}

}  // namespace

QString FuzzParse(const std::uint8_t* Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    const std::uint8_t Settings = In.Byte();
    const QByteArray Raw = In.Rest();
    const QString Text =
        Settings & 8 ? QString(reinterpret_cast<const QChar*>(Raw.constData()), Raw.size() / 2)
                     : QString::fromUtf8(Raw);

    const QChar PreviousSeparator = DecimalSeparator();
    SetDecimalSeparator(Settings & 1 ? QLatin1Char(',') : QLatin1Char('.'));

    QString Failure;
    switch ((Settings >> 1) & 3) {
    case 0:
        Failure = CheckParseValue(Text, nullptr);
        break;
    case 1: {
        // A field that starts red, as after an earlier failed parse.
        QLineEdit Edit(Text);
        SetFieldColor(&Edit, FieldColorError);
        Failure = CheckParseValue(Text, &Edit);
        break;
    }
    case 2: {
        // A silver field keeps its colour on success.
        QLineEdit Edit(Text);
        SetFieldColor(&Edit, FieldColorReadOnly);
        Failure = CheckParseValue(Text, &Edit);
        if (Failure.isEmpty() && !IsNaNValue(ParseValue(Edit.text())) && FieldColor(&Edit) != FieldColorReadOnly)
            Failure = QStringLiteral("successful parse changed a silver field");
        break;
    }
    default:
        Failure = CheckParseInt(Text);
        break;
    }

    SetDecimalSeparator(PreviousSeparator);
    if (!Failure.isEmpty())
        Failure += QStringLiteral(" (text \"") + Text + QStringLiteral("\")");
    return Failure;
}
