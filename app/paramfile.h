// The window's dialogs that choose a parameter file. Which control holds
// which value of a parameter set is the window's own (MainWindow::ParameterSet
// and ShowParameterSet); reading and writing the file is TParameterSet's.
#pragma once

#include <QString>

class QWidget;

namespace srccalc {

class TParamFile {
public:
    // The open dialog, which accepts a name that does not exist; an empty
    // name when the user cancels.
    static QString AskOpenName(QWidget* Parent, const QString& Current);
    // The save dialog, then the overwrite question for an existing file; an
    // empty name when the user cancels or answers Abort.
    static QString AskSaveName(QWidget* Parent, const QString& Current);
};

}  // namespace srccalc
