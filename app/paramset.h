// A parameter set as it is stored in a parameter file: the texts of the
// input fields as the user sees them, the coupling and display switches, the
// resonance setting, the sweep steps and the export settings.
#pragma once

#include "designoptions.h"
#include "lossfields.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace srccalc {

class TIniFile;

// One key of a parameter file and the kind of value it holds; a choice
// holds one of Choices.
struct TParameterKey {
    enum class TKind { Text, Flag, Integer, Choice };
    QString Section;
    QString Key;
    TKind Kind;
    QStringList Choices = {};
};

struct TParameterSet {
    // Section "Elements". Ls2, R2, Iout and Vout are primary-referred.
    QString Vin = QStringLiteral("380");
    QString Cq1 = QStringLiteral("40p");
    QString Cq2 = QStringLiteral("40p");
    QString Cres = QStringLiteral("100n");
    QString Ls1 = QStringLiteral("5u");
    QString u = QStringLiteral("10");
    QString Lh = QStringLiteral("700u");
    QString Ls2 = QStringLiteral("5u");
    QString R2 = QStringLiteral("100m");
    // A missing key gives the window's start value, which is a number the
    // input parser reads (a unit letter would not be).
    QString Iout = QStringLiteral("1");
    QString Vout = QStringLiteral("180");
    // Forward drop of one rectifier diode, secondary side; a file written
    // before the key existed reads as today's ideal rectifier.
    QString Vf = QStringLiteral("0");
    bool Cq1Cq2 = true;
    bool CresAuto = false;
    bool Ls1Ls2 = true;
    bool ShowTransformed = true;
    bool CalcI = true;  // the output current is given
    int Resonance = 50;

    // Section "Clocking".
    QString Ton = QStringLiteral("3u");
    QString Toff = QStringLiteral("50n");

    // Section "Show".
    QString Steps = QStringLiteral("20");
    bool ExactSteadyState = false;  // steady views use the exact periodic solve directly
    // The gain curves and the ZVS map: frequency range in Hz as typed (empty:
    // half and twice the series resonance), frequencies per curve, their
    // spacing, and the loads I'out in A separated by ';' (empty: defaults).
    // A file written before these keys existed reads as these defaults.
    QString GainFrom;
    QString GainTo;
    int GainPoints = 100;
    bool GainLog = true;
    QString GainLoads;
    // How the design views show them, by the names the batch's options take:
    // GainAxis vout|normalised, FrequencyAxis hz|ratio, GainFamily
    // current|resistance|vin (what GainLoads holds), MapQuantity
    // v-turn-on|margin. Target: Find Ton's wanted V'out as typed, which the
    // gain view draws as its target line. A file written before these keys
    // existed reads as these defaults.
    bool GainNormalised = false;
    bool GainRelativeFrequency = false;
    TGainFamily GainFamily = TGainFamily::Current;
    bool MapMargin = false;
    QString Target = QStringLiteral("18");

    // Section "Export".
    QString ExportPath;
    QString ExportName = QStringLiteral("analysis");
    int Resolution = 4000;
    bool AutoDel = false;

    // Section "Losses": the loss inputs as typed, empty for a term left out.
    TLossTexts Losses;

    bool operator==(const TParameterSet&) const = default;

    // Every key that Read reads, in the file's order: what a script may set.
    static const std::vector<TParameterKey>& Keys();

    // The longest value a key may hold: what a field of the window holds
    // whole.
    static constexpr int MaxValueLength = 32767;

    // Every key of the file; a missing key keeps the default above. Throws
    // std::runtime_error("path: [Section] Key: reason") for a value longer
    // than MaxValueLength, which the window's field would cut, and for a
    // choice that names none of its values.
    static TParameterSet Read(const TIniFile& Ini);
    // Every key in the file's order ("Cres" once), updating keys that exist.
    void Write(TIniFile& Ini) const;

    // A missing file reads as all defaults. Throws std::runtime_error
    // ("path: reason") when the file exists but cannot be read.
    static TParameterSet Load(const QString& Path);
    // Keeps what else the file holds; the old file stays intact unless the
    // new one was written completely. With Origin, the file the set came
    // from ("save as"), Path gets Origin's other sections, keys, comments
    // and bytes instead. Path, when it exists, must be a parameter file.
    // Throws std::runtime_error("path: reason").
    void Save(const QString& Path, const QString& Origin = QString()) const;
};

}  // namespace srccalc
