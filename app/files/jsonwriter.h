// A small JSON text writer for the batch mode's result: members in the order
// they are written, two-space indentation, and numbers in one fixed form.
#pragma once

#include "numbertype.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace srccalc {

class TJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    // The name of the next member. Misuse (a key outside an object, a value
    // without its key, a second top-level value) throws std::logic_error.
    void Key(const QString& Name);

    void Number(Extended Value);
    void String(const QString& Value);
    void Bool(bool Value);
    void Null();

    // The document written so far, UTF-8, ending in a line feed once the
    // outermost value is complete.
    const QByteArray& Text() const { return Out; }

    // Up to 17 significant digits (trailing zeros dropped) with "." whatever
    // the locale; exponent form for decimal exponents below -4 or above 16,
    // as printf's %.17g. A value that is not finite (the no-value marker
    // included) is "null".
    static QByteArray NumberText(Extended Value);
    // The quoted string with the escapes JSON requires.
    static QByteArray StringText(const QString& Value);

private:
    struct TLevel {
        bool IsObject = false;
        int Count = 0;  // members or elements written
    };

    // Separator, line break and indentation in front of the next value.
    void BeginValue();
    void Open(char Bracket, bool IsObject);
    void Close(char Bracket);
    void Indent();

    QByteArray Out;
    std::vector<TLevel> Levels;
    bool AfterKey = false;
};

}  // namespace srccalc
