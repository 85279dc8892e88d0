#include "exportpage.h"

#include "mainwindow.h"
#include "exportfile.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace srccalc {

QString TExportPage::BaseDir(const QString& ParameterFile)
{
    // Without a file, the folder the program was started in.
    return ParameterFile.isEmpty() ? QDir::currentPath() : QFileInfo(ParameterFile).absolutePath();
}

QString TExportPage::Run(MainWindow& Form)
{
    const QString Base = BaseDir(Form.FilePath());
    // The current and voltage in the name are the secondary-side values,
    // whichever set of fields is shown.
    const TExportFile File(Base, Form.Field(TInputField::ExportPath)->text(),
                           {Form.Field(TInputField::ExportName)->text(), Form.Field(TInputField::Vin)->text(),
                            Form.Field(TInputField::IoutSecondary)->text(), Form.Field(TInputField::VoutSecondary)->text(),
                            Form.FrequencyText()});

    // Removed before the new table is written, so a file of the same name
    // is replaced as well.
    if (Form.Switch(TWindowSwitch::AutoDelete)->isChecked())
        File.DeleteEarlier(Form.FilePath());

    QBuffer Table;
    Table.open(QIODevice::WriteOnly);
    Form.PlotWidget()->ExportTable(Table, Form.ExportResolution()->value());
    File.Write(Table.data());
    return File.FilePath();
}

}  // namespace srccalc
