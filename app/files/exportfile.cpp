#include "exportfile.h"

#include "atomicwrite.h"
#include "engnotation.h"
#include "numbertext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace srccalc {

namespace {

const QString TableSuffix = QStringLiteral(".table");
constexpr Extended HzPerKHz = 1000;

[[noreturn]] void Refuse(const QString& Message)
{
    throw std::runtime_error(Message.toStdString());
}

[[noreturn]] void Fail(const QString& Path, const QString& Reason)
{
    throw std::runtime_error((Path + QStringLiteral(": ") + Reason).toStdString());
}

Extended ParseNamePiece(const QString& Text, const QString& Field)
{
    const Extended Value = ParseValue(Text);
    if (IsNaNValue(Value) || !std::isfinite(Value))
        Refuse(QStringLiteral("Export refused: %1 is not a number: \"%2\"").arg(Field, Text));
    return Value;
}

// The frequency in kHz, rounded to the nearest integer (ties to even), in
// decimal without separators.
QString RoundedKiloHertz(Extended Hz)
{
    // nearbyint rounds in the current mode, which is to nearest, ties to even;
    // adding +0 turns a rounded -0 into 0.
    const Extended kHz = std::nearbyint(Hz / HzPerKHz) + 0.0L;
    char Digits[64];
    const auto [End, Status] =
        std::to_chars(Digits, Digits + sizeof Digits, kHz, std::chars_format::fixed, 0);
    if (Status != std::errc())
        Refuse(QStringLiteral("Export refused: the switching frequency is out of range"));
    return QString::fromLatin1(Digits, End - Digits);
}

// The export name ends up in a path; it must stay a plain file-name prefix.
void CheckExportName(const QString& Name)
{
    if (Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
        Name.contains(QStringLiteral("..")))
        Refuse(QStringLiteral("Export refused: the export name \"%1\" must not contain "
                              "\"/\", \"\\\" or \"..\"")
                   .arg(Name));
}

}  // namespace

QString TExportFile::FolderText(const QString& PathText)
{
    QString Text = PathText;
    Text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!Text.isEmpty() && !Text.endsWith(QLatin1Char('/')))
        Text += QLatin1Char('/');
    return Text;
}

QString TExportFile::FileName(const TExportName& Parts)
{
    CheckExportName(Parts.Name);
    const Extended Vin = ParseNamePiece(Parts.Vin, QStringLiteral("Vin"));
    const Extended Iout = ParseNamePiece(Parts.Iout, QStringLiteral("Iout (secondary side)"));
    const Extended Vout = ParseNamePiece(Parts.Vout, QStringLiteral("Vout (secondary side)"));
    const Extended Frequency =
        ParseNamePiece(Parts.Frequency, QStringLiteral("the switching frequency"));

    const QChar Gap = QLatin1Char('_');
    return Parts.Name + Gap + FloatToText(Vin) + QStringLiteral("#V") + Gap + FloatToText(Iout) +
           QStringLiteral("#A") + Gap + FloatToText(Vout) + QStringLiteral("#V") + Gap +
           RoundedKiloHertz(Frequency) + QStringLiteral("kHz") + TableSuffix;
}

TExportFile::TExportFile(const QString& BaseDir, const QString& PathText, const TExportName& Parts)
    : ExportName(Parts.Name)
{
    const QString Name = FileName(Parts);
    const QString Typed = FolderText(PathText);
    FolderPath = QDir::cleanPath(Typed.isEmpty() ? QDir(BaseDir).absolutePath()
                                                 : QDir(BaseDir).absoluteFilePath(Typed));
    TablePath = QDir(FolderPath).filePath(Name);
}

int TExportFile::DeleteEarlier(const QString& ParameterFile) const
{
    const QString Folder = QFileInfo(FolderPath).canonicalFilePath();
    if (Folder.isEmpty() || ExportName.isEmpty())
        return 0;  // no such folder, or no name to tell this export's tables by
    // What FileName writes: each value a number text without "_" or "#".
    const QString Value = QStringLiteral("[^_#/]+");
    const QRegularExpression Earlier(QStringLiteral("^") + QRegularExpression::escape(ExportName) +
                                     QStringLiteral("_%1#V_%1#A_%1#V_-?[0-9]+kHz").arg(Value) +
                                     QRegularExpression::escape(TableSuffix) + QStringLiteral("$"));
    const QString Protected = ParameterFile.isEmpty() ? QString() : QFileInfo(ParameterFile).canonicalFilePath();
    int Deleted = 0;
    const QFileInfoList Entries = QDir(Folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& Entry : Entries) {
        if (!Earlier.match(Entry.fileName()).hasMatch())
            continue;
        if (!Protected.isEmpty() && Entry.canonicalFilePath() == Protected)
            continue;
        // Only a regular file that really lies in this folder.
        if (Entry.isSymLink() || !Entry.isFile() || Entry.canonicalPath() != Folder)
            continue;
        if (QFile::remove(Entry.absoluteFilePath()))
            ++Deleted;
    }
    return Deleted;
}

void TExportFile::Write(const QByteArray& Bytes) const
{
    // A link of the table's name could carry the write out of the folder.
    if (QFileInfo(TablePath).isSymLink())
        Fail(TablePath, QStringLiteral("is a symbolic link; not replaced"));
    if (!QFileInfo(FolderPath).isDir())
        Fail(TablePath, QStringLiteral("\"%1\" is not an existing folder").arg(FolderPath));

    WriteFileAtomically(TablePath, Bytes);
}

}  // namespace srccalc
