#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace srccalc;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(IniFileTest, FreshFileIsWrittenInOrderWithCrLf)
{
    TIniFile ini(path("fresh.ini"));
    ini.WriteString("Elements", "Vin", "380");
    ini.WriteBool("Elements", "Cq1Cq2", true);
    ini.WriteString("Clocking", "Ton", "3u");
    ini.WriteInteger("Export", "Resolution", 4000);
    ini.WriteBool("Export", "AutoDel", false);
    ini.WriteString("Elements", "vin", "400");  // same key, other case: updated in place
    ini.UpdateFile();
    EXPECT_EQ(readAll(path("fresh.ini")),
              QByteArray("[Elements]\r\nVin=400\r\nCq1Cq2=1\r\n\r\n"
                         "[Clocking]\r\nTon=3u\r\n\r\n"
                         "[Export]\r\nResolution=4000\r\nAutoDel=0\r\n"));
}

TEST_F(IniFileTest, UpdateKeepsForeignSectionsKeysAndComments)
{
    writeAll(path("old.ini"),
             "; written by hand\n[Notes]\nauthor=someone\n\n[ELEMENTS]\nvin = 230\nmine=keep\n; end of elements\n"
             "[Clocking]\rTon=1u\r");
    TIniFile ini(path("old.ini"));
    EXPECT_EQ(ini.ReadString("elements", "VIN", "x"), "230");
    ini.WriteString("Elements", "Vin", "380");
    ini.WriteString("Elements", "Lh", "700u");
    ini.WriteString("Show", "Steps", "20");
    ini.UpdateFile();
    EXPECT_EQ(readAll(path("old.ini")),
              QByteArray("; written by hand\r\n\r\n"
                         "[Notes]\r\nauthor=someone\r\n\r\n"
                         "[ELEMENTS]\r\nvin=380\r\nmine=keep\r\nLh=700u\r\n; end of elements\r\n\r\n"
                         "[Clocking]\r\nTon=1u\r\n\r\n"
                         "[Show]\r\nSteps=20\r\n"));
}

// Someone else's notes in a legacy 8-bit encoding once came back with every
// such byte replaced by U+FFFD. Lines the program does not write are kept
// byte for byte, whatever their encoding.
TEST_F(IniFileTest, ForeignBytesSurviveASave)
{
    const QByteArray foreign[] = {
        "[Notizen f\xfcr J\xfcrgen]",  // Latin-1 section header
        "author=J\xfcrgen",
        "; \xe4\xf6\xfc \x80 cp1252 euro",
        "broken=\xc3( \xbf lone continuation",
        "utf8=J\xc3\xbcrgen",
        "  spaced = as typed  ",
    };
    QByteArray file;
    for (const QByteArray& line : foreign)
        file += line + "\r\n";
    file += "[Elements]\r\nVin=230\r\nnote=gr\xfc\xdf\r\n";
    writeAll(path("notes.ini"), file);

    TIniFile ini(path("notes.ini"));
    ini.WriteString("Elements", "Vin", "380");
    ini.WriteString("Elements", "Ls1", QStringLiteral("5\u00B5"));
    ini.UpdateFile();

    QByteArray expected;
    for (const QByteArray& line : foreign)
        expected += line + "\r\n";
    expected += "\r\n[Elements]\r\nVin=380\r\nnote=gr\xfc\xdf\r\nLs1=5\xc2\xb5\r\n";
    EXPECT_EQ(readAll(path("notes.ini")), expected);
}

// A value of ours that is not valid UTF-8 is read as Latin-1: "5\xb5" is 5 µ,
// which the input parser accepts, not "5\uFFFD", which it refuses.
TEST_F(IniFileTest, ValuesThatAreNotUtf8ReadAsLatin1)
{
    writeAll(path("latin1.ini"), "[Elements]\nLs1=5\xb5\nName=J\xfcrgen\nLh=700\xc2\xb5\n");
    const TIniFile ini(path("latin1.ini"));
    EXPECT_EQ(ini.ReadString("Elements", "Ls1", ""), QStringLiteral("5\u00B5"));
    EXPECT_EQ(ini.ReadString("Elements", "Name", ""), QStringLiteral("J\u00FCrgen"));
    EXPECT_EQ(ini.ReadString("Elements", "Lh", ""), QStringLiteral("700\u00B5"));
}

TEST_F(IniFileTest, ValueRules)
{
    writeAll(path("v.ini"),
             "[A]\nb1=1\nb2=10\nb3=0\nb4=true\nb5=\ni1=42\ni2=-7\ni3=4k\ni4=99999999999\ntext=a=b\n");
    const TIniFile ini(path("v.ini"));
    struct BoolCase { const char* key; bool def; bool want; };
    for (const BoolCase& c : {BoolCase{"b1", false, true}, BoolCase{"b2", false, true},
                              BoolCase{"b3", true, false}, BoolCase{"b4", true, false},
                              BoolCase{"b5", true, true}, BoolCase{"missing", true, true}})
        EXPECT_EQ(ini.ReadBool("A", c.key, c.def), c.want) << c.key;
    struct IntCase { const char* key; int want; };
    for (const IntCase& c : {IntCase{"i1", 42}, IntCase{"i2", -7}, IntCase{"i3", 5},
                             IntCase{"i4", 5}, IntCase{"missing", 5}})
        EXPECT_EQ(ini.ReadInteger("A", c.key, 5), c.want) << c.key;
    EXPECT_EQ(ini.ReadString("A", "text", ""), "a=b");
    EXPECT_EQ(ini.ReadString("B", "text", "dflt"), "dflt");
}

TEST_F(IniFileTest, MissingFileReadsEmpty)
{
    const TIniFile ini(path("nothere.ini"));
    EXPECT_EQ(ini.ReadString("Elements", "Vin", "380"), "380");
    EXPECT_TRUE(ini.Serialize().isEmpty());
}

TEST_F(IniFileTest, MissingFolderIsCreated)
{
    TIniFile ini(path("sub/deeper/p.ini"));
    ini.WriteString("S", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(readAll(path("sub/deeper/p.ini")), QByteArray("[S]\r\nk=v\r\n"));
}

TEST_F(IniFileTest, FailedSaveOverAFolderLeavesItAndNamesThePath)
{
    // A folder where the file should be: the write cannot succeed even as root.
    TIniFile ini(path("taken.ini"));
    ini.WriteString("S", "k", "v");
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken.ini/inner"));
    try {
        ini.UpdateFile();
        FAIL() << "saving over a folder succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(path("taken.ini") + ": ")) << e.what();
    }
    EXPECT_TRUE(QDir(path("taken.ini/inner")).exists());
}

}  // namespace
