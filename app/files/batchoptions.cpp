/*
 * Turns the batch mode's argument list into a TBatchOptions, or throws TUsageError with a message
 * naming the option at fault. Parse walks the arguments once and hands each option's value to a
 * small parser: counts, engineering-notation quantities, lists, spans, choices, --set keys or
 * sizes. Each parser refuses bad input through Refuse. After the loop Parse checks the rules that
 * join options: output files are distinct, the loads × points bound, fmin below fmax, and options
 * that only one view accepts. Usage fills its text from the same limit constants that the parsers
 * check, and ParseView accepts exactly the names ViewName gives.
 */
#include "batchoptions.h"

#include "engnotation.h"
#include "numbertext.h"
#include "paramset.h"

#include "countlimits.h"

#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace srccalc {

namespace {

// The one spelling of the switch, shared by Requested, the option dispatch and the missing-file
// check, so they cannot disagree.
const QString BatchSwitch = QStringLiteral("--batch");

// Every refusal in this file ends here; being [[noreturn]] lets the parsers fall off their end
// after a Refuse without a return value.
[[noreturn]] void Refuse(const QString& Why)
{
    throw TUsageError(Why.toStdString());
}

// A decimal integer in First .. Last.
int ParseCount(const QString& Option, const QString& Text, int First, int Last)
{
    bool Ok = false;
    // Base 10 only, so "0x10" or "1e3" set Ok to false, as does a number beyond int; e.g.
    // ParseCount("--steps", "0", 1, N) refuses because 0 < First.
    const int Value = Text.toInt(&Ok, 10);
    if (!Ok || Value < First || Value > Last)
        Refuse(QStringLiteral("%1 needs a whole number from %2 to %3, not \"%4\"")
                   .arg(Option)
                   .arg(First)
                   .arg(Last)
                   .arg(Text));
    return Value;
}

TBatchView ParseView(const QString& Text)
{
    // The accepted names are exactly ViewName's, so a new TBatchView must be added both to this
    // list and to the message below.
    for (const TBatchView View : {TBatchView::Startup, TBatchView::Steady, TBatchView::Losses,
                                  TBatchView::Gain, TBatchView::Zvs, TBatchView::Range})
        if (Text == TBatchOptions::ViewName(View))
            return View;
    Refuse(QStringLiteral("--view needs startup, steady, losses, gain, zvs or range, not \"%1\"").arg(Text));
}

// A number in engineering notation as the input fields read it, but with
// "." as the decimal point whatever the user's separator: a script's
// command line must not change its meaning with the locale. Finite and
// above Floor (or at least Floor when FloorAllowed).
Extended ParseQuantity(const QString& Option, const QString& Text, Extended Floor, bool FloorAllowed)
{
    // A comma would read as the decimal point in a parameter file's value;
    // here it is refused, so that a command line has one spelling.
    if (Text.contains(QLatin1Char(',')))
        Refuse(QStringLiteral("%1 needs \".\" as the decimal point, not \"%2\"").arg(Option, Text));
    // A comma has already been refused above, so the reader never sees one and cannot take it as
    // the decimal point.
    const Extended Value = ParseValue(Text);
    // Beyond the double range no figure of the run could carry it.
    if (!std::isfinite(Value) || Value < Floor || (!FloorAllowed && Value == Floor) ||
        Value > std::numeric_limits<double>::max())
        Refuse(QStringLiteral("%1 needs a number %2 %3 and at most %4, not \"%5\"")
                   .arg(Option, FloorAllowed ? QStringLiteral("of at least") : QStringLiteral("above"))
                   .arg(static_cast<double>(Floor))
                   .arg(std::numeric_limits<double>::max())
                   .arg(Text));
    // Here Value is finite and within (Floor, double max], or [Floor, double max] when
    // FloorAllowed; e.g. "0" for --fmin (Floor 0, not allowed) is refused.
    return Value;
}

// A list of numbers separated by ",", each above 0.
std::vector<Extended> ParseList(const QString& Option, const QString& Text)
{
    std::vector<Extended> Values;
    const QStringList Items = Text.split(QLatin1Char(','));
    // The count is checked before any item is read, so an over-long list is refused for its length
    // even if its items are bad; the same MaxDesignLoads bounds --resistances and --vins, whose
    // message says "values".
    if (static_cast<std::size_t>(Items.size()) > MaxDesignLoads)
        Refuse(QStringLiteral("%1 takes at most %2 %3, not %4")
                   .arg(Option)
                   .arg(MaxDesignLoads)
                   .arg(Option == QStringLiteral("--loads") ? QStringLiteral("loads") : QStringLiteral("values"))
                   .arg(Items.size()));
    for (const QString& Item : Items)
        Values.push_back(ParseQuantity(Option, Item.trimmed(), 0, false));
    return Values;
}

// One of Names; Option's message lists them.
template <std::size_t N>
int ParseChoice(const QString& Option, const QString& Text, const std::array<const char*, N>& Choices)
{
    QStringList Names;
    for (const char* Name : Choices)
        Names.append(QLatin1String(Name));
    // The match is exact and case-sensitive; the returned index is the position in Choices, which
    // callers compare with 1 or cast to an enum, so the order of a names array carries its
    // meaning.
    const qsizetype Index = Names.indexOf(Text);
    if (Index < 0)
        Refuse(QStringLiteral("%1 needs %2, not \"%3\"").arg(Option, Names.join(QStringLiteral(" or ")), Text));
    return static_cast<int>(Index);
}

// MIN,MAX[,N]: MIN <= MAX, both above 0; N from 1 (MIN = MAX then) to 200.
TBatchOptions::TSpan ParseSpan(const QString& Option, const QString& Text)
{
    const QStringList Items = Text.split(QLatin1Char(','));
    // Two or three items only: "1,2,3,4" and a bare "5" are both refused.
    if (Items.size() != 2 && Items.size() != 3)
        Refuse(QStringLiteral("%1 needs MIN,MAX or MIN,MAX,N, not \"%2\"").arg(Option, Text));
    TBatchOptions::TSpan Span;
    Span.From = ParseQuantity(Option, Items[0].trimmed(), 0, false);
    Span.To = ParseQuantity(Option, Items[1].trimmed(), 0, false);
    if (Span.From > Span.To)
        Refuse(QStringLiteral("%1: MIN must not be above MAX in \"%2\"").arg(Option, Text));
    // Without a third item Count stays empty and the span's count is left to whoever runs the
    // range.
    if (Items.size() == 3)
        Span.Count = ParseCount(Option, Items[2].trimmed(), 1, 200);
    // A single point needs MIN = MAX: "100,200,1" is refused, while "100,100" and "100,100,3"
    // pass, since only From < To with one value is checked.
    if (Span.From < Span.To && Span.Count == 1)
        Refuse(QStringLiteral("%1: one value needs MIN = MAX in \"%2\"").arg(Option, Text));
    return Span;
}

// KEY=VALUE with KEY either "Section/Key" or a key that only one section
// has; names match without regard to case, as in the file. The value must
// be what the key's kind reads back: 0 or 1 for a switch, a decimal integer
// for a whole number, one of its names for a choice; a field's text is taken
// as it stands.
TBatchSetting ParseSetting(const QString& Text)
{
    const qsizetype Equals = Text.indexOf(QLatin1Char('='));
    // indexOf gives -1 for no "=" and 0 for "=5", so both a missing sign and an empty key are
    // refused.
    if (Equals <= 0)
        Refuse(QStringLiteral("--set needs KEY=VALUE, not \"%1\"").arg(Text));
    const QString Name = Text.left(Equals).trimmed();
    // The value is not trimmed: spaces around it are part of the text that is stored.
    const QString Value = Text.mid(Equals + 1);
    // Only the first "/" splits, so "A/B/C" looks for key "B/C" in section A.
    const qsizetype Slash = Name.indexOf(QLatin1Char('/'));
    const QString Section = Slash < 0 ? QString() : Name.left(Slash);
    const QString Key = Slash < 0 ? Name : Name.mid(Slash + 1);

    // All keys of the parameter table are scanned; without a section, a key found in two sections
    // gives two matches and is refused as ambiguous below.
    std::vector<const TParameterKey*> Matches;
    for (const TParameterKey& Candidate : TParameterSet::Keys())
        if (Candidate.Key.compare(Key, Qt::CaseInsensitive) == 0 &&
            (Section.isEmpty() || Candidate.Section.compare(Section, Qt::CaseInsensitive) == 0))
            Matches.push_back(&Candidate);
    if (Matches.empty())
        Refuse(QStringLiteral("--set: unknown key \"%1\"").arg(Name));
    if (Matches.size() > 1)
        Refuse(QStringLiteral("--set: key \"%1\" is in more than one section; write Section/%1")
                   .arg(Name));
    // From here on the table's own spelling of Section and Key is used, so "elements/vin" is
    // stored as the table writes it.
    const TParameterKey& Match = *Matches.front();
    // A line break would write lines of its own into a saved file.
    if (Value.contains(QLatin1Char('\n')) || Value.contains(QLatin1Char('\r')))
        Refuse(QStringLiteral("--set %1/%2: the value must not contain a line break").arg(Match.Section, Match.Key));
    // The length is checked after the line-break test, so a value that breaks both rules is
    // reported for the line break.
    if (Value.size() > TParameterSet::MaxValueLength)
        Refuse(QStringLiteral("--set %1/%2: the value of %3 characters is longer than %4")
                   .arg(Match.Section, Match.Key)
                   .arg(Value.size())
                   .arg(TParameterSet::MaxValueLength));

    using TKind = TParameterKey::TKind;
    // A switch takes exactly "0" or "1"; " 1" or "true" are refused.
    if (Match.Kind == TKind::Flag && Value != QStringLiteral("0") && Value != QStringLiteral("1"))
        Refuse(QStringLiteral("--set %1/%2 needs 0 or 1, not \"%3\"").arg(Match.Section, Match.Key, Value));
    // A choice matches without regard to case, but the value is stored as typed, not in the
    // table's spelling.
    if (Match.Kind == TKind::Choice && !Match.Choices.contains(Value, Qt::CaseInsensitive))
        Refuse(QStringLiteral("--set %1/%2 needs %3, not \"%4\"")
                   .arg(Match.Section, Match.Key, Match.Choices.join(QStringLiteral(" or ")), Value));
    if (Match.Kind == TKind::Integer) {
        bool Ok = false;
        // The number is parsed only to test it; the text, not the int, is what the setting keeps.
        Value.toInt(&Ok, 10);
        if (!Ok)
            Refuse(QStringLiteral("--set %1/%2 needs a whole number, not \"%3\"")
                       .arg(Match.Section, Match.Key, Value));
    }
    // Other kinds, such as a field's text, pass with no check beyond length and line breaks.
    return {Match.Section, Match.Key, Value};
}

// The same file, whether it exists yet or not.
QString FileIdentity(const QString& Path)
{
    const QFileInfo Info(Path);
    // canonicalFilePath resolves links only for an existing file and is empty otherwise; a path
    // that does not exist yet is then compared by its cleaned absolute spelling.
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? QDir::cleanPath(Info.absoluteFilePath()) : Canonical;
}

// Every output goes to a file of its own, and none but --save replaces the
// run's parameter file.
void CheckOutputPaths(const TBatchOptions& Options)
{
    // The order sets which pair of options a clash message names: the earlier entry is reported
    // first.
    const std::pair<const char*, const QString*> Outputs[] = {
        {"--export", &Options.ExportPath}, {"--table", &Options.TablePath}, {"--png", &Options.PngPath},
        {"--log", &Options.LogPath},       {"--save", &Options.SavePath},
    };
    // Options.File is set here, since Parse refuses a missing --batch before calling this.
    const QString Input = FileIdentity(Options.File);
    for (std::size_t i = 0; i < std::size(Outputs); ++i) {
        const QString& Path = *Outputs[i].second;
        if (Path.isEmpty())
            continue;
        const QString Identity = FileIdentity(Path);
        // Only --save may name the run's parameter file; any other output pointing there is
        // refused.
        if (Identity == Input && QLatin1String(Outputs[i].first) != QLatin1String("--save"))
            Refuse(QStringLiteral("%1 %2: that is the parameter file of the run; not overwritten")
                       .arg(QLatin1String(Outputs[i].first), Path));
        // Each output is compared with every earlier one, so each clashing pair is found once.
        for (std::size_t j = 0; j < i; ++j)
            if (!Outputs[j].second->isEmpty() && FileIdentity(*Outputs[j].second) == Identity)
                Refuse(QStringLiteral("%1: given to both %2 and %3; each output needs a file of its own")
                           .arg(Path, QLatin1String(Outputs[j].first), QLatin1String(Outputs[i].first)));
    }
}

QSize ParseSize(const QString& Text)
{
    // Only a lowercase "x" separates: "1200X700" and "1x2x3" are both refused.
    const QStringList Sides = Text.split(QLatin1Char('x'));
    if (Sides.size() != 2)
        Refuse(QStringLiteral("--size needs WxH, for example 1200x700, not \"%1\"").arg(Text));
    // Each side goes through ParseCount, so "0x700" or a side above MaxPngSide is refused.
    return {ParseCount(QStringLiteral("--size"), Sides[0], 1, TBatchOptions::MaxPngSide),
            ParseCount(QStringLiteral("--size"), Sides[1], 1, TBatchOptions::MaxPngSide)};
}

}  // namespace

QString TBatchOptions::ViewName(TBatchView View)
{
    switch (View) {
    case TBatchView::Startup: return QStringLiteral("startup");
    case TBatchView::Steady: return QStringLiteral("steady");
    case TBatchView::Losses: return QStringLiteral("losses");
    case TBatchView::Gain: return QStringLiteral("gain");
    case TBatchView::Zvs: return QStringLiteral("zvs");
    case TBatchView::Range: return QStringLiteral("range");
    }
    // Reached only by a value outside the enumerators; the empty name then matches no --view text.
    return {};
}

QString TBatchOptions::Usage()
{
    // The placeholders %1 to %7 are filled in order by the .arg calls below, so the limits printed
    // are those the parsers enforce; a new placeholder needs its .arg in the same place.
    return QStringLiteral(
        "usage: srccalc --batch FILE.ini [--view startup|steady|losses|gain|zvs|range] [--steps N]\n"
        "               [--set KEY=VALUE]... [--export PATH] [--export-configured]\n"
        "               [--resolution N] [--log PATH] [--png PATH] [--size WxH]\n"
        "               [--save PATH] [--fmin F] [--fmax F] [--points N] [--logarithmic|--linear]\n"
        "               [--loads I1,I2,...] [--loads-side primary|secondary]\n"
        "               [--family current|resistance|vin] [--resistances R1,...] [--vins V1,...]\n"
        "               [--gain-axis vout|normalised] [--frequency-axis hz|ratio]\n"
        "               [--map-quantity v-turn-on|margin] [--target VOUT]\n"
        "               [--table PATH] [--solve-ton VOUT] [--threads N]\n"
        "               [--vin MIN,MAX[,N]] [--range-loads MIN,MAX[,N]]\n"
        "       srccalc [FILE.ini]\n"
        "       srccalc --help\n"
        "\n"
        "Without --batch the window opens, with FILE.ini (relative to the current folder)\n"
        "when one is named. --batch runs the window's recompute without a display and\n"
        "prints the result as JSON on stdout; messages go to stderr.\n"
        "  --batch FILE.ini   the parameter file to run (it must exist)\n"
        "  --view V           startup: one period from the start-up state; steady: the\n"
        "                     periodic steady state (default); losses: the load sweep;\n"
        "                     gain, zvs, range: see below\n"
        "  --steps N          load points of the losses view, 1 to %1 (default: the\n"
        "                     file's Steps)\n"
        "  --set KEY=VALUE    a key of the parameter file, applied after FILE.ini is read;\n"
        "                     KEY is Section/Key (Elements/Vin) or a key only one section\n"
        "                     has (Vin); repeatable, the last one wins; switches take 0 or\n"
        "                     1; no line breaks, at most %2 characters\n"
        "  --export PATH      the plotted waveforms as a tab-separated table, as the\n"
        "                     Export button writes it\n"
        "  --export-configured  the Export button itself, with the file's [Export] folder,\n"
        "                     name and resolution\n"
        "  --resolution N     steps of the --export table (one row more), 1 to %3\n"
        "                     (default: the file's Resolution)\n"
        "  --log PATH         the engine's log of this run as text\n"
        "  --png PATH         the plot (or the gain curves, the ZVS map) as a PNG picture\n"
        "                     with legend and caption line\n"
        "  --size WxH         size of the --png picture in pixels, each side 1 to %4\n"
        "                     (default 1200x700)\n"
        "  --save PATH        the parameter set after the run, with the --set values, as\n"
        "                     \"save as\" writes it (PATH must be a parameter file or new)\n"
        "  --view gain        exact and first-harmonic output voltage V'out (secondary\n"
        "                     side) against switching frequency, dead time Toff held\n"
        "  --view zvs         the ZVS map over loads x frequencies: the larger turn-on\n"
        "                     voltage of Q1 and Q2 (0 = both switch at zero voltage) and\n"
        "                     the dead-time margin, dead time Toff held\n"
        "  --view range       the operating range: at every Vin x load the Ton and\n"
        "                     frequency at which the exact steady state gives\n"
        "                     V'out = --target, with the switching stresses, ZVS, rms\n"
        "                     and peak values there\n"
        "  --fmin F           lowest switching frequency, Hz (default: half the series\n"
        "                     resonance of Ls1 + Ls2 with Cres)\n"
        "  --fmax F           highest switching frequency, Hz (default: twice that)\n"
        "  --points N         frequencies per curve, 2 to %5 (default 100)\n"
        "  --logarithmic      log-spaced frequencies (the default)\n"
        "  --linear           equally spaced frequencies\n"
        "  --loads I,...      primary-referred output currents I'out, A, at most %6\n"
        "                     (default: 10 %, 32.5 %, 55 %, 77.5 % and 100 % of the\n"
        "                     file's Iout; for the map ten, 10 % to 100 % in steps of 10 %);\n"
        "                     loads x points at most %7\n"
        "  --loads-side S     primary (default) or secondary: --loads and the JSON's loads\n"
        "                     as I'out (primary-referred) or Iout = u*I'out (secondary)\n"
        "  --family F         gain curves at constant load current (current, default), at\n"
        "                     constant load resistance (resistance) or at several Vin (vin)\n"
        "  --resistances R,...  load resistors on the secondary side, Ohm (default: the\n"
        "                     file's load at the default loads' shares)\n"
        "  --vins V,...       bus voltages of --family vin, V (default: 90 %, 100 %, 110 %\n"
        "                     of the file's Vin), all at the first load\n"
        "  --gain-axis A      vout (default) or normalised (M = 2*u*Vout/Vin): the picture's\n"
        "                     vertical axis; the JSON adds \"normalised\" arrays\n"
        "  --frequency-axis A  hz (default) or ratio (f/fr): the picture's horizontal axis\n"
        "  --map-quantity Q   v-turn-on (default) or margin: what the map's picture colours\n"
        "  --target VOUT      a wanted V'out (secondary side) marked on the gain view;\n"
        "                     the regulated V'out of --view range\n"
        "  --vin MIN,MAX[,N]  input voltages of --view range (default: Vin +-10 %, 5)\n"
        "  --range-loads MIN,MAX[,N]  primary-referred I'out of --view range, A\n"
        "                     (default: 10 % to 100 % of the file's Iout, 10); its\n"
        "                     frequency limits are --fmin, --fmax (default fr/3, 3 fr)\n"
        "  --table PATH       the gain curves, the ZVS map or the range as CSV\n"
        "  --solve-ton VOUT   the Ton at which the exact steady state gives V'out = VOUT\n"
        "                     (secondary side, behind the rectifier) at this load and Toff\n"
        "  --threads N        workers for the points of a curve or map, 1 to 1024\n"
        "                     (default: all cores); the results are the same for any N\n"
        "  --help, -h         this text\n"
        "Each output needs a path of its own, and none but --save may be FILE.ini.\n"
        "Numbers of options take prefix letters (100k, 4.7u) and \".\" as the decimal point;\n"
        "--set values are the file's texts (\".\" or \",\" as the decimal point).\n"
        "Exit codes: 0 results printed, 1 an input out of its range, a run or an output\n"
        "file failed, 2 bad command line or unreadable FILE.ini.")
        .arg(MaxSweepSteps)
        .arg(TParameterSet::MaxValueLength)
        .arg(MaxResolution)
        .arg(MaxPngSide)
        .arg(MaxGainPoints)
        .arg(MaxDesignLoads)
        .arg(MaxDesignPoints);
}

bool TBatchOptions::Requested(const QStringList& Arguments)
{
    // Help alone is enough: "srccalc -h" asks for the batch side even without --batch.
    return Arguments.contains(BatchSwitch) || HelpRequested(Arguments);
}

bool TBatchOptions::HelpRequested(const QStringList& Arguments)
{
    // The whole list is searched, so "-h" counts wherever it stands, also where it would be
    // another option's value.
    return Arguments.contains(QStringLiteral("--help")) || Arguments.contains(QStringLiteral("-h"));
}

// "--help" and "-h" reach the unknown-option branch here, so HelpRequested has to be tested before
// Parse.
TBatchOptions TBatchOptions::Parse(const QStringList& Arguments, const QDir& WorkDir)
{
    TBatchOptions Options;
    QSet<QString> Seen;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        const QString& Option = Arguments[i];
        // Only option positions reach this test, because the Value lambda steps i past each value;
        // only --set may repeat, in order, the last one winning when applied.
        if (Seen.contains(Option) && Option != QStringLiteral("--set"))
            Refuse(QStringLiteral("%1 is given twice").arg(Option));
        Seen.insert(Option);

        if (Option == QStringLiteral("--export-configured")) {
            Options.ExportConfigured = true;
            continue;
        }
        if (Option == QStringLiteral("--logarithmic") || Option == QStringLiteral("--linear")) {
            // --logarithmic and --linear are each in Seen once the second of them arrives, so
            // giving both is refused in either order; repeating one is caught by the test above.
            if (Seen.contains(QStringLiteral("--logarithmic")) && Seen.contains(QStringLiteral("--linear")))
                Refuse(QStringLiteral("--logarithmic and --linear exclude each other"));
            Options.GainLog = Option == QStringLiteral("--logarithmic");
            continue;
        }

        // The next argument is taken as the value whatever it looks like: "--view --steps" reads
        // "--steps" as the view name and ParseView refuses it.
        const auto Value = [&]() -> QString {
            if (i + 1 >= Arguments.size())
                Refuse(QStringLiteral("%1 needs a value").arg(Option));
            return Arguments[++i];
        };
        const auto Path = [&]() {
            const QString Name = Value();
            if (Name.isEmpty())
                Refuse(QStringLiteral("%1 needs a file name").arg(Option));
            // A relative name is resolved against WorkDir, not the process's folder; an absolute
            // one is kept, and both are cleaned of "." and "..".
            return QDir::cleanPath(WorkDir.absoluteFilePath(Name));
        };

        if (Option == BatchSwitch)
            Options.File = Path();
        else if (Option == QStringLiteral("--view"))
            Options.View = ParseView(Value());
        else if (Option == QStringLiteral("--steps"))
            Options.Steps = ParseCount(Option, Value(), 1, MaxSweepSteps);
        else if (Option == QStringLiteral("--export"))
            Options.ExportPath = Path();
        else if (Option == QStringLiteral("--resolution"))
            Options.Resolution = ParseCount(Option, Value(), 1, MaxResolution);
        else if (Option == QStringLiteral("--log"))
            Options.LogPath = Path();
        else if (Option == QStringLiteral("--png"))
            Options.PngPath = Path();
        else if (Option == QStringLiteral("--size"))
            Options.PngSize = ParseSize(Value());
        else if (Option == QStringLiteral("--save"))
            Options.SavePath = Path();
        else if (Option == QStringLiteral("--set"))
            Options.Settings.push_back(ParseSetting(Value()));
        else if (Option == QStringLiteral("--fmin"))
            Options.FMin = ParseQuantity(Option, Value(), 0, false);
        else if (Option == QStringLiteral("--fmax"))
            Options.FMax = ParseQuantity(Option, Value(), 0, false);
        else if (Option == QStringLiteral("--points"))
            Options.GainPoints = ParseCount(Option, Value(), 2, MaxGainPoints);
        else if (Option == QStringLiteral("--loads"))
            Options.Loads = ParseList(Option, Value());
        else if (Option == QStringLiteral("--loads-side"))
            Options.LoadsSecondary =
                ParseChoice(Option, Value(), LoadsSideNames) == 1;
        else if (Option == QStringLiteral("--family"))
            Options.Family = static_cast<TGainFamily>(ParseChoice(Option, Value(), GainFamilyNames));
        else if (Option == QStringLiteral("--resistances"))
            Options.Resistances = ParseList(Option, Value());
        else if (Option == QStringLiteral("--vins"))
            Options.Vins = ParseList(Option, Value());
        else if (Option == QStringLiteral("--gain-axis"))
            Options.Normalised =
                ParseChoice(Option, Value(), GainAxisNames) == 1;
        else if (Option == QStringLiteral("--frequency-axis"))
            Options.RelativeFrequency =
                ParseChoice(Option, Value(), FrequencyAxisNames) == 1;
        else if (Option == QStringLiteral("--map-quantity"))
            Options.MapMargin =
                ParseChoice(Option, Value(), MapQuantityNames) == 1;
        else if (Option == QStringLiteral("--target"))
            Options.Target = ParseQuantity(Option, Value(), 0, false);
        else if (Option == QStringLiteral("--table"))
            Options.TablePath = Path();
        else if (Option == QStringLiteral("--threads"))
            Options.Threads = ParseCount(Option, Value(), 1, 1024);
        else if (Option == QStringLiteral("--vin"))
            Options.RangeVin = ParseSpan(Option, Value());
        else if (Option == QStringLiteral("--range-loads"))
            Options.RangeLoads = ParseSpan(Option, Value());
        else if (Option == QStringLiteral("--solve-ton"))
            Options.SolveTonTarget = ParseQuantity(Option, Value(), 0, false);
        else
            Refuse(QStringLiteral("unknown option \"%1\"").arg(Option));
    }
    // Checked after the loop, since --batch may stand anywhere in the list.
    if (!Seen.contains(BatchSwitch))
        Refuse(QStringLiteral("--batch FILE.ini is missing"));
    CheckOutputPaths(Options);
    // With no --loads the default count is used: ten for the ZVS map, five otherwise. E.g.
    // "--loads 1,2,3 --points 400" asks for 3 × 400 = 1200 points.
    const std::size_t Loads = Options.Loads.empty() ? (Options.View == TBatchView::Zvs ? 10 : 5) : Options.Loads.size();
    if (Loads * static_cast<std::size_t>(Options.GainPoints) > MaxDesignPoints)
        Refuse(QStringLiteral("--points %1 with %2 loads asks for more than %3 points")
                   .arg(Options.GainPoints)
                   .arg(Loads)
                   .arg(MaxDesignPoints));
    // Only when both are given; a default limit is compared with a given one elsewhere, if at all.
    if (Options.FMin && Options.FMax && *Options.FMin >= *Options.FMax)
        Refuse(QStringLiteral("--fmin must be below --fmax"));
    if (!Options.TablePath.isEmpty() && Options.View != TBatchView::Gain &&
        Options.View != TBatchView::Zvs && Options.View != TBatchView::Range)
        Refuse(QStringLiteral("--table writes the gain curves, the ZVS map or the operating range and needs "
                              "--view gain, zvs or range"));
    // --vin and --range-loads are accepted only with --view range.
    if ((Options.RangeVin || Options.RangeLoads) && Options.View != TBatchView::Range)
        Refuse(QStringLiteral("--vin and --range-loads belong to --view range"));
    // The range view solves for V'out = --target, so it cannot run without one.
    if (Options.View == TBatchView::Range && !Options.Target)
        Refuse(QStringLiteral("--view range needs --target VOUT"));
    // The range view's loads come only from --range-loads; --loads is refused so that two load
    // lists never compete.
    if (Options.View == TBatchView::Range && !Options.Loads.empty())
        Refuse(QStringLiteral("--view range takes its loads from --range-loads MIN,MAX[,N], not --loads"));
    return Options;
}

}  // namespace srccalc
