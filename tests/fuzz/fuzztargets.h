// The bodies of the fuzz targets. Each takes any bytes, drives one piece of
// the program with them and checks what must hold whatever the input; it
// returns an empty text when all held, else what went wrong. libFuzzer runs
// them under the sanitizers; the ordinary tests replay the committed corpus
// and the inputs of past findings through the same bodies.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// ParseValue and ParseInt on any text, with either decimal separator.
QString FuzzParse(const std::uint8_t* Data, std::size_t Size);

// FloatToText and FormatSI on any 80-bit pattern and digit count.
QString FuzzNumberText(const std::uint8_t* Data, std::size_t Size);

// ExportTable on a plot whose axis range and function values are any bit
// patterns.
QString FuzzExport(const std::uint8_t* Data, std::size_t Size);

// Any bytes as a parameter file through the window's load path.
QString FuzzIni(const std::uint8_t* Data, std::size_t Size);
