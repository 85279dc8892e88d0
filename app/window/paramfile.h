// The window's dialogs that choose a parameter file. Which control holds
// which value of a parameter set is the window's own (TMainWindow::ParameterSet
// and ShowParameterSet); reading and writing the file is TParameterSet's.
#pragma once

#include <QString>

class QWidget;

namespace srccalc {

namespace paramfile {

// The open dialog, which accepts a name that does not exist; an empty
// name when the user cancels.
QString AskOpenName(QWidget* Parent, const QString& Current);
// The save dialog, then the overwrite question for an existing file; an
// empty name when the user cancels or answers Abort.
QString AskSaveName(QWidget* Parent, const QString& Current);

}  // namespace paramfile

}  // namespace srccalc
