// The window's design views: the gain curves and the ZVS map (designview.h)
// on the Show page and in the plot's place.
#include "mainwindow.h"

#include "designview.h"
#include "findton.h"
#include "functions.h"
#include "inputparse.h"
#include "messagereport.h"
#include "operatingpanel.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace srccalc {

namespace {
using E = TSRCValues;
}  // namespace

void MainWindow::BuildDesignViews(QVBoxLayout* Views)
{
    GainViewButton = new QRadioButton(QStringLiteral("Gain curves: V'out against f, exact and FHA"), ShowPage);
    ZvsMapViewButton = new QRadioButton(QStringLiteral("ZVS map: turn-on voltage over I'out and f"), ShowPage);
    Design = new TDesignView(PanelPlot);
    Design->hide();
    PlotLayout->addWidget(Design, 0, 0);
    Views->addWidget(GainViewButton);
    Views->addWidget(ZvsMapViewButton);
    Views->addWidget(Design->SettingsPanel);
    Design->SettingsPanel->show();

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

    connect(Design, &TDesignView::Finished, this, [this] {
        FindTon->setEnabled(true);
        if (RecomputeAfterDesign) {
            RecomputeAfterDesign = false;
            TMessageReport::Guard([&] { Recompute(Design); });
        }
    });
}

bool MainWindow::DesignViewSelected() const
{
    return GainViewButton->isChecked() || ZvsMapViewButton->isChecked();
}

TGraph2D& MainWindow::ShownChart() const
{
    return DesignViewSelected() ? *Design->Chart : *Plot;
}

bool MainWindow::DeferWhileDesignRuns()
{
    if (!Design || !Design->Busy())
        return false;
    RecomputeAfterDesign = true;
    Design->Cancel();
    return true;
}

void MainWindow::ShowDesignPane(bool Shown)
{
    Design->setVisible(Shown);
    Plot->setVisible(!Shown);
    if (Shown) {
        // The waveforms' error line, operating point and legends belong to
        // the plot.
        EditErr->hide();
        PanelOperatingPoint->hide();
        TimeLegend->hide();
        LossSweepLegend->hide();
    }
}

void MainWindow::RunDesignView()
{
    ShowDesignPane(true);
    // Curves of a parameter set that did not read, or that the engine
    // refused, would be those of its defaults.
    if (InputError || E::ParamsInvalid || IsNaNValue(Vf) || IsNaNValue(Iout)) {
        Design->ShowMessage(QStringLiteral(
            "The design views need every input readable and in range; see the marked fields."));
        return;
    }
    // The Ton solve uses the engine too.
    FindTon->setEnabled(false);
    Design->Start(GainViewButton->isChecked() ? TDesignKind::Gain : TDesignKind::ZvsMap,
                  {Iout, E::Ratio, Vf});
    if (!Design->Busy())
        FindTon->setEnabled(true);
}

}  // namespace srccalc
