// "Find Ton" on the Clocking page: the on-time at which the exact steady
// state gives a wanted V'out (secondary side, behind the rectifier) at the
// load in the I'out field, with the dead time held; the Ton field is set to
// it and the form recomputes.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace srccalc {

class TRecompute;

// What Find Ton asks of the form it sits on.
class TTonForm {
public:
    // Reads the fields and recomputes at once; the model as it then stands.
    virtual TRecompute& RecomputeNow() = 0;
    // Whether Cres follows the timing ("auto" beside Cres).
    virtual bool TankFollowsTiming() const = 0;
    // Writes the on-time into its field as the user would.
    virtual void WriteTon(const QString& Text) = 0;

protected:
    ~TTonForm() = default;
};

class TFindTon : public QWidget {
public:
    TFindTon(TTonForm& Form, QWidget* Parent);

    QLineEdit* EditTarget = nullptr;  // wanted V'out, V
    QPushButton* ButtonFind = nullptr;

    // The button's work; a target that cannot be read or reached is an
    // error report that says why, and Ton stays as it was.
    void Find();

private:
    TTonForm& Form;
};

}  // namespace srccalc
