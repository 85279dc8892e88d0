// The Export page's work: the plot's table written under the name that
// carries the operating point, into the folder the page names.
#pragma once

#include <QString>

namespace srccalc {

class MainWindow;

class TExportPage {
public:
    // The folder that a relative export folder is resolved against: the
    // folder of ParameterFile, or the program's while no file was opened or
    // saved (ParameterFile empty).
    static QString BaseDir(const QString& ParameterFile);

    // Writes the table with the page's settings and returns the file's path.
    // A name piece that is not a number, or an export name that could leave
    // the folder, refuses the export before anything is deleted or written.
    // Throws std::runtime_error with the message for the user.
    static QString Run(MainWindow& Form);
};

}  // namespace srccalc
