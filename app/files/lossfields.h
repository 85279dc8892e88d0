// The loss inputs as the parameter file and the window know them: key in
// the file's [Losses] section, quantity, unit and valid range. A key missing
// or empty leaves its term out, so a file without the section computes what
// it always did.
#pragma once

#include <QString>

#include <array>
#include <cstddef>

namespace srccalc {

enum class TLossRange { NotNegative, Positive };

struct TLossField {
    const char* Key;
    const char* Quantity;
    const char* Unit;
    TLossRange Range;
};

// The fields in the file's order.
enum class TLossKey : std::size_t {
    RdsQ1, RdsQ2, FallQ1, FallQ2, R1, Esr, RectifierR,
    CoreK, CoreAlpha, CoreBeta, Ae, Ve, Np
};
inline constexpr std::size_t kLossFieldCount = static_cast<std::size_t>(TLossKey::Np) + 1;

// One T per loss field in the file's order: looked up by key, or walked by
// position where every field is treated alike.
template <class T>
struct TPerLossField : std::array<T, kLossFieldCount> {
    using std::array<T, kLossFieldCount>::operator[];
    constexpr T& operator[](TLossKey Key) { return (*this)[static_cast<std::size_t>(Key)]; }
    constexpr const T& operator[](TLossKey Key) const { return (*this)[static_cast<std::size_t>(Key)]; }
};

inline constexpr TPerLossField<TLossField> LossFields = {{{
    {"RdsQ1", "on-resistance Rds(on) of Q1", "\u03A9", TLossRange::NotNegative},
    {"RdsQ2", "on-resistance Rds(on) of Q2; empty: as Q1", "\u03A9", TLossRange::NotNegative},
    {"TfQ1", "current fall time of Q1 at turn-off", "s", TLossRange::NotNegative},
    {"TfQ2", "current fall time of Q2 at turn-off; empty: as Q1", "s", TLossRange::NotNegative},
    {"R1", "primary winding resistance", "\u03A9", TLossRange::NotNegative},
    {"ESR", "series resistance of Cres", "\u03A9", TLossRange::NotNegative},
    {"Rd", "slope resistance of one rectifier diode (or a synchronous rectifier's Rds(on)), secondary side",
     "\u03A9", TLossRange::NotNegative},
    {"k", "Steinmetz k of the core material (P_v = k\u00B7f^\u03B1\u00B7B\u0302^\u03B2 in W/m\u00B3, f in Hz, B\u0302 in T)",
     "", TLossRange::Positive},
    {"alpha", "Steinmetz \u03B1 (frequency exponent)", "", TLossRange::Positive},
    {"beta", "Steinmetz \u03B2 (flux exponent)", "", TLossRange::Positive},
    {"Ae", "effective core area", "m\u00B2", TLossRange::Positive},
    {"Ve", "effective core volume", "m\u00B3", TLossRange::Positive},
    {"Np", "primary turns", "", TLossRange::Positive},
}}};

// The texts of the loss fields as typed.
using TLossTexts = TPerLossField<QString>;

inline QString LossRangeText(TLossRange Range)
{
    return Range == TLossRange::Positive ? QStringLiteral("must be greater than 0")
                                         : QStringLiteral("must be 0 or greater");
}

}  // namespace srccalc
