/*
 * Wraps every event dispatch so that an exception escaping a handler is reported to the user
 * instead of ending the program.
 */
#include "application.h"

#include "messagereport.h"

#include <exception>

namespace srccalc {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TMessageReport::ShowException(std::current_exception());
    }
    // An event whose handler threw counts as not handled.
    return false;
}

}  // namespace srccalc
