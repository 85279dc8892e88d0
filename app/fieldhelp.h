// What each input field of the window means: its tooltip (quantity, unit,
// valid range) and, after a recompute, the fields whose values parsed but
// lie outside their range, for the range notice.
#pragma once

#include <QString>
#include <QStringList>

class MainWindow;

class TFieldHelp {
public:
    // Sets the tooltip of every input field of Form.
    static void SetToolTips(MainWindow& Form);
    // "Lh: must be greater than 0" for each field the recompute read whose
    // text parsed to a value outside its range, in the fields' order.
    static QStringList OutOfRange(const MainWindow& Form);
};
