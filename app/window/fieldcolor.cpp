/*
 * Reads a field's number and keeps its background in step with the result. The colour lives in the
 * palette's Base role and is converted between Qt's RGB and the 0x00BBGGRR constants, so that
 * comparisons with those constants match exactly.
 */
#include "fieldcolor.h"

#include "BgrColor.h"

#include <QLineEdit>
#include <QPalette>

namespace srccalc {

Extended ReadField(QLineEdit* edit)
{
    const Extended value = ParseValue(edit->text());
    if (IsNaNValue(value))
        SetFieldColor(edit, FieldColorError);
    else if (FieldColor(edit) == FieldColorError)
        SetFieldColor(edit, FieldColorNormal);
    return value;
}

std::uint32_t FieldColor(const QLineEdit* edit)
{
    return RgbToBgr(edit->palette().color(QPalette::Base).rgb());
}

void SetFieldColor(QLineEdit* edit, std::uint32_t bgr)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor::fromRgb(BgrToRgb(bgr)));
    edit->setPalette(palette);
}

}  // namespace srccalc
