/*
 * Parses the batch mode's command line into a TBatchOptions, checking each value as it is read and
 * throwing TUsageError with a message that names the option and the text it rejected. Parse walks
 * the arguments once and hands each option's value to a small parser in the anonymous namespace,
 * and every one of those parsers fails through Refuse. Rules that tie options together (a --batch
 * file, --fmin below --fmax, options that belong to one view) are checked only after the whole
 * list is read, so where they appear on the line does not matter. ViewName supplies the texts that
 * ParseView matches.
 */
#include "batchoptions.h"

#include "inputparse.h"
#include "numbertext.h"
#include "paramset.h"

#include <QSet>

#include <cmath>

namespace srccalc {

namespace {

// Both Requested and Parse look for this option, and Parse refuses a command line without it.
const QString BatchSwitch = QStringLiteral("--batch");

// Every rejection goes through here, so callers see one exception type; noreturn lets the parsers
// skip a return after a call.
[[noreturn]] void Refuse(const QString& Why)
{
    throw TUsageError(Why.toStdString());
}

// A decimal integer in First .. Last.
int ParseCount(const QString& Option, const QString& Text, int First, int Last)
{
    bool Ok = false;
    // Text beyond the int range also leaves Ok false. Example: ParseCount("--threads", "0", 1,
    // 1024) is refused and "1024" passes.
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
    // Each view is tried against its ViewName text, so a new view must be added both here and in
    // ViewName. Matching is case-sensitive, so "Gain" is refused.
    for (const TBatchView View : {TBatchView::Startup, TBatchView::Steady, TBatchView::Losses,
                                  TBatchView::Gain, TBatchView::Zvs, TBatchView::Range})
        if (Text == TBatchOptions::ViewName(View))
            return View;
    // Refuse never returns, so no return follows the loop.
    Refuse(QStringLiteral("--view needs startup, steady, losses, gain, zvs or range, not \"%1\"").arg(Text));
}

// A number in engineering notation as the input fields read it, but with
// "." as the decimal point whatever the user's separator: a script's
// command line must not change its meaning with the locale. Finite and
// above Floor (or at least Floor when FloorAllowed).
Extended ParseQuantity(const QString& Option, const QString& Text, Extended Floor, bool FloorAllowed)
{
    QString Local = Text;
    if (DecimalSeparator() != QLatin1Char('.')) {
        // Text in the user's own separator would read as another number.
        if (Text.contains(DecimalSeparator()))
            Refuse(QStringLiteral("%1 needs \".\" as the decimal point, not \"%2\"").arg(Option, Text));
        // Example: with a comma separator, "4.7u" becomes "4,7u" before ParseValue reads it.
        Local.replace(QLatin1Char('.'), DecimalSeparator());
    }
    // Not an input of a recompute: the fields' error flag stays as it was.
    const bool SavedInputError = InputError;
    const Extended Value = ParseValue(Local, nullptr);
    InputError = SavedInputError;
    // NaN and infinity fail isfinite. Every caller in this file passes Floor 0 without
    // FloorAllowed, so "0" is refused and "1m" passes.
    if (!std::isfinite(Value) || Value < Floor || (!FloorAllowed && Value == Floor))
        Refuse(QStringLiteral("%1 needs a number %2 %3, not \"%4\"")
                   .arg(Option, FloorAllowed ? QStringLiteral("of at least") : QStringLiteral("above"))
                   .arg(static_cast<double>(Floor))
                   .arg(Text));
    return Value;
}

std::vector<Extended> ParseLoads(const QString& Text)
{
    std::vector<Extended> Loads;
    // Items are trimmed and kept in the order given, duplicates included. Example: "1, 2.5" gives
    // {1, 2.5}.
    for (const QString& Item : Text.split(QLatin1Char(',')))
        Loads.push_back(ParseQuantity(QStringLiteral("--loads"), Item.trimmed(), 0, false));
    return Loads;
}

// MIN,MAX[,N]: MIN <= MAX, both above 0; N from 1 (MIN = MAX then) to 200.
TBatchOptions::TSpan ParseSpan(const QString& Option, const QString& Text)
{
    // Example: "36,72" gives From 36 and To 72 and leaves Count unset for the caller's default.
    // "36,72,5" adds Count 5. "36,72,1" is refused, while "48,48,1" and "48,48" pass.
    const QStringList Items = Text.split(QLatin1Char(','));
    if (Items.size() != 2 && Items.size() != 3)
        Refuse(QStringLiteral("%1 needs MIN,MAX or MIN,MAX,N, not \"%2\"").arg(Option, Text));
    TBatchOptions::TSpan Span;
    Span.From = ParseQuantity(Option, Items[0].trimmed(), 0, false);
    Span.To = ParseQuantity(Option, Items[1].trimmed(), 0, false);
    if (Span.From > Span.To)
        Refuse(QStringLiteral("%1: MIN must not be above MAX in \"%2\"").arg(Option, Text));
    if (Items.size() == 3)
        Span.Count = ParseCount(Option, Items[2].trimmed(), 1, 200);
    if (Span.From < Span.To && Span.Count == 1)
        Refuse(QStringLiteral("%1: one value needs MIN = MAX in \"%2\"").arg(Option, Text));
    return Span;
}

// KEY=VALUE with KEY either "Section/Key" or a key that only one section
// has; names match without regard to case, as in the file. The value must
// be what the key's kind reads back: 0 or 1 for a switch, a decimal integer
// for a whole number; a field's text is taken as it stands.
TBatchSetting ParseSetting(const QString& Text)
{
    // Equals <= 0 refuses both a missing "=" (-1) and an empty key ("=5"). The name is trimmed,
    // but the value is neither trimmed nor required to be non-empty.
    const qsizetype Equals = Text.indexOf(QLatin1Char('='));
    if (Equals <= 0)
        Refuse(QStringLiteral("--set needs KEY=VALUE, not \"%1\"").arg(Text));
    const QString Name = Text.left(Equals).trimmed();
    const QString Value = Text.mid(Equals + 1);
    const qsizetype Slash = Name.indexOf(QLatin1Char('/'));
    // The name splits at its first slash. "Elements/Vin" gives a section and a key, while "Vin"
    // leaves Section empty, which matches every section.
    const QString Section = Slash < 0 ? QString() : Name.left(Slash);
    const QString Key = Slash < 0 ? Name : Name.mid(Slash + 1);

    std::vector<const TParameterKey*> Matches;
    // A key present in two sections gives two matches when no section is named, and that case is
    // refused below.
    for (const TParameterKey& Candidate : TParameterSet::Keys())
        if (Candidate.Key.compare(Key, Qt::CaseInsensitive) == 0 &&
            (Section.isEmpty() || Candidate.Section.compare(Section, Qt::CaseInsensitive) == 0))
            Matches.push_back(&Candidate);
    if (Matches.empty())
        Refuse(QStringLiteral("--set: unknown key \"%1\"").arg(Name));
    if (Matches.size() > 1)
        Refuse(QStringLiteral("--set: key \"%1\" is in more than one section; write Section/%1")
                   .arg(Name));
    const TParameterKey& Match = *Matches.front();

    using K = TParameterKey::TKind;
    // The result and the messages use the Section and Key spelling from the key table, not the
    // case the user typed.
    if (Match.Kind == K::Flag && Value != QStringLiteral("0") && Value != QStringLiteral("1"))
        Refuse(QStringLiteral("--set %1/%2 needs 0 or 1, not \"%3\"").arg(Match.Section, Match.Key, Value));
    if (Match.Kind == K::Integer) {
        bool Ok = false;
        // The number is only checked and then discarded; Value is passed on as text. Keys of other
        // kinds are not checked here.
        Value.toInt(&Ok, 10);
        if (!Ok)
            Refuse(QStringLiteral("--set %1/%2 needs a whole number, not \"%3\"")
                       .arg(Match.Section, Match.Key, Value));
    }
    return {Match.Section, Match.Key, Value};
}

QSize ParseSize(const QString& Text)
{
    // The split is on lowercase 'x' only, so "1200X700" is refused. The sides are not trimmed.
    // "1200x700" gives QSize(1200, 700), and each side must be from 1 to MaxPngSide.
    const QStringList Sides = Text.split(QLatin1Char('x'));
    if (Sides.size() != 2)
        Refuse(QStringLiteral("--size needs WxH, for example 1200x700, not \"%1\"").arg(Text));
    return {ParseCount(QStringLiteral("--size"), Sides[0], 1, TBatchOptions::MaxPngSide),
            ParseCount(QStringLiteral("--size"), Sides[1], 1, TBatchOptions::MaxPngSide)};
}

}  // namespace

QString TBatchOptions::ViewName(TBatchView View)
{
    // Every enumerator has its own case, so the empty return after the switch is reached only for
    // a value outside the enum.
    switch (View) {
    case TBatchView::Startup: return QStringLiteral("startup");
    case TBatchView::Steady: return QStringLiteral("steady");
    case TBatchView::Losses: return QStringLiteral("losses");
    case TBatchView::Gain: return QStringLiteral("gain");
    case TBatchView::Zvs: return QStringLiteral("zvs");
    case TBatchView::Range: return QStringLiteral("range");
    }
    return {};
}

QString TBatchOptions::Usage()
{
    return QStringLiteral(
        "usage: srccalc --batch FILE.ini [--view startup|steady|losses|gain|zvs|range] [--steps N]\n"
        "               [--set KEY=VALUE]... [--export PATH] [--export-configured]\n"
        "               [--resolution N] [--log PATH] [--png PATH] [--size WxH]\n"
        "               [--save PATH] [--fmin F] [--fmax F] [--points N] [--logarithmic|--linear]\n"
        "               [--loads I1,I2,...] [--table PATH] [--solve-ton VOUT] [--threads N]\n"
        "               [--target VOUT] [--vin MIN,MAX[,N]] [--range-loads MIN,MAX[,N]]\n"
        "       srccalc --help\n"
        "\n"
        "Runs the window's recompute without a display and prints the result as JSON.\n"
        "  --set KEY=VALUE  a key of the parameter file, applied after FILE.ini is read;\n"
        "                   KEY is Section/Key (Elements/Vin) or a key only one section\n"
        "                   has (Vin); repeatable; switches take 0 or 1\n"
        "  --view gain      exact and first-harmonic output voltage V'out (secondary\n"
        "                   side) against switching frequency, dead time Toff held\n"
        "  --view zvs       the ZVS map over loads x frequencies: the larger turn-on\n"
        "                   voltage of Q1 and Q2 (0 = both switch at zero voltage) and\n"
        "                   the dead-time margin, dead time Toff held\n"
        "  --fmin, --fmax   frequency range, Hz (default: half and twice the series\n"
        "                   resonance of Ls1 + Ls2 with Cres)\n"
        "  --points N       frequencies per curve (default 100), log-spaced unless --linear\n"
        "  --loads I,...    primary-referred output currents I'out, A (default: 10 %, 32.5 %,\n"
        "                   55 %, 77.5 % and 100 % of the file's Iout; for the map ten,\n"
        "                   10 % to 100 % in steps of 10 %)\n"
        "  --view range     the operating range: at every Vin x load the Ton and frequency\n"
        "                   at which the exact steady state gives V'out = --target, with\n"
        "                   the switching stresses, ZVS, rms and peak values there\n"
        "  --target VOUT    regulated V'out of --view range (secondary side), V\n"
        "  --vin MIN,MAX[,N]  input voltages of --view range (default: Vin +-10 %, 5)\n"
        "  --range-loads MIN,MAX[,N]  primary-referred I'out of --view range, A\n"
        "                   (default: 10 % to 100 % of the file's Iout, 10); its\n"
        "                   frequency limits are --fmin, --fmax (default fr/3, 3 fr)\n"
        "  --table PATH     the gain curves, the ZVS map or the operating range as CSV\n"
        "  --threads N      workers for the points of a curve or map (default: all\n"
        "                   cores); the results are the same for any N\n"
        "  --solve-ton VOUT the Ton at which the exact steady state gives V'out = VOUT\n"
        "                   (secondary side, behind the rectifier) at this load and Toff\n"
        "Numbers of options take prefix letters (100k, 4.7u) and \".\" as the decimal point;\n"
        "--set values are the file's texts, in the user's decimal separator.\n"
        "Exit codes: 0 results printed, 1 a run or an output file failed, 2 bad command line.");
}

bool TBatchOptions::Requested(const QStringList& Arguments)
{
    // Help counts as a batch request, so --help alone, without --batch, still takes the batch
    // path.
    return Arguments.contains(BatchSwitch) || HelpRequested(Arguments);
}

bool TBatchOptions::HelpRequested(const QStringList& Arguments)
{
    // Whole arguments are compared, so "-h" given as another option's value, as in --log -h, also
    // counts as a help request.
    return Arguments.contains(QStringLiteral("--help")) || Arguments.contains(QStringLiteral("-h"));
}

TBatchOptions TBatchOptions::Parse(const QStringList& Arguments, const QDir& WorkDir)
{
    TBatchOptions Options;
    // Seen holds only option texts, because Value skips each consumed value by advancing i. A file
    // named "--png" is therefore not taken for an option.
    QSet<QString> Seen;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        const QString& Option = Arguments[i];
        // --set accumulates and every other option may appear once. The clash between --linear and
        // --logarithmic is caught below, not here.
        if (Seen.contains(Option) && Option != QStringLiteral("--set"))
            Refuse(QStringLiteral("%1 is given twice").arg(Option));
        Seen.insert(Option);

        if (Option == QStringLiteral("--export-configured")) {
            Options.ExportConfigured = true;
            continue;
        }
        if (Option == QStringLiteral("--logarithmic") || Option == QStringLiteral("--linear")) {
            // Both tests read Seen after the insertion above, so the second option of the pair
            // triggers the refusal.
            if (Seen.contains(QStringLiteral("--logarithmic")) && Seen.contains(QStringLiteral("--linear")))
                Refuse(QStringLiteral("--logarithmic and --linear exclude each other"));
            Options.GainLog = Option == QStringLiteral("--logarithmic");
            continue;
        }

        // Value consumes the next argument by advancing i, and the loop resumes after it. At the
        // end of the list the option is refused instead of being read past.
        const auto Value = [&]() -> QString {
            if (i + 1 >= Arguments.size())
                Refuse(QStringLiteral("%1 needs a value").arg(Option));
            return Arguments[++i];
        };
        const auto Path = [&]() {
            const QString Name = Value();
            if (Name.isEmpty())
                Refuse(QStringLiteral("%1 needs a file name").arg(Option));
            // Example: with WorkDir /work/run, "../a.ini" becomes /work/a.ini.
            return QDir::cleanPath(WorkDir.absoluteFilePath(Name));
        };

        // Order among the options matters only for --set, whose settings are kept in the order
        // given.
        if (Option == BatchSwitch)
            Options.File = Path();
        else if (Option == QStringLiteral("--view"))
            Options.View = ParseView(Value());
        else if (Option == QStringLiteral("--steps"))
            Options.Steps = ParseCount(Option, Value(), 1, 1'000'000);
        else if (Option == QStringLiteral("--export"))
            Options.ExportPath = Path();
        else if (Option == QStringLiteral("--resolution"))
            Options.Resolution = ParseCount(Option, Value(), 1, 10'000'000);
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
            Options.GainPoints = ParseCount(Option, Value(), 2, 100'000);
        else if (Option == QStringLiteral("--loads"))
            Options.Loads = ParseLoads(Value());
        else if (Option == QStringLiteral("--table"))
            Options.TablePath = Path();
        else if (Option == QStringLiteral("--threads"))
            Options.Threads = ParseCount(Option, Value(), 1, 1024);
        else if (Option == QStringLiteral("--vin"))
            Options.RangeVin = ParseSpan(Option, Value());
        else if (Option == QStringLiteral("--range-loads"))
            Options.RangeLoads = ParseSpan(Option, Value());
        else if (Option == QStringLiteral("--target"))
            Options.Target = ParseQuantity(Option, Value(), 0, false);
        else if (Option == QStringLiteral("--solve-ton"))
            Options.SolveTonTarget = ParseQuantity(Option, Value(), 0, false);
        else
            Refuse(QStringLiteral("unknown option \"%1\"").arg(Option));
    }
    // A --batch that was given already had a non-empty path enforced by Path, so only its absence
    // is left to catch here.
    if (!Seen.contains(BatchSwitch))
        Refuse(QStringLiteral("--batch FILE.ini is missing"));
    // The bounds are compared only when both are given. Example: "--fmin 100k --fmax 100k" is
    // refused.
    if (Options.FMin && Options.FMax && *Options.FMin >= *Options.FMax)
        Refuse(QStringLiteral("--fmin must be below --fmax"));
    if (!Options.TablePath.isEmpty() && Options.View != TBatchView::Gain &&
        Options.View != TBatchView::Zvs && Options.View != TBatchView::Range)
        Refuse(QStringLiteral("--table writes the gain curves, the ZVS map or the operating range and needs "
                              "--view gain, zvs or range"));
    // Any of the three range options outside --view range is refused, even when --view is left at
    // its default, steady.
    const bool RangeOptions = Options.RangeVin || Options.RangeLoads || Options.Target;
    if (RangeOptions && Options.View != TBatchView::Range)
        Refuse(QStringLiteral("--vin, --range-loads and --target belong to --view range"));
    if (Options.View == TBatchView::Range && !Options.Target)
        Refuse(QStringLiteral("--view range needs --target VOUT"));
    if (Options.View == TBatchView::Range && !Options.Loads.empty())
        Refuse(QStringLiteral("--view range takes its loads from --range-loads MIN,MAX[,N], not --loads"));
    return Options;
}

}  // namespace srccalc
