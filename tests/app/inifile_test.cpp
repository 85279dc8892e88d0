#include "inifile.h"
#include "paramset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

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

// The reason of the exception Action throws, or empty.
template <class TAction>
QString Refusal(TAction&& Action)
{
    try {
        Action();
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// UTF-16 with its byte-order mark reads as the text it is and saves as
// UTF-8; bytes that are no text (a picture, UTF-16 without its mark) are
// no parameter file and are refused naming it. Before: every key read as
// missing, so the file opened as all defaults, and a save garbled it.
TEST_F(IniFileTest, Utf16ReadsAndBinaryIsRefused)
{
    const QString Text = QStringLiteral("[Elements]\r\nVin=300\r\nName=J\u00FCrgen\r\n");
    QByteArray Little("\xFF\xFE", 2), Big("\xFE\xFF", 2), Bare;
    for (const QChar c : Text) {
        const char Low = static_cast<char>(c.unicode() & 0xFF), High = static_cast<char>(c.unicode() >> 8);
        Little += QByteArray(1, Low) + QByteArray(1, High);
        Big += QByteArray(1, High) + QByteArray(1, Low);
        Bare += QByteArray(1, Low) + QByteArray(1, High);
    }
    for (const auto& [Name, Bytes] : {std::pair{"le.ini", Little}, std::pair{"be.ini", Big}}) {
        SCOPED_TRACE(Name);
        writeAll(path(Name), Bytes);
        TIniFile ini(path(Name));
        EXPECT_EQ(ini.ReadString("Elements", "Vin", "380"), "300");
        EXPECT_EQ(ini.ReadString("Elements", "Name", ""), QStringLiteral("J\u00FCrgen"));
        ini.WriteString("Elements", "Vin", "310");
        ini.UpdateFile();
        EXPECT_EQ(readAll(path(Name)), QByteArray("[Elements]\r\nVin=310\r\nName=J\xc3\xbcrgen\r\n"));
    }
    const QByteArray Png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (const auto& [Name, Bytes] : {std::pair{"bare.ini", Bare}, std::pair{"p.png", Png},
                                      std::pair{"odd.ini", Little + QByteArray(1, 'x')}}) {
        SCOPED_TRACE(Name);
        writeAll(path(Name), Bytes);
        EXPECT_TRUE(Refusal([&] { TIniFile ini(path(Name)); }).startsWith(path(Name) + ": not a parameter file"));
        // Saving a parameter set there is refused as well, and the bytes stay.
        EXPECT_TRUE(Refusal([&] { TParameterSet{}.Save(path(Name)); }).startsWith(path(Name) + ": not a parameter file"));
        EXPECT_EQ(readAll(path(Name)), Bytes);
    }
}

// A value with a line break would write lines of its own into the file.
// Before, `--set $'Vin=300\n[Elements]\nVin=1'` did just that.
TEST_F(IniFileTest, AValueWithALineBreakIsRefused)
{
    TIniFile ini(path("p.ini"));
    for (const char* Value : {"300\n[Elements]\nVin=1", "300\r", "a\r\nb"}) {
        SCOPED_TRACE(Value);
        EXPECT_TRUE(Refusal([&] { ini.WriteString("Elements", "Vin", QString::fromLatin1(Value)); })
                        .endsWith("[Elements] Vin: a value must not contain a line break"));
    }
    EXPECT_TRUE(ini.Serialize().isEmpty());
}

// "Save as": the new file gets the sections, comments and Latin-1 bytes of
// the file the set came from, as a save over that file keeps them. Before,
// saving under another name wrote the set's keys alone.
TEST_F(IniFileTest, SaveAsCarriesTheOriginsForeignLines)
{
    const QByteArray Original = "; my design\r\n[Elements]\r\nVin=300\r\n\r\n[Notes]\r\nmagnetics=N87 caf\xe9\r\n";
    writeAll(path("origin.ini"), Original);
    writeAll(path("old.ini"), "[Other]\r\nstale=1\r\n");
    TParameterSet Set = TParameterSet::Load(path("origin.ini"));
    Set.Ton = QStringLiteral("2u");
    for (const char* Target : {"new.ini", "old.ini"}) {
        SCOPED_TRACE(Target);
        Set.Save(path(Target), path("origin.ini"));
        const QByteArray Saved = readAll(path(Target));
        EXPECT_TRUE(Saved.startsWith("; my design\r\n")) << Saved.toStdString();
        EXPECT_TRUE(Saved.contains("[Elements]\r\nVin=300\r\n"));
        EXPECT_TRUE(Saved.contains("[Notes]\r\nmagnetics=N87 caf\xe9\r\n"));
        EXPECT_TRUE(Saved.contains("Ton=2u"));
        EXPECT_FALSE(Saved.contains("stale"));
    }
    EXPECT_EQ(readAll(path("origin.ini")), Original);
}

// A value longer than a field of the window holds would be cut there and
// saved cut; it is refused naming the file and the key.
TEST_F(IniFileTest, AValueLongerThanAFieldHoldsIsRefused)
{
    writeAll(path("long.ini"), "[Show]\r\nGainLoads=" + QByteArray(40000, '1') + "\r\n");
    EXPECT_EQ(Refusal([&] { TParameterSet::Load(path("long.ini")); }),
              path("long.ini") + ": [Show] GainLoads: the value of 40000 characters is longer than 32767");
    writeAll(path("fits.ini"), "[Show]\r\nGainLoads=" + QByteArray(32767, '1') + "\r\n");
    EXPECT_EQ(TParameterSet::Load(path("fits.ini")).GainLoads.size(), 32767);
}

// A design view's choice that names none of its values is refused naming the
// file, the key and the values it takes, not read as some default.
TEST_F(IniFileTest, AChoiceThatNamesNoneOfItsValuesIsRefused)
{
    const std::pair<QByteArray, QString> Cases[] = {
        {"[Show]\r\nGainFamily=resistor\r\n", ": [Show] GainFamily: \"resistor\" is none of current, resistance, vin"},
        {"[show]\r\ngainaxis=M\r\n", ": [Show] GainAxis: \"M\" is none of vout, normalised"},
        {"[Show]\r\nFrequencyAxis=f/fr\r\n", ": [Show] FrequencyAxis: \"f/fr\" is none of hz, ratio"},
        {"[Show]\r\nMapQuantity=1\r\n", ": [Show] MapQuantity: \"1\" is none of v-turn-on, margin"},
    };
    for (const auto& [Text, Reason] : Cases) {
        SCOPED_TRACE(Text.toStdString());
        writeAll(path("choice.ini"), Text);
        EXPECT_EQ(Refusal([&] { TParameterSet::Load(path("choice.ini")); }), path("choice.ini") + Reason);
    }
}

}  // namespace
