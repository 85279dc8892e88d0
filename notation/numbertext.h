// The number text of the core as QString, with the user's decimal separator:
// what the plot's export, the engineering notation and the window write.
#pragma once

#include "floattext.h"
#include "numbertype.h"

#include <QChar>
#include <QString>

namespace srccalc {

// The user's decimal separator. On first use it is taken from the system
// locale, and from then on the core's number text uses it too.
QChar DecimalSeparator();
// Overrides the separator (tests, and a window that follows a locale change).
void SetDecimalSeparator(QChar separator);

// The core's FloatToText with the separator above.
inline QString FloatToText(Extended v)
{
    DecimalSeparator();
    return QString::fromStdString(srccalc::FloatToString(v));
}

}  // namespace srccalc
