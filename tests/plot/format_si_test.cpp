#include "engnotation.h"
#include "prefixes.h"
#include "plot_test_support.h"
#include "../commalocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace srccalc;

namespace {

TEST(PrefixTable, OrderAndFactors)
{
    // The SI prefixes from yocto to yotta; micro and kilo each twice.
    const char16_t letters[] = u"yzafpn\u00B5um\0KkMGTPEZY";
    const Extended factors[] = {1e-24L, 1e-21L, 1e-18L, 1e-15L, 1e-12L, 1e-9L, 1e-6L,
                                1e-6L,  1e-3L,  1.0L,   1e3L,   1e3L,   1e6L,  1e9L,
                                1e12L,  1e15L,  1e18L,  1e21L,  1e24L};
    ASSERT_EQ(PrefixCount, 19u);
    for (std::size_t i = 0; i < PrefixCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PrefixChars[i], QChar(letters[i]));
        EXPECT_EQ(PrefixFactors[i], factors[i]);
    }
    EXPECT_EQ(PrefixChars[NoPrefixIndex], QChar(u'\0'));
}

struct FormatCase {
    const char* name;
    double value;
    int digits;
    const char* expected;   // '.' stands for the decimal separator
};

// Expected texts worked out by hand from the rule: the first prefix (from the
// smallest) that leaves a mantissa below 1000, then the mantissa rounded to
// the digits in its shortest form.
const FormatCase kFormatCases[] = {
    {"one stays without prefix (1/1e-3 is not below 1000)", 1, 10, "1"},
    {"thousand is upper-case K", 1000, 10, "1K"},
    {"fifteen hundred", 1500, 4, "1.5K"},
    {"half is milli", 0.5, 10, "500m"},
    {"micro sign", 2.5e-6, 10, "2.5\u00B5"},
    {"negative milli", -2.5e-3, 4, "-2.5m"},
    {"prefix chosen before rounding", 1e-3 * (1 - 4e-8), 4, "1000\u00B5"},
    {"below yocto keeps y", 1e-25, 10, "0.1y"},
    {"far below yocto goes scientific", 1e-30, 10, "1E-6y"},
    {"yotta", 1e24, 10, "1Y"},
    {"1e27 has no prefix", 1e27, 10, "1E27"},
    {"large negative", -3.5e30, 4, "-3.5E30"},
    {"rounding to four digits", 123456, 4, "123.5K"},
    {"rounds up to 1000 without prefix", 999.96, 4, "1000"},
    {"ten digits of a third", 1.0 / 3, 10, "333.3333333m"},
    {"nano", 12.5e-9, 10, "12.5n"},
    {"mega", 2.2e6, 10, "2.2M"},
    {"pico", 40e-12, 4, "40p"},
    {"one digit", 0.0123, 1, "10m"},
    {"zero digits act as one", 1234, 0, "1K"},
    {"no trailing separator", 300, 10, "300"},
};

TEST(FormatSI, Table)
{
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatSI(c.value, static_cast<std::uint8_t>(c.digits)),
                  Dec(c.expected));
    }
}

TEST(FormatSI, SpecialValues)
{
    EXPECT_EQ(FormatSI(std::numeric_limits<double>::quiet_NaN(), 10), "NaN");
    EXPECT_EQ(FormatSI(0.0, 10), "0");
    EXPECT_EQ(FormatSI(-0.0, 10), "0");
    // Infinite values take the plain 15-digit text, without a prefix.
    EXPECT_EQ(FormatSI(std::numeric_limits<double>::infinity(), 10),
              FloatToText(std::numeric_limits<Extended>::infinity()));
}

TEST(FormatSI, UsesTheDecimalSeparator)
{
    const QChar saved = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(FormatSI(1500, 4), "1,5K");
    SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(FormatSI(1500, 4), "1.5K");
    SetDecimalSeparator(saved);
}

// The engine writes its log and messages with the core's number text, which
// knows no Qt: the separator chosen here must reach it, as UTF-8.
TEST(NumberText, TheCoreWritesWithTheSeparatorChosenHere)
{
    const QChar saved = DecimalSeparator();
    struct Case {
        QChar Separator;
        const char* Text;  // 2.5 as the core must write it
    };
    const Case cases[] = {{QChar(u','), "2,5"}, {QChar(u'.'), "2.5"}, {QChar(u'\u066B'), "2\u066B5"}};
    for (const Case& c : cases) {
        SetDecimalSeparator(c.Separator);
        EXPECT_EQ(srccalc::FloatToString(2.5L), c.Text);
    }
    SetDecimalSeparator(saved);
}

// Once the toolkit has switched the C library to the user's German locale,
// printf-style conversions write ',' and labels used to read "1,,5K" and
// "4,0" for 400. The text must depend on the separator asked for only.
TEST(FormatSI, IgnoresTheCLibraryLocale)
{
    TCommaLocaleScope german;
    REQUIRE_COMMA_LOCALE(german);
    struct {
        double value;
        std::uint8_t digits;
        const char* point;
        const char* comma;
    } const cases[] = {
        {1500, 4, "1.5K", "1,5K"},
        {400, 4, "400", "400"},
        {-2.5e-3, 4, "-2.5m", "-2,5m"},
        {0.123456789, 10, "123.456789m", "123,456789m"},
        {1e27, 10, "1E27", "1E27"},
    };
    const QChar saved = DecimalSeparator();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        SetDecimalSeparator(QLatin1Char('.'));
        EXPECT_EQ(FormatSI(c.value, c.digits).toStdString(), c.point);
        SetDecimalSeparator(QLatin1Char(','));
        EXPECT_EQ(FormatSI(c.value, c.digits).toStdString(), c.comma);
    }
    SetDecimalSeparator(saved);
}

}  // namespace
