#include "findton.h"

#include "Graph2D.h"
#include "enginenames.h"
#include "gaincurve.h"
#include "inputparse.h"
#include "messagereport.h"
#include "recompute.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace srccalc {

namespace {

// Frequencies the search scans for a bracket; the range is half to twice
// the series resonance.
constexpr int ScanPoints = 40;
// Digits of the Ton written into the field: enough that the recompute
// lands on the target far below the field's own four.
constexpr std::uint8_t TonDigits = 12;
// Digits of the figures in an error text.
constexpr std::uint8_t ShownDigits = 4;

}  // namespace

TFindTon::TFindTon(TTonForm& Form, QWidget* Parent) : QWidget(Parent), Form(Form)
{
    auto* Row = new QHBoxLayout(this);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->addWidget(new QLabel(QStringLiteral("V'out ="), this));
    EditTarget = new QLineEdit(QStringLiteral("18"), this);
    EditTarget->setObjectName(QStringLiteral("FindTonTarget"));
    EditTarget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditTarget->setFixedWidth(72);
    SetFieldColor(EditTarget, FieldColorNormal);
    EditTarget->setToolTip(QStringLiteral(
        "Output voltage on the secondary side, behind the rectifier, that Find Ton aims at"));
    Row->addWidget(EditTarget);
    Row->addWidget(new QLabel(QStringLiteral("V"), this));
    ButtonFind = new QPushButton(QStringLiteral("Find Ton"), this);
    ButtonFind->setObjectName(QStringLiteral("FindTonButton"));
    ButtonFind->setToolTip(QStringLiteral(
        "Sets Ton so that the exact steady state gives this V'out at the load I'out, "
        "with Toff held; searched from half to twice the series resonance"));
    Row->addWidget(ButtonFind);
    Row->addStretch(1);
    connect(ButtonFind, &QPushButton::clicked, this, [this] { TMessageReport::Guard([this] { Find(); }); });
}

void TFindTon::Find()
{
    // The fields as they stand, the last edit included.
    TRecompute& Model = Form.RecomputeNow();
    srccalc::Simulation& Sim = Model.Sim();
    const TCalculatorParams& Read = Model.Result().Params;
    if (InputError || Sim.ParamsInvalid || IsNaNValue(Read.Vf)) {
        TMessageReport::ShowError(
            QStringLiteral("Find Ton: an input field cannot be read or is out of range"));
        return;
    }
    if (Form.TankFollowsTiming()) {
        TMessageReport::ShowError(QStringLiteral(
            "Find Ton: Cres follows Ton (\"auto\" beside Cres); the on-time for a voltage needs "
            "a fixed tank"));
        return;
    }
    const Extended Target = ParseValue(EditTarget->text(), EditTarget);
    InputError = false;  // the target is no input of a recompute
    if (!std::isfinite(Target) || !(Target > 0)) {
        TMessageReport::ShowError(QStringLiteral("Find Ton: V'out = \"%1\" is not a voltage above 0")
                                      .arg(EditTarget->text()));
        return;
    }

    TGainRequest Request;
    Request.FMin = SeriesResonance(Sim) / 2;
    Request.FMax = 2 * SeriesResonance(Sim);
    Request.Points = ScanPoints;
    Request.Ratio = Sim.Params.Ratio;
    Request.Vf = Read.Vf;
    // The message box writes its figures as the window does: four digits
    // and a prefix letter.
    const TTonSolve Solve =
        SolveTon(Sim, Target, Read.Iout, Request, [](Extended Value, const QString& Unit) {
            return TGraph2D::FormatWithUnit(static_cast<double>(Value), ShownDigits, Unit);
        });
    if (!Solve.Found) {
        Form.RecomputeNow();  // the engine as the window shows it again
        TMessageReport::ShowError(QStringLiteral("Find Ton: ") + Solve.Error);
        return;
    }
    Form.WriteTon(TGraph2D::FormatSI(static_cast<double>(Solve.Ton), TonDigits));
    Form.RecomputeNow();
}

}  // namespace srccalc
