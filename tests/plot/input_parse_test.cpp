#include "fieldcolor.h"
#include "plot_test_support.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace srccalc;

namespace {

// Relative tolerance for parsed values: a few units in the last place of
// the 64-bit mantissa (number and factor are each rounded once, then their
// product).
constexpr Extended kRelTol = 1e-18L;

struct ParseCase {
    const char* name;
    const char* text;     // '.' stands for the decimal separator
    Extended expected;
};

// Values from the prefix table: 1e-9 for n, 1e-6 for u and the micro sign,
// 1e3 for K and k, 1e-3 for m, 1e6 for M.
const ParseCase kGoodCases[] = {
    {"nano", "100n", 1e-7L},
    {"u for micro", "5u", 5e-6L},
    {"micro sign", "5\u00B5", 5e-6L},
    {"upper-case kilo", "1K", 1e3L},
    {"lower-case kilo", "1k", 1e3L},
    {"milli", "10m", 0.01L},
    {"mega", "10M", 1e7L},
    {"exponent and prefix", "1e3k", 1e6L},
    {"plain number", "380", 380},
    {"fraction", "12.5", 12.5L},
    {"fraction with prefix", "4.7k", 4700},
    {"leading separator", ".5", 0.5L},
    {"negative", "-2.5m", -2.5e-3L},
    {"explicit plus", "+3", 3},
    {"negative exponent", "2.5E-9", 2.5e-9L},
    {"upper-case E alone is exa", "1E", 1e18L},
    {"yocto", "3y", 3e-24L},
    {"yotta", "3Y", 3e24L},
    {"blanks around the number", " 42 ", 42},
    {"zero", "0", 0},
};

const char* const kBadCases[] = {
    "",        // nothing to read
    "k",       // a lone prefix letter
    "4k7",     // a letter inside the number
    "1g",      // not a prefix letter
    "1e",      // exponent without digits
    "inf", "nan", "Infinity", "0x10",
    "1,000.5", // thousands separator (in the comma locale: two separators)
    "1e99999", // beyond the Extended range
    "1..2", "--1", "+", "1 2", "e3",
};

TEST(ParseValue, ReadsEngineeringNotation)
{
    for (const ParseCase& c : kGoodCases) {
        SCOPED_TRACE(c.name);
        const Extended v = ParseValue(Dec(c.text));
        if (c.expected == 0)
            EXPECT_EQ(v, 0);
        else
            EXPECT_LE(std::fabs(v / c.expected - 1), kRelTol) << static_cast<double>(v);
    }
}

TEST(ParseValue, RefusesEverythingElse)
{
    for (const char* text : kBadCases) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(IsNaNValue(ParseValue(QString::fromUtf8(text))));
        QLineEdit edit;
        SetFieldColor(&edit, FieldColorNormal);
        edit.setText(QString::fromUtf8(text));
        EXPECT_TRUE(IsNaNValue(ReadField(&edit)));
        EXPECT_EQ(FieldColor(&edit), FieldColorError);
        EXPECT_EQ(edit.text(), QString::fromUtf8(text));   // the wrong text stays
    }
}

// Whichever the user's separator, a text with the other one means the same
// number (a file from another locale), and two separators are no number.
TEST(ParseValue, EitherSeparatorInEitherLocale)
{
    const QChar saved = DecimalSeparator();
    for (const QChar Own : {QLatin1Char(','), QLatin1Char('.')}) {
        SetDecimalSeparator(Own);
        EXPECT_EQ(ParseValue(QStringLiteral("2,5")), 2.5L);
        EXPECT_EQ(ParseValue(QStringLiteral("2.5")), 2.5L);
        EXPECT_TRUE(IsNaNValue(ParseValue(QStringLiteral("2,5.0"))));
    }
    SetDecimalSeparator(saved);
}

TEST(ReadField, ReadsTheFieldsOwnText)
{
    QLineEdit edit(QStringLiteral("7"));
    EXPECT_EQ(ReadField(&edit), 7);
    EXPECT_EQ(FieldColor(&edit), FieldColorNormal);
    // An empty field holds nothing to read.
    edit.clear();
    EXPECT_TRUE(IsNaNValue(ReadField(&edit)));
    EXPECT_EQ(FieldColor(&edit), FieldColorError);
    EXPECT_TRUE(IsNaNValue(ParseValue(QString())));
}

TEST(ReadField, FieldColours)
{
    QLineEdit edit;

    // A failed field turns white again once it parses.
    SetFieldColor(&edit, FieldColorNormal);
    edit.setText(QStringLiteral("4k7"));
    ReadField(&edit);
    EXPECT_EQ(FieldColor(&edit), FieldColorError);
    edit.setText(QStringLiteral("4k"));
    EXPECT_EQ(ReadField(&edit), 4000);
    EXPECT_EQ(FieldColor(&edit), FieldColorNormal);

    // Success never overwrites another colour, such as a derived field's.
    SetFieldColor(&edit, FieldColorReadOnly);
    EXPECT_EQ(ReadField(&edit), 4000);
    EXPECT_EQ(FieldColor(&edit), FieldColorReadOnly);
}

TEST(FieldColor, StoredAsTheBaseColourInBgrOrder)
{
    QLineEdit edit;
    SetFieldColor(&edit, FieldColorError);
    const QColor base = edit.palette().color(QPalette::Base);
    EXPECT_EQ(base.red(), 255);
    EXPECT_EQ(base.green(), 96);
    EXPECT_EQ(base.blue(), 96);
    SetFieldColor(&edit, 0xFF0000);   // blue in 0x00BBGGRR
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(FieldColor(&edit), 0xFF0000u);
}

struct IntCase {
    const char* text;
    bool ok;
    std::int32_t expected;
};

const IntCase kIntCases[] = {
    {"20", true, 20},
    {"-7", true, -7},
    {"+3", true, 3},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"2147483648", false, 0},   // beyond 32 bits
    {"1k", false, 0},           // no prefix letters
    {"1.5", false, 0},
    {"1e3", false, 0},
    {"0x10", false, 0},
    {"", false, 0},
    {"abc", false, 0},
};

TEST(ParseInt, DecimalIntegersOnly)
{
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::int32_t> value = ParseInt(QString::fromUtf8(c.text));
        ASSERT_EQ(value.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*value, c.expected);
        }
    }
    // A NUL inside the text (a parameter file may hold one) is no digit:
    // the whole text is refused, not its part before the NUL.
    EXPECT_FALSE(ParseInt(QString::fromUtf8("9999\0" "999", 8)).has_value());
}

// A parameter file written under another locale means the same here: "."
// and "," both read as the decimal separator, whichever the user's own.
// Before, "188.7" was unreadable under de_DE.UTF-8.
TEST(ParseValue, BothSeparatorsReadAlike)
{
    for (const char* Text : {"188.7", "188,7"}) {
        SCOPED_TRACE(Text);
        EXPECT_LE(std::fabs(ParseValue(QString::fromLatin1(Text)) / 188.7L - 1), kRelTol);
    }
    EXPECT_EQ(ParseValue(QStringLiteral("2,5u")), ParseValue(QStringLiteral("2.5u")));
    for (const char* Text : {"1,0,0", "1.0,0", "1,000.5", ","}) {
        SCOPED_TRACE(Text);
        EXPECT_TRUE(IsNaNValue(ParseValue(QString::fromLatin1(Text))));
    }
}

}  // namespace
