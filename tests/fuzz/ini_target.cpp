// Any bytes as a parameter file, through the window's load path: the file
// the window names as its FilePath() is opened as at start (OpenFile without a sender).
//
// Checks: the load never escapes the error report, the controls stay within
// their ranges, and what the window then saves is a fixed point: loading
// that file and saving again gives the same bytes.
#include "fuzztargets.h"

#include "mainwindow.h"
#include "messagereport.h"

#include <QDir>
#include <QFile>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <exception>

using namespace srccalc;

namespace {

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

bool WriteAll(const QString& Path, const QByteArray& Data)
{
    QFile File(Path);
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           File.write(Data) == Data.size();
}

// The window's handlers as the event loop runs them: an exception goes to
// the error report. False when something escaped even that.
template <typename F>
bool Handle(F&& Action)
{
    try {
        TMessageReport::Guard(std::forward<F>(Action));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

QString FuzzIni(const std::uint8_t* Data, std::size_t Size)
{
    // The window and its file handling change the current folder; the fuzzer
    // reads its corpus by relative names, so the folder is put back.
    struct TKeepCurrentDir {
        QString Path = QDir::currentPath();
        ~TKeepCurrentDir() { QDir::setCurrent(Path); }
    } KeepCurrentDir;

    // One window for all inputs: building one costs far more than a load.
    // It lives until the process ends.
    static TMainWindow* const Form = [] {
        TMessageReport::SetHandler([](TMessageReport::TKind, const QString&) {});
        return new TMainWindow;
    }();
    static QTemporaryDir Folder;
    const QString Input = Folder.filePath(QStringLiteral("input.ini"));
    const QString First = Folder.filePath(QStringLiteral("first.ini"));
    const QString Second = Folder.filePath(QStringLiteral("second.ini"));
    QFile::remove(First);
    QFile::remove(Second);
    if (!WriteAll(Input, QByteArray(reinterpret_cast<const char*>(Data),
                                    static_cast<qsizetype>(Size))))
        return QStringLiteral("cannot write the input file");

    Form->SetFilePath(Input);
    if (!Handle([] { Form->OpenFile(nullptr); }))
        return QStringLiteral("loading escaped the error report");
    if (Form->Resonance()->value() < 0 || Form->Resonance()->value() > 100)
        return QStringLiteral("track bar out of range");
    if (Form->ExportResolution()->value() < 10 ||
        Form->ExportResolution()->value() > 10000)
        return QStringLiteral("export resolution out of range");

    Form->SetFilePath(First);
    if (!Handle([] { Form->SaveFile(nullptr); }))
        return QStringLiteral("saving escaped the error report");
    const QByteArray Saved = ReadAll(First);

    Form->SetFilePath(First);
    if (!Handle([] { Form->OpenFile(nullptr); }))
        return QStringLiteral("loading a saved file escaped the error report");
    Form->SetFilePath(Second);
    if (!Handle([] { Form->SaveFile(nullptr); }))
        return QStringLiteral("saving escaped the error report");
    if (ReadAll(Second) != Saved)
        return QStringLiteral("a saved file does not load and save to the same bytes:\n") +
               QString::fromUtf8(Saved) + QStringLiteral("\n---\n") +
               QString::fromUtf8(ReadAll(Second));
    return {};
}
