/*
 * Formats a number as text with 15 significant digits, in fixed notation for decimal exponents -5
 * to 14 and mantissa-E-exponent otherwise, using one process-wide decimal separator.
 */
#include "floattext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace srccalc {

namespace {
constexpr int kSignificantDigits = 15;
constexpr int kFixedMinExponent = -5;
constexpr int kFixedMaxExponent = 14;

// Held in a function-local static so it exists before first use; the setter overwrites this same
// string.
std::string& separator()
{
    static std::string s = ".";
    return s;
}

void stripTrailingZeros(std::string& digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}
}  // namespace

const std::string& DecimalSeparatorString()
{
    return separator();
}

void SetDecimalSeparatorString(std::string Separator)
{
    separator() = std::move(Separator);
}

std::string FloatToString(Extended v)
{
    if (std::isnan(v))
        return "Nan";
    if (std::isinf(v))
        return v > 0 ? "Inf" : "-Inf";
    if (v == 0)
        return "0";

    // Round once, to 15 significant digits: d.dddddddddddddde±x. std::to_chars
    // ignores the C library's locale, so the separator read here is always '.'.
    char buf[64];
    const auto [end, status] = std::to_chars(buf, buf + sizeof buf - 1, v,
                                             std::chars_format::scientific, kSignificantDigits - 1);
    *end = '\0';
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    std::string digits;
    digits.reserve(kSignificantDigits);
    // Copies the mantissa digits without the point; the loop stops at 'e', so p + 1 reads the
    // signed exponent.
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    const int exponent = std::atoi(p + 1);

    std::string out;
    if (negative)
        out += '-';
    const std::string& sep = DecimalSeparatorString();
    if (exponent >= kFixedMinExponent && exponent <= kFixedMaxExponent) {
        if (exponent >= 0) {
            // For 1234.5 the digits are 123450000000000 with exponent 3: four integer digits 1234,
            // fraction stripped to 5, giving 1234.5.
            const auto intLength = static_cast<std::size_t>(exponent) + 1;
            out += digits.substr(0, intLength);
            std::string frac = intLength < digits.size() ? digits.substr(intLength) : std::string();
            stripTrailingZeros(frac);
            if (!frac.empty())
                out += sep + frac;
        } else {
            // For 0.00025, exponent -4 puts three zeros before the digits, giving 0.00025 after
            // stripping.
            std::string frac = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
            stripTrailingZeros(frac);
            out += '0' + sep + frac;
        }
    } else {
        // For 1e15 the mantissa digits after the first are all zeros, so only 1E15 remains.
        std::string mant = digits.substr(1);
        stripTrailingZeros(mant);
        out += digits.substr(0, 1);
        if (!mant.empty())
            out += sep + mant;
        out += 'E' + std::to_string(exponent);
    }
    return out;
}

}  // namespace srccalc
