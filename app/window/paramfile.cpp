#include "paramfile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace srccalc {

namespace {

const QString ParameterFilter = QStringLiteral("Parameter (*.ini)");

}  // namespace

QString paramfile::AskOpenName(QWidget* Parent, const QString& Current)
{
    // Any name, existing or not: opening a name that does not exist yet
    // applies the defaults and makes it the file that "save..." writes.
    QFileDialog Dialog(Parent, QString(), Current, ParameterFilter);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);
    if (Dialog.exec() != QDialog::Accepted)
        return QString();
    return Dialog.selectedFiles().value(0);
}

QString paramfile::AskSaveName(QWidget* Parent, const QString& Current)
{
    // The dialog adds no extension and asks nothing; the question below is ours.
    const QString Name = QFileDialog::getSaveFileName(Parent, QString(), Current, ParameterFilter,
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (Name.isEmpty() || !QFileInfo::exists(Name))
        return Name;
    QMessageBox Question(QMessageBox::NoIcon, QString(), QStringLiteral("File exists. Overwrite?"),
                         QMessageBox::Yes | QMessageBox::Abort, Parent);
    return Question.exec() == QMessageBox::Abort ? QString() : Name;
}

}  // namespace srccalc
