#include "batchoptions.h"

#include <QSet>

namespace {

const QString BatchSwitch = QStringLiteral("--batch");

[[noreturn]] void Refuse(const QString& Why)
{
    throw TUsageError(Why.toStdString());
}

// A decimal integer in First .. Last.
int ParseCount(const QString& Option, const QString& Text, int First, int Last)
{
    bool Ok = false;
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
    for (const TBatchView View : {TBatchView::Startup, TBatchView::Steady, TBatchView::Losses})
        if (Text == TBatchOptions::ViewName(View))
            return View;
    Refuse(QStringLiteral("--view needs startup, steady or losses, not \"%1\"").arg(Text));
}

QSize ParseSize(const QString& Text)
{
    const QStringList Sides = Text.split(QLatin1Char('x'));
    if (Sides.size() != 2)
        Refuse(QStringLiteral("--size needs WxH, for example 1200x700, not \"%1\"").arg(Text));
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
    }
    return {};
}

QString TBatchOptions::Usage()
{
    return QStringLiteral(
        "usage: srccalc --batch FILE.ini [--view startup|steady|losses] [--steps N]\n"
        "               [--export PATH] [--export-configured] [--resolution N]\n"
        "               [--log PATH] [--png PATH] [--size WxH] [--save PATH]");
}

bool TBatchOptions::Requested(const QStringList& Arguments)
{
    return Arguments.contains(BatchSwitch);
}

TBatchOptions TBatchOptions::Parse(const QStringList& Arguments, const QDir& WorkDir)
{
    TBatchOptions Options;
    QSet<QString> Seen;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        const QString& Option = Arguments[i];
        if (Seen.contains(Option))
            Refuse(QStringLiteral("%1 is given twice").arg(Option));
        Seen.insert(Option);

        if (Option == QStringLiteral("--export-configured")) {
            Options.ExportConfigured = true;
            continue;
        }

        const auto Value = [&]() -> QString {
            if (i + 1 >= Arguments.size())
                Refuse(QStringLiteral("%1 needs a value").arg(Option));
            return Arguments[++i];
        };
        const auto Path = [&]() {
            const QString Name = Value();
            if (Name.isEmpty())
                Refuse(QStringLiteral("%1 needs a file name").arg(Option));
            return QDir::cleanPath(WorkDir.absoluteFilePath(Name));
        };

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
        else
            Refuse(QStringLiteral("unknown option \"%1\"").arg(Option));
    }
    if (!Seen.contains(BatchSwitch))
        Refuse(QStringLiteral("--batch FILE.ini is missing"));
    return Options;
}
