// The benchmarks and the results dump run the window at the plot size the
// recompute targets are stated for.
#pragma once

#include "Graph2D.h"
#include "mainwindow.h"

#include <QApplication>
#include <QSplitter>

using namespace srccalc;

// Grows or shrinks the window by what the plot lacks until the layouts hand
// the plot exactly PlotSize; false if they will not.
inline bool FitPlot(TMainWindow& Form, QSize PlotSize)
{
    Form.show();
    for (int attempt = 0; attempt < 3 && Form.PlotWidget()->size() != PlotSize; ++attempt) {
        const QSize missing = PlotSize - Form.PlotWidget()->size();
        Form.resize(Form.size() + missing);
        QList<int> panes = WindowControl<QSplitter>(Form, "PlotPagesSplitter")->sizes();
        panes[0] += missing.height();
        WindowControl<QSplitter>(Form, "PlotPagesSplitter")->setSizes(panes);
        QApplication::processEvents();
    }
    return Form.PlotWidget()->size() == PlotSize;
}
