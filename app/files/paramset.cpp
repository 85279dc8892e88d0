/*
 * Maps a parameter set to and from an ini file, section by section. Read fills a
 * default-constructed set key by key and keeps each default where the file has no key. Write puts
 * every field back under the same section and key, and Keys lists the same pairs with their kinds.
 * Choice fields are stored in the file as names from fixed name arrays, and in memory as the index
 * into that array. Loss inputs run parallel to LossFields, and Load and Save wrap Read and Write
 * around a TIniFile opened on a path.
 */
#include "paramset.h"

#include "inifile.h"

#include <QFileInfo>

#include <stdexcept>

namespace srccalc {

namespace {
// Section names shared by Keys, Read and Write; Show and Range both hold a key named Target, told
// apart only by section.
const QString Elements = QStringLiteral("Elements");
const QString Clocking = QStringLiteral("Clocking");
const QString Show = QStringLiteral("Show");
const QString Export = QStringLiteral("Export");
const QString LossSection = QStringLiteral("Losses");
const QString Range = QStringLiteral("Range");

// Copies a name array into a list in the same order, so a list index is the index that Read's
// Choice returns and that Write uses to pick the name back.
template <std::size_t N>
QStringList ChoiceNames(const std::array<const char*, N>& Names)
{
    QStringList List;
    for (const char* Name : Names)
        List.append(QLatin1String(Name));
    return List;
}
}  // namespace

const std::vector<TParameterKey>& TParameterSet::Keys()
{
    using TKind = TParameterKey::TKind;
    // Built once, on the first call; the order follows Read and Write, and each Choice entry
    // carries its allowed names.
    static const std::vector<TParameterKey> All = {
        {Elements, QStringLiteral("Vin"), TKind::Text},
        {Elements, QStringLiteral("Cq1"), TKind::Text},
        {Elements, QStringLiteral("Cq2"), TKind::Text},
        {Elements, QStringLiteral("Cres"), TKind::Text},
        {Elements, QStringLiteral("Ls1"), TKind::Text},
        {Elements, QStringLiteral("u"), TKind::Text},
        {Elements, QStringLiteral("Lh"), TKind::Text},
        {Elements, QStringLiteral("Ls2"), TKind::Text},
        {Elements, QStringLiteral("R2"), TKind::Text},
        {Elements, QStringLiteral("Iout"), TKind::Text},
        {Elements, QStringLiteral("Vout"), TKind::Text},
        {Elements, QStringLiteral("Vf"), TKind::Text},
        {Elements, QStringLiteral("Cq1Cq2"), TKind::Flag},
        {Elements, QStringLiteral("CresAuto"), TKind::Flag},
        {Elements, QStringLiteral("Ls1Ls2"), TKind::Flag},
        {Elements, QStringLiteral("ShowTransformed"), TKind::Flag},
        {Elements, QStringLiteral("CalcI"), TKind::Flag},
        {Elements, QStringLiteral("Resonance"), TKind::Integer},
        {Clocking, QStringLiteral("Ton"), TKind::Text},
        {Clocking, QStringLiteral("Toff"), TKind::Text},
        {Show, QStringLiteral("Steps"), TKind::Text},
        {Show, QStringLiteral("ExactSteadyState"), TKind::Flag},
        {Show, QStringLiteral("GainFrom"), TKind::Text},
        {Show, QStringLiteral("GainTo"), TKind::Text},
        {Show, QStringLiteral("GainPoints"), TKind::Integer},
        {Show, QStringLiteral("GainLog"), TKind::Flag},
        {Show, QStringLiteral("GainLoads"), TKind::Text},
        {Show, QStringLiteral("GainAxis"), TKind::Choice, ChoiceNames(GainAxisNames)},
        {Show, QStringLiteral("FrequencyAxis"), TKind::Choice, ChoiceNames(FrequencyAxisNames)},
        {Show, QStringLiteral("GainFamily"), TKind::Choice, ChoiceNames(GainFamilyNames)},
        {Show, QStringLiteral("MapQuantity"), TKind::Choice, ChoiceNames(MapQuantityNames)},
        {Show, QStringLiteral("Target"), TKind::Text},
        {Range, QStringLiteral("Target"), TKind::Text},
        {Range, QStringLiteral("VinFrom"), TKind::Text},
        {Range, QStringLiteral("VinTo"), TKind::Text},
        {Range, QStringLiteral("VinPoints"), TKind::Integer},
        {Range, QStringLiteral("LoadFrom"), TKind::Text},
        {Range, QStringLiteral("LoadTo"), TKind::Text},
        {Range, QStringLiteral("LoadPoints"), TKind::Integer},
        {Range, QStringLiteral("FMin"), TKind::Text},
        {Range, QStringLiteral("FMax"), TKind::Text},
        {Range, QStringLiteral("Quantity"), TKind::Text},
        {Export, QStringLiteral("Path"), TKind::Text},
        {Export, QStringLiteral("Name"), TKind::Text},
        {Export, QStringLiteral("Resolution"), TKind::Integer},
        {Export, QStringLiteral("AutoDel"), TKind::Flag},
    };
    // The fixed keys followed by one Text key per LossFields entry in the Losses section, in
    // LossFields order; both statics initialise on the first call.
    static const std::vector<TParameterKey> WithLosses = [] {
        std::vector<TParameterKey> Keys = All;
        for (const TLossField& Field : LossFields)
            Keys.push_back({LossSection, QLatin1String(Field.Key), TKind::Text});
        return Keys;
    }();
    return WithLosses;
}

TParameterSet TParameterSet::Read(const TIniFile& Ini)
{
    // Defaults come from the default-constructed set: each helper passes the member's present
    // value as the default, so a missing key leaves it unchanged.
    TParameterSet p;
    const auto Text = [&Ini](const QString& Section, const char* Key, QString& Value) {
        Value = Ini.ReadString(Section, QLatin1String(Key), Value);
        // The length is checked after the read, on the file's value or the default alike, and a
        // value that is too long stops the whole Read with an error naming the file, section and
        // key.
        if (Value.size() > MaxValueLength)
            throw std::runtime_error(QStringLiteral("%1: [%2] %3: the value of %4 characters is longer than %5")
                                         .arg(Ini.FileName(), Section, QLatin1String(Key))
                                         .arg(Value.size())
                                         .arg(MaxValueLength)
                                         .toStdString());
    };
    const auto Flag = [&Ini](const QString& Section, const char* Key, bool& Value) {
        Value = Ini.ReadBool(Section, QLatin1String(Key), Value);
    };
    const auto Integer = [&Ini](const QString& Section, const char* Key, int& Value) {
        Value = Ini.ReadInteger(Section, QLatin1String(Key), Value);
    };
    // The index of the name the key holds; missing or empty: Default. Names
    // match without regard to case, as the keys do.
    const auto Choice = [&Ini](const QString& Section, const char* Key, const auto& Names, int Default) {
        const QString Value = Ini.ReadString(Section, QLatin1String(Key), QString()).trimmed();
        if (Value.isEmpty())
            return Default;
        const QStringList Choices = ChoiceNames(Names);
        for (qsizetype i = 0; i < Choices.size(); ++i)
            if (Choices[i].compare(Value, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        // An unknown name is an error, not a fallback to Default; the message quotes only the
        // first 40 characters of the value and then every allowed name.
        throw std::runtime_error(QStringLiteral("%1: [%2] %3: \"%4\" is none of %5")
                                     .arg(Ini.FileName(), Section, QLatin1String(Key), Value.left(40),
                                          Choices.join(QStringLiteral(", ")))
                                     .toStdString());
    };

    Text(Elements, "Vin", p.Vin);
    Text(Elements, "Cq1", p.Cq1);
    Text(Elements, "Cq2", p.Cq2);
    Text(Elements, "Cres", p.Cres);
    Text(Elements, "Ls1", p.Ls1);
    Text(Elements, "u", p.u);
    Text(Elements, "Lh", p.Lh);
    Text(Elements, "Ls2", p.Ls2);
    Text(Elements, "R2", p.R2);
    Text(Elements, "Iout", p.Iout);
    Text(Elements, "Vout", p.Vout);
    Text(Elements, "Vf", p.Vf);
    Flag(Elements, "Cq1Cq2", p.Cq1Cq2);
    Flag(Elements, "CresAuto", p.CresAuto);
    Flag(Elements, "Ls1Ls2", p.Ls1Ls2);
    Flag(Elements, "ShowTransformed", p.ShowTransformed);
    Flag(Elements, "CalcI", p.CalcI);
    Integer(Elements, "Resonance", p.Resonance);
    Text(Clocking, "Ton", p.Ton);
    Text(Clocking, "Toff", p.Toff);
    Text(Show, "Steps", p.Steps);
    Flag(Show, "ExactSteadyState", p.ExactSteadyState);
    Text(Show, "GainFrom", p.GainFrom);
    Text(Show, "GainTo", p.GainTo);
    Integer(Show, "GainPoints", p.GainPoints);
    Flag(Show, "GainLog", p.GainLog);
    Text(Show, "GainLoads", p.GainLoads);
    // Two-way choices map to bools by index: the name at index 1 means true and index 0 means
    // false, and the current bool turns back into an index for the default. For example, a file
    // holding the second FrequencyAxisNames entry, in any case, sets GainRelativeFrequency.
    p.GainNormalised = Choice(Show, "GainAxis", GainAxisNames, p.GainNormalised ? 1 : 0) == 1;
    p.GainRelativeFrequency = Choice(Show, "FrequencyAxis", FrequencyAxisNames, p.GainRelativeFrequency ? 1 : 0) == 1;
    // GainFamily's enum value doubles as the index into GainFamilyNames, in both directions.
    p.GainFamily = static_cast<TGainFamily>(
        Choice(Show, "GainFamily", GainFamilyNames, static_cast<int>(p.GainFamily)));
    p.MapMargin = Choice(Show, "MapQuantity", MapQuantityNames, p.MapMargin ? 1 : 0) == 1;
    Text(Show, "Target", p.Target);
    Text(Range, "Target", p.RangeTarget);
    Text(Range, "VinFrom", p.RangeVinFrom);
    Text(Range, "VinTo", p.RangeVinTo);
    Integer(Range, "VinPoints", p.RangeVinPoints);
    Text(Range, "LoadFrom", p.RangeLoadFrom);
    Text(Range, "LoadTo", p.RangeLoadTo);
    Integer(Range, "LoadPoints", p.RangeLoadPoints);
    Text(Range, "FMin", p.RangeFMin);
    Text(Range, "FMax", p.RangeFMax);
    Text(Range, "Quantity", p.RangeQuantity);
    Text(Export, "Path", p.ExportPath);
    Text(Export, "Name", p.ExportName);
    Integer(Export, "Resolution", p.Resolution);
    Flag(Export, "AutoDel", p.AutoDel);
    // Losses[i] belongs to LossFields[i]; the keys come from the same table that Keys uses.
    for (std::size_t i = 0; i < LossFields.size(); ++i)
        Text(LossSection, LossFields[i].Key, p.Losses[i]);
    return p;
}

void TParameterSet::Write(TIniFile& Ini) const
{
    const auto Text = [&Ini](const QString& Section, const char* Key, const QString& Value) {
        Ini.WriteString(Section, QLatin1String(Key), Value);
    };
    const auto Flag = [&Ini](const QString& Section, const char* Key, bool Value) {
        Ini.WriteBool(Section, QLatin1String(Key), Value);
    };
    const auto Integer = [&Ini](const QString& Section, const char* Key, int Value) {
        Ini.WriteInteger(Section, QLatin1String(Key), Value);
    };

    Text(Elements, "Vin", Vin);
    Text(Elements, "Cq1", Cq1);
    Text(Elements, "Cq2", Cq2);
    Text(Elements, "Cres", Cres);
    Text(Elements, "Ls1", Ls1);
    Text(Elements, "u", u);
    Text(Elements, "Lh", Lh);
    Text(Elements, "Ls2", Ls2);
    Text(Elements, "R2", R2);
    Text(Elements, "Iout", Iout);
    Text(Elements, "Vout", Vout);
    Text(Elements, "Vf", Vf);
    Flag(Elements, "Cq1Cq2", Cq1Cq2);
    Flag(Elements, "CresAuto", CresAuto);
    Flag(Elements, "Ls1Ls2", Ls1Ls2);
    Flag(Elements, "ShowTransformed", ShowTransformed);
    Flag(Elements, "CalcI", CalcI);
    Integer(Elements, "Resonance", Resonance);
    Text(Clocking, "Ton", Ton);
    Text(Clocking, "Toff", Toff);
    Text(Show, "Steps", Steps);
    Flag(Show, "ExactSteadyState", ExactSteadyState);
    Text(Show, "GainFrom", GainFrom);
    Text(Show, "GainTo", GainTo);
    Integer(Show, "GainPoints", GainPoints);
    Flag(Show, "GainLog", GainLog);
    Text(Show, "GainLoads", GainLoads);
    // The same index mapping as Read, written as text, so a file saved here reads back to the same
    // bools and family.
    Text(Show, "GainAxis", QLatin1String(GainAxisNames[GainNormalised ? 1 : 0]));
    Text(Show, "FrequencyAxis", QLatin1String(FrequencyAxisNames[GainRelativeFrequency ? 1 : 0]));
    Text(Show, "GainFamily", QLatin1String(GainFamilyNames[static_cast<std::size_t>(GainFamily)]));
    Text(Show, "MapQuantity", QLatin1String(MapQuantityNames[MapMargin ? 1 : 0]));
    Text(Show, "Target", Target);
    Text(Range, "Target", RangeTarget);
    Text(Range, "VinFrom", RangeVinFrom);
    Text(Range, "VinTo", RangeVinTo);
    Integer(Range, "VinPoints", RangeVinPoints);
    Text(Range, "LoadFrom", RangeLoadFrom);
    Text(Range, "LoadTo", RangeLoadTo);
    Integer(Range, "LoadPoints", RangeLoadPoints);
    Text(Range, "FMin", RangeFMin);
    Text(Range, "FMax", RangeFMax);
    Text(Range, "Quantity", RangeQuantity);
    Text(Export, "Path", ExportPath);
    Text(Export, "Name", ExportName);
    Integer(Export, "Resolution", Resolution);
    Flag(Export, "AutoDel", AutoDel);
    // A file without loss inputs stays without the section.
    for (std::size_t i = 0; i < LossFields.size(); ++i) {
        const QString Key = QLatin1String(LossFields[i].Key);
        // Detects whether the key exists, whatever its value. A missing key returns each sentinel
        // unchanged, which makes both tests false, while a stored value can equal at most one of
        // "x" and "y". For example, a stored "x" fails the first test but passes the second.
        const bool InFile = Ini.ReadString(LossSection, Key, QStringLiteral("x")) != QStringLiteral("x") ||
                            Ini.ReadString(LossSection, Key, QStringLiteral("y")) != QStringLiteral("y");
        // An existing key is overwritten even with an empty value, so clearing an input replaces
        // the old figure instead of leaving it in the file.
        if (!this->Losses[i].isEmpty() || InFile)
            Ini.WriteString(LossSection, Key, this->Losses[i]);
    }
}

TParameterSet TParameterSet::Load(const QString& Path)
{
    // Any error thrown by Read, such as an overlong value or an unknown choice name, passes to the
    // caller.
    return Read(TIniFile(Path));
}

void TParameterSet::Save(const QString& Path, const QString& Origin) const
{
    // Reading the target refuses one that is no parameter file.
    TIniFile Ini(Path);
    // With a distinct, existing Origin, the ini is built from Origin's contents and retargeted to
    // Path, so Write lays the set over Origin's file rather than Path's. Path is still opened
    // first, so its refusal applies either way. An empty or missing Origin, or one naming the same
    // file, leaves Path as opened.
    if (!Origin.isEmpty() && QFileInfo(Origin).absoluteFilePath() != QFileInfo(Path).absoluteFilePath() &&
        QFileInfo::exists(Origin)) {
        Ini = TIniFile(Origin);
        Ini.SetFileName(Path);
    }
    Write(Ini);
    // Called once, after every field has been written into the ini.
    Ini.UpdateFile();
}

}  // namespace srccalc
