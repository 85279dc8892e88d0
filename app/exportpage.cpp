#include "exportpage.h"

#include "Graph2D.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace srccalc {

QString TExportPage::BaseDir(const QString& ParameterFile)
{
    // The parameter file's folder; without a file, the folder the program
    // was started in.
    return ParameterFile.isEmpty() ? QDir::currentPath() : QFileInfo(ParameterFile).absolutePath();
}

QString TExportPage::Run(const TExportRequest& Request, TGraph2D& Plot)
{
    const TExportFile File(BaseDir(Request.ParameterFile), Request.Folder, Request.Name);

    // Removed before the new table is written, so a file of the same name
    // is replaced as well.
    if (Request.DeleteEarlier)
        File.DeleteEarlier(Request.ParameterFile);

    QBuffer Table;
    Table.open(QIODevice::WriteOnly);
    Plot.ExportTable(Table, Request.Resolution);
    File.Write(Table.data());
    return File.FilePath();
}

}  // namespace srccalc
