// The Export page's work: the plot's table written under the name that
// carries the operating point, into the folder the page names.
#pragma once

#include "exportfile.h"

#include <QString>

namespace srccalc {

class TGraph2D;

// What the Export page asks for: its settings and the pieces of the name as
// the window shows them (the current and voltage on the secondary side,
// whichever set of fields is shown).
struct TExportRequest {
    // The parameter file last opened or saved; empty while there is none.
    QString ParameterFile;
    QString Folder;  // as typed, relative to BaseDir(ParameterFile) or absolute
    TExportName Name;
    int Resolution = 4000;        // steps of the table
    bool DeleteEarlier = false;   // the earlier tables of this export go first
};

namespace exportpage {

// The folder that a relative export folder is resolved against: the
// folder of ParameterFile, or the program's while no file was opened or
// saved (ParameterFile empty).
QString BaseDir(const QString& ParameterFile);

// Writes the table of Plot for Request and returns the file's path.
// A name piece that is not a number, or an export name that could leave
// the folder, refuses the export before anything is deleted or written.
// Throws std::runtime_error with the message for the user.
QString Run(const TExportRequest& Request, TGraph2D& Plot);

}  // namespace exportpage

}  // namespace srccalc
