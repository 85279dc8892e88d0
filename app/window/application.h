// The application object: the toolkit's default error report. An exception
// that ends the handling of any event is shown to the user, and the program
// keeps running.
#pragma once

#include <QApplication>

namespace srccalc {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace srccalc
