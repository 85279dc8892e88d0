// Parameter files and exports against hostile file systems and names: a
// save into a read-only file system or onto a full one keeps the previous
// file and says why; the export's deletion of earlier tables never touches a
// file outside its folder, whatever the export name holds.
//
// The file-system cases mount a small tmpfs (root ignores permissions, so a
// read-only folder needs a read-only mount); where mounting is not allowed
// they are skipped with a message.
#include "../app/windowfixture.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

using namespace srccalc;

namespace {

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
}

bool WriteAll(const QString& Path, const QByteArray& Data)
{
    QFile File(Path);
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           File.write(Data) == Data.size() && File.flush();
}

// A tmpfs of a given size, mounted for the lifetime of the object.
class TTmpfs {
public:
    TTmpfs(const QString& Where, const char* Size) : Path(Where)
    {
        const std::string Options = std::string("size=") + Size;
        if (::mount("tmpfs", Path.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    Options.c_str()) != 0)
            Error = std::strerror(errno);
        else
            Mounted = true;
    }
    ~TTmpfs()
    {
        if (Mounted)
            ::umount2(Path.toLocal8Bit().constData(), MNT_DETACH);
    }
    TTmpfs(const TTmpfs&) = delete;
    TTmpfs& operator=(const TTmpfs&) = delete;

    bool MakeReadOnly()
    {
        return ::mount(nullptr, Path.toLocal8Bit().constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    const QString Path;
    bool Mounted = false;
    std::string Error;
};

class FileSystemTest : public FileWindowTest {
protected:
    // "save..." from the menu, as the user chooses it: the window has its
    // FilePath(), so it writes without a dialog.
    void SaveFromMenu() { WindowControl<QAction>(*Form, "MenuSave")->trigger(); }

    QTemporaryDir Dir;
};

TEST_F(FileSystemTest, ASaveThatCannotBeWrittenKeepsThePreviousFileAndSaysWhy)
{
    struct TCase {
        const char* Name;
        bool ReadOnly;   // else the file system is full
        QStringList Reasons;   // one of them in the report, after the file's name
    };
    const TCase Cases[] = {
        {"read-only file system", true,
         {QStringLiteral("Read-only file system"), QStringLiteral("not writable")}},
        {"full file system", false, {QStringLiteral("No space left on device")}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Folder = Dir.filePath(QString::fromUtf8(Case.Name).replace(' ', '-'));
        ASSERT_TRUE(QDir().mkpath(Folder));
        TTmpfs Tmpfs(Folder, "64k");
        if (!Tmpfs.Mounted)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << Tmpfs.Error << ")";

        // The previous file: the window's own save of the defaults.
        const QString Path = QDir(Folder).filePath(QStringLiteral("params.ini"));
        Form->SetFilePath(Path);
        Reports.clear();
        SaveFromMenu();
        ASSERT_TRUE(Reports.empty()) << Reports[0].Text.toStdString();
        const QByteArray Previous = ReadAll(Path);
        ASSERT_TRUE(Previous.contains("Vin=380"));

        if (Case.ReadOnly) {
            ASSERT_TRUE(Tmpfs.MakeReadOnly()) << std::strerror(errno);
        } else {
            // Fill every block that is left.
            QFile Filler(QDir(Folder).filePath(QStringLiteral("filler")));
            ASSERT_TRUE(Filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray Block(4096, 'x');
            while (Filler.write(Block) == Block.size()) {
            }
        }

        Form->Field(TInputField::Vin)->setText(QStringLiteral("400"));
        SaveFromMenu();
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_EQ(Reports[0].Kind, TMessageReport::TKind::Error);
        EXPECT_TRUE(Reports[0].Text.startsWith(Path)) << Reports[0].Text.toStdString();
        EXPECT_TRUE(std::any_of(Case.Reasons.begin(), Case.Reasons.end(),
                                [&](const QString& Reason) { return Reports[0].Text.contains(Reason); }))
            << Reports[0].Text.toStdString();
        EXPECT_EQ(ReadAll(Path), Previous);
        EXPECT_EQ(Form->FilePath(), Path);
        // No temporary file is left behind next to it.
        const QStringList Left = QDir(Folder).entryList(QDir::Files);
        EXPECT_EQ(Left, Case.ReadOnly ? QStringList{QStringLiteral("params.ini")}
                                      : QStringList({QStringLiteral("filler"),
                                                     QStringLiteral("params.ini")}));
        Form->Field(TInputField::Vin)->setText(QStringLiteral("380"));
    }
}

// Every file under Root except those in Skip, with a digest of its content.
std::map<QString, QByteArray> Snapshot(const QString& Root, const QString& Skip)
{
    std::map<QString, QByteArray> Files;
    QDirIterator It(Root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        if (QFileInfo(Path).absolutePath() == Skip)
            continue;
        Files[Path] = QCryptographicHash::hash(ReadAll(Path), QCryptographicHash::Sha1);
    }
    return Files;
}

TEST_F(FileSystemTest, TheExportsDeletionNeverLeavesItsFolder)
{
    // base/params.ini, the export folder base/out, and around them files
    // whose names begin with what each hostile export name and "_" could
    // reach: in base, in the tree's root, a subfolder of out, and the target
    // of a link inside out.
    const QString Root = Dir.path();
    const QString Base = Root + QStringLiteral("/base");
    const QString Out = Base + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(Out + QStringLiteral("/analysis_sub")));
    for (const QString& Name :
         {Base + "/x_1.table", Base + "/_1.table", Base + "/analysis_1.table",
          Base + "/out_1.table", Base + "/.._1.table", Root + "/x_1.table", Root + "/_1.table",
          Out + "/analysis_sub/analysis_1.table", Base + "/secret.table"})
        ASSERT_TRUE(WriteAll(Name, "keep"));
    ASSERT_TRUE(QFile::link(Base + "/secret.table", Out + "/analysis_link.table"));
    Form->SetFilePath(Base + QStringLiteral("/params.ini"));

    Form->Field(TInputField::ExportPath)->setText(QStringLiteral("out"));
    Form->Switch(TWindowSwitch::AutoDelete)->setChecked(true);
    Form->ExportResolution()->setValue(10);

    const QString Names[] = {
        QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("/"), QString(),
        QString(300, QLatin1Char('a')), QStringLiteral("../base/x"), QStringLiteral("./x"),
        QStringLiteral("x/../../x"), QStringLiteral("\\..\\x"), QStringLiteral("*"),
        QStringLiteral("analysis"), QStringLiteral("."), QStringLiteral("a\nb"),
    };
    for (const QString& Name : Names) {
        SCOPED_TRACE("export name \"" + Name.toStdString() + "\"");
        // An earlier export of this name inside the folder (named as the
        // export names its tables), where the name can be a file name at all.
        const QString Earlier = Out + QLatin1Char('/') + Name + QStringLiteral("_300#V_1#A_30#V_100kHz.table");
        const bool HasEarlier = !Name.contains(QLatin1Char('/')) && Name.size() < 200 &&
                                Name != QStringLiteral("..") && WriteAll(Earlier, "old");
        const std::map<QString, QByteArray> Outside = Snapshot(Root, Out);

        Reports.clear();
        Form->Field(TInputField::ExportName)->setText(Name);
        Form->EndExportHold(nullptr);   // the button rests for a second after every export
        WindowControl<QPushButton>(*Form, "ButtonExport")->click();

        // Nothing outside the folder is deleted, changed or added.
        EXPECT_EQ(Snapshot(Root, Out), Outside);
        // Either a table was written into the folder (and the earlier one of
        // its name went first), or the export was refused with a message.
        const QStringList Tables = QDir(Out).entryList(
            {Name + QStringLiteral("_*#V_*kHz.table")}, QDir::Files | QDir::Hidden);
        if (Reports.empty()) {
            // An empty name deletes nothing: "_*" would be every export.
            const bool Kept = HasEarlier && Name.isEmpty();
            EXPECT_EQ(Tables.size(), Kept ? 2 : 1) << Tables.join(' ').toStdString();
            if (HasEarlier) {
                EXPECT_EQ(QFileInfo::exists(Earlier), Kept);
            }
        } else {
            EXPECT_EQ(Reports[0].Kind, TMessageReport::TKind::Error);
            EXPECT_FALSE(Reports[0].Text.isEmpty());
            if (HasEarlier) {
                EXPECT_EQ(ReadAll(Earlier), "old") << "deleted although the export was refused";
            }
        }
        for (const QString& Table : Tables)
            QFile::remove(Out + QLatin1Char('/') + Table);
        QFile::remove(Earlier);
    }
}

}  // namespace
