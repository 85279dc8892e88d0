// One table export: the folder relative to the parameter file, the file name
// that carries the operating point, the removal of earlier exports of the
// same name, and the write itself.
#pragma once

#include <QByteArray>
#include <QString>

namespace srccalc {

// The texts the file name is built from, as the window shows them.
struct TExportName {
    QString Name;       // the export name
    QString Vin;        // input voltage, V
    QString Iout;       // secondary-side output current, A
    QString Vout;       // secondary-side output voltage, V
    QString Frequency;  // switching frequency, Hz (engineering notation)
};

class TExportFile {
public:
    // BaseDir: the parameter file's folder (or the program's); PathText: the
    // export folder as typed, relative to BaseDir or absolute. Throws
    // std::runtime_error with a message for the user when a piece of the name
    // is not a number or the export name could leave the folder.
    TExportFile(const QString& BaseDir, const QString& PathText, const TExportName& Parts);

    // The folder as typed with a final "/" unless it is empty or already ends
    // in "/" or "\". A "\" counts as a folder separator, so a folder written
    // for another desktop system still names the same place.
    static QString FolderText(const QString& PathText);

    // Name_Vin#V_Iout#A_Vout#V_<f/1000 rounded>kHz.table, the numbers in the
    // plain 15-digit number text; for example analysis_380#V_10#A_18#V_164kHz.table.
    // Throws like the constructor.
    static QString FileName(const TExportName& Parts);

    const QString& Folder() const { return FolderPath; }   // absolute, no final "/"
    const QString& FilePath() const { return TablePath; }  // Folder()/FileName(...)

    // Deletes the earlier tables of this export: the regular files directly
    // in Folder() whose whole name has the form FileName() gives for the
    // export name, "NAME_<Vin>#V_<Iout>#A_<Vout>#V_<f>kHz.table". Nothing
    // else goes: not ParameterFile (the open parameter file), no other file
    // of the name's prefix, nothing at all for an empty export name.
    // Subfolders, symbolic links and anything that resolves outside the
    // folder are never touched; a file that cannot be deleted is skipped.
    // Returns the number of files deleted.
    int DeleteEarlier(const QString& ParameterFile = QString()) const;

    // Creates or replaces FilePath() with Bytes through a temporary file in
    // the same folder, so a failed write leaves an older file intact. A
    // missing folder is an error. Throws std::runtime_error("path: reason").
    void Write(const QByteArray& Bytes) const;

private:
    QString ExportName;
    QString FolderPath;
    QString TablePath;
};

}  // namespace srccalc
