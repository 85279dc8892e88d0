// Takes typed values off the front of a fuzz input; past its end every read
// gives zeros, so a short input is still a complete one.
#pragma once

#include "numbertype.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* Data, std::size_t Size) : Data(Data), Size(Size) {}

    std::uint8_t Byte()
    {
        return Pos < Size ? Data[Pos++] : 0;
    }

    // Any 80-bit pattern, including those the x87 refuses as operands
    // (unnormals, pseudo-infinities) and the no-value marker.
    Extended Bits()
    {
        Extended v = 0;
        std::uint8_t raw[sizeof(Extended)] = {};
        for (std::size_t i = 0; i < 10; ++i)
            raw[i] = Byte();
        std::memcpy(&v, raw, sizeof v);
        return v;
    }

    QByteArray Rest()
    {
        const std::size_t From = Pos < Size ? Pos : Size;
        Pos = Size;
        return QByteArray(reinterpret_cast<const char*>(Data + From),
                          static_cast<qsizetype>(Size - From));
    }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Pos = 0;
};
