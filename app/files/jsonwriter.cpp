/*
 * Builds indented JSON text into Out as values arrive. Levels is a stack of the open arrays and
 * objects, each counting what it holds, and AfterKey records that a key is waiting for its value.
 * In arrays, BeginValue places the comma and the new line before each value; in objects, Key does
 * this and the value follows on the same line. Misuse is refused with std::logic_error before
 * anything is appended.
 */
#include "jsonwriter.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace srccalc {

namespace {
constexpr int SignificantDigits = 17;
constexpr int IndentWidth = 2;

[[noreturn]] void Misuse(const char* What)
{
    throw std::logic_error(std::string("JSON writer: ") + What);
}
}  // namespace

QByteArray TJsonWriter::NumberText(Extended Value)
{
    // Also the all-ones no-value marker, a NaN; and a value beyond the
    // double range, which no JSON reader takes for a number.
    if (!std::isfinite(Value) || std::fabs(Value) > std::numeric_limits<double>::max())
        return QByteArrayLiteral("null");
    char Digits[64];
    const auto [End, Status] = std::to_chars(Digits, Digits + sizeof Digits, Value,
                                             std::chars_format::general, SignificantDigits);
    if (Status != std::errc())
        return QByteArrayLiteral("null");
    return QByteArray(Digits, static_cast<qsizetype>(End - Digits));
}

QByteArray TJsonWriter::StringText(const QString& Value)
{
    QByteArray Text = "\"";
    for (const char c : Value.toUtf8()) {
        switch (c) {
        case '"': Text += "\\\""; break;
        case '\\': Text += "\\\\"; break;
        case '\n': Text += "\\n"; break;
        case '\r': Text += "\\r"; break;
        case '\t': Text += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                Text += QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(c) >> 4, 16) +
                        QByteArray::number(c & 0xF, 16);
            else
                Text += c;
        }
    }
    return Text + '"';
}

void TJsonWriter::Indent()
{
    Out += '\n';
    // Each open level adds two spaces, so an element inside an object inside an array is indented
    // by four.
    Out += QByteArray(static_cast<qsizetype>(Levels.size()) * IndentWidth, ' ');
}

void TJsonWriter::BeginValue()
{
    if (Levels.empty()) {
        // A non-empty Out with no open level means one complete top-level value has already been
        // written.
        if (!Out.isEmpty())
            Misuse("a second top-level value");
        return;
    }
    TLevel& Level = Levels.back();
    if (Level.IsObject) {
        if (!AfterKey)
            Misuse("a member without a key");
        AfterKey = false;
        return;  // the key has placed it
    }
    // The count goes up after the test, so only the first element is written without a leading
    // comma.
    if (Level.Count++ > 0)
        Out += ',';
    Indent();
}

void TJsonWriter::Key(const QString& Name)
{
    if (Levels.empty() || !Levels.back().IsObject || AfterKey)
        Misuse("a key outside an object or after another key");
    if (Levels.back().Count++ > 0)
        Out += ',';
    Indent();
    Out += StringText(Name) + ": ";
    AfterKey = true;
}

void TJsonWriter::Open(char Bracket, bool IsObject)
{
    BeginValue();
    Out += Bracket;
    Levels.push_back({IsObject, 0});
}

void TJsonWriter::Close(char Bracket)
{
    const bool IsObject = Bracket == '}';
    // Closing with the wrong bracket, or closing an object whose last key has no value, is
    // refused.
    if (Levels.empty() || Levels.back().IsObject != IsObject || AfterKey)
        Misuse("a bracket that closes nothing open");
    const bool Empty = Levels.back().Count == 0;
    Levels.pop_back();
    // The level is popped first, so the closing bracket lines up with its parent's depth. An empty
    // container stays on one line as "{}" or "[]".
    if (!Empty)
        Indent();
    Out += Bracket;
    if (Levels.empty())
        Out += '\n';
}

void TJsonWriter::BeginObject() { Open('{', true); }
void TJsonWriter::EndObject() { Close('}'); }
void TJsonWriter::BeginArray() { Open('[', false); }
void TJsonWriter::EndArray() { Close(']'); }

void TJsonWriter::Number(Extended Value)
{
    BeginValue();
    Out += NumberText(Value);
}

void TJsonWriter::String(const QString& Value)
{
    BeginValue();
    Out += StringText(Value);
}

void TJsonWriter::Bool(bool Value)
{
    BeginValue();
    Out += Value ? "true" : "false";
}

void TJsonWriter::Null()
{
    BeginValue();
    Out += "null";
}

}  // namespace srccalc
