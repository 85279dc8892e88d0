#include "engnotation.h"

#include "prefixes.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace srccalc {

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A finite decimal number: optional sign, digits with at most one decimal
// separator (at least one digit in all), optional exponent "e"/"E" with
// optional sign and digits. Blanks around it are allowed. Anything else --
// thousands separators, hex, "inf", "nan" -- is refused. The separator is
// "." or ",", whichever the user's own: a parameter file written under
// another locale means the same here.
std::optional<Extended> ToExtended(const QString& text)
{
    const QString s = text.trimmed();
    const auto isSeparator = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); };
    std::string ascii;   // the same number with '.' as separator
    ascii.reserve(static_cast<std::size_t>(s.size()));

    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        if (s[i] == QLatin1Char('-'))
            ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            ascii += static_cast<char>(s[i].unicode());
            ++mantissaDigits;
        } else if (isSeparator(s[i]) && !seenSeparator) {
            ascii += '.';
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;

    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ascii += static_cast<char>(s[i++].unicode());
        int exponentDigits = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i, ++exponentDigits)
            ascii += static_cast<char>(s[i].unicode());
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;

    Extended value = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [stop, status] = std::from_chars(ascii.data(), end, value);
    // Out of range (beyond the Extended range, or lost below it) is refused.
    if (status != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

Extended ParseValue(const QString& text)
{
    QString s = text;

    // One trailing prefix letter; the first matching table entry wins.
    Extended factor = 1;
    if (!s.isEmpty()) {
        const QChar last = s.back();
        for (std::size_t i = 0; i < PrefixCount; ++i) {
            if (i != NoPrefixIndex && PrefixChars[i] == last) {
                factor = PrefixFactors[i];
                s.chop(1);
                break;
            }
        }
    }

    const std::optional<Extended> number = ToExtended(s);
    const Extended value = number ? *number * factor : 0;
    if (!number || !std::isfinite(value))
        return NaNValue();
    return value;
}

std::optional<std::int32_t> ParseInt(const QString& text)
{
    // toInt reads the text as a C string: a NUL inside it ends the number
    // there and the rest would go unread ("9999\0999" as 9999). Only digits,
    // a sign and the blanks toInt trims may stand in an integer field.
    for (const QChar c : text)
        if (!(c.isSpace() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

}  // namespace srccalc
