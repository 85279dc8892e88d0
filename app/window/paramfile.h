// The window's side of parameter files: which control holds which value of a
// parameter set, the dialogs that choose a file, and opening and saving.
#pragma once

#include "paramset.h"

#include <QString>

class QWidget;

namespace srccalc {

class MainWindow;

class TParamFile {
public:
    // The open dialog, which accepts a name that does not exist; an empty
    // name when the user cancels.
    static QString AskOpenName(QWidget* Parent, const QString& Current);
    // The save dialog, then the overwrite question for an existing file; an
    // empty name when the user cancels or answers Abort.
    static QString AskSaveName(QWidget* Parent, const QString& Current);

    // Reads Path (a missing file gives every default) into the controls.
    static void Open(MainWindow& Form, const QString& Path);
    // Writes the controls into Path, keeping what else the file holds, or
    // with Origin ("save as") what Origin holds.
    static void Save(const MainWindow& Form, const QString& Path, const QString& Origin = QString());

    static TParameterSet FromWindow(const MainWindow& Form);
    // Applies every value to its control in the file's order; the controls'
    // change events recompute as they do for a user's edit. Whatever those
    // recomputes rewrite is put back at the end, so the next recompute reads
    // the set as stored: the stored Ls2, R2, Iout and Vout take effect in
    // either display mode.
    static void ToWindow(const TParameterSet& Set, MainWindow& Form);
};

}  // namespace srccalc
