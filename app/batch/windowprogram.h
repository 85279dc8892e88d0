// The window lives in a program of its own, so that a batch run for numbers
// maps Qt Core alone and starts in a fraction of the time: this program
// replaces itself with the window program for the calculator window and for
// a batch run that needs the window's plot or fields.
#pragma once

#include <QString>

namespace srccalc {

// Where the window program is: at a fixed path relative to this program's
// own file, the same in the build tree and after install.
QString WindowProgramPath();

// Replaces this process with the window program, given argv unchanged.
// Returns only when that fails, after printing
// "srccalc: cannot load the window: PATH: REASON"; the exit code then.
int RunWindowProgram(char** argv);

}  // namespace srccalc
