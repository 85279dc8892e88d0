#include "exportpage.h"

#include "Graph2D.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace srccalc {

QString exportpage::BaseDir(const QString& ParameterFile)
{
    // Without a file, the folder the program was started in.
    return ParameterFile.isEmpty() ? QDir::currentPath() : QFileInfo(ParameterFile).absolutePath();
}

QString exportpage::Run(const TExportRequest& Request, TGraph2D& Plot)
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
