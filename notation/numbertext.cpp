#include "numbertext.h"

#include <QLocale>

#include <optional>

namespace srccalc {

namespace {
// The separator once chosen; the core's number text has it too from then on.
std::optional<QChar> chosenSeparator;
}  // namespace

QChar DecimalSeparator()
{
    if (!chosenSeparator) {
        const QString dp = QLocale::system().decimalPoint();
        SetDecimalSeparator(dp.isEmpty() ? QLatin1Char('.') : dp.at(0));
    }
    return *chosenSeparator;
}

void SetDecimalSeparator(QChar separator)
{
    srccalc::SetDecimalSeparatorString(QString(separator).toStdString());
    chosenSeparator = separator;
}

}  // namespace srccalc
