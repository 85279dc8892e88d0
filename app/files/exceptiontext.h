// What the user reads of an exception that ended a run: the window shows it
// in a message box, the batch mode prints it.
#pragma once

#include <QString>

#include <exception>

namespace srccalc {

QString ExceptionText(const std::exception_ptr& Error);

}  // namespace srccalc
