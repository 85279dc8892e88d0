// "Find Ton" on the Clocking page: the on-time at which the exact steady
// state gives a wanted V'out (secondary side, behind the rectifier) at the
// load in the I'out field, with the dead time held; the Ton field is set to
// it and the window recomputes.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace srccalc {

class MainWindow;

class TFindTon : public QWidget {
public:
    TFindTon(MainWindow& Form, QWidget* Parent);

    QLineEdit* EditTarget = nullptr;  // wanted V'out, V
    QPushButton* ButtonFind = nullptr;

    // The button's work; a target that cannot be read or reached is an
    // error report that says why, and Ton stays as it was.
    void Find();

private:
    MainWindow& Form;
};

}  // namespace srccalc
