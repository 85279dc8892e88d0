// The window's design views: the gain curves and the ZVS map (designview.h)
// on the Show page and in the plot's place.
#include "mainwindow.h"

#include "designview.h"
#include "findton.h"
#include "fieldcolor.h"
#include "operatingpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSvgWidget>
#include <QVBoxLayout>

#include <cmath>

namespace srccalc {


void TMainWindow::BuildDesignViews(QVBoxLayout* Views)
{
    GainViewButton = new QRadioButton(QStringLiteral("Gain curves: V'out against f, exact and FHA"), ShowPage);
    ZvsMapViewButton = new QRadioButton(QStringLiteral("ZVS map: turn-on voltage over I'out and f"), ShowPage);
    RangeViewButton =
        new QRadioButton(QStringLiteral("Operating range: regulated f, ZVS, stresses over Vin and load"), ShowPage);
    Design = new TDesignView(PanelPlot);
    Design->hide();
    PlotLayout->addWidget(Design, 0, 0);
    Views->addWidget(GainViewButton);
    Views->addWidget(ZvsMapViewButton);
    Views->addWidget(Design->SettingsPanel);
    Design->SettingsPanel->show();
    Views->addWidget(RangeViewButton);
    Views->addWidget(Design->RangePanel);
    Design->RangePanel->show();

    // A changed setting recomputes the design view on show, as a changed
    // field recomputes the others.
    const auto Changed = [this] {
        if (DesignViewSelected())
            ScheduleRecompute(Design);
    };
    for (QLineEdit* Field : {Design->EditFrom, Design->EditTo, Design->EditLoads})
        connect(Field, &QLineEdit::textChanged, this, Changed);
    connect(Design->SpinPoints, &QSpinBox::valueChanged, this, Changed);
    connect(Design->RadioLog, &QRadioButton::toggled, this, Changed);
    connect(Design->ComboFamily, &QComboBox::currentIndexChanged, this, Changed);
    for (QLineEdit* Field : {Design->EditTarget, Design->EditVinFrom, Design->EditVinTo, Design->EditLoadFrom,
                             Design->EditLoadTo, Design->EditFMin, Design->EditFMax})
        connect(Field, &QLineEdit::textChanged, this, Changed);
    for (QSpinBox* Spin : {Design->SpinVinPoints, Design->SpinLoadPoints})
        connect(Spin, &QSpinBox::valueChanged, this, Changed);

}

QLineEdit* TMainWindow::TargetField() const
{
    return FindTon->EditTarget;
}

bool TMainWindow::DesignViewSelected() const
{
    return GainViewButton->isChecked() || ZvsMapViewButton->isChecked() || RangeViewButton->isChecked();
}

TGraph2D& TMainWindow::ShownChart() const
{
    return DesignViewSelected() ? *Design->Chart : *Plot;
}

void TMainWindow::ShowDesignPane(bool Shown)
{
    Design->setVisible(Shown);
    Plot->setVisible(!Shown);
    if (!Shown)
        Design->Cancel();
    if (Shown) {
        // The waveforms' error line, operating point and legends belong to
        // the plot.
        EditErr->hide();
        PanelOperatingPoint->hide();
        TimeLegend->hide();
        LossSweepLegend->hide();
    }
}

void TMainWindow::RunDesignView()
{
    ShowDesignPane(true);
    // Curves of a parameter set that did not read, or that the engine
    // refused, would be those of its defaults.
    const TCalculatorParams& Read = LastParams();
    const Extended Iout = Read.Iout;
    const Extended Vf = Read.Vf;
    if (Read.Unreadable() || Sim().ParamsInvalid || IsNaNValue(Vf) || IsNaNValue(Iout)) {
        Design->ShowMessage(QStringLiteral(
            "The design views need every input readable and in range; see the marked fields."));
        return;
    }
    // The workers copy the window's simulation's parameters here and run
    // simulations of their own: the window may recompute meanwhile.
    TDesignInputs Inputs{InputsOf(Sim()), Iout, Vf};
    Inputs.LoadsSecondary = !CheckBoxTransform->isChecked();
    Inputs.Losses = Read.Losses;
    // The marker: the exact steady state at the fields' Ton, Vin and load,
    // on a simulation of its own (the shown one keeps its period).
    srccalc::Simulation Marker;
    Marker.EngineInit();
    Marker.Params = Sim().Params;
    Marker.Start = Sim().Start;
    TGainRequest Request;
    Request.Ratio = Sim().Params.Ratio;
    Request.Vf = Vf;
    const Extended Frequency = Sim().Params.SwitchingFrequency();
    const TGainPoint Operating = ExactGainPoint(Marker, Frequency, Iout, Request);
    if (std::isfinite(Operating.VoutSecondary)) {
        Inputs.OperatingFrequency = Frequency;
        Inputs.OperatingVout = Operating.VoutSecondary;
    }
    // Find Ton's target, when it reads.
    const Extended Target = ParseValue(TargetField()->text());
    if (std::isfinite(Target) && Target > 0)
        Inputs.Target = Target;
    const TDesignKind Kind = GainViewButton->isChecked()     ? TDesignKind::Gain
                             : ZvsMapViewButton->isChecked() ? TDesignKind::ZvsMap
                                                             : TDesignKind::Range;
    Design->Start(Kind, Inputs);
}

}  // namespace srccalc
