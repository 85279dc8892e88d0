// The operating point beside the plot: a compact table of what the shown
// period does, in engineering notation with units.
#pragma once

#include "losses.h"
#include "operatingpoint.h"

#include <QFrame>
#include <QString>

class QLabel;

namespace srccalc {

class TOperatingPanel : public QFrame {
public:
    explicit TOperatingPanel(QWidget* Parent = nullptr);

    // Fills the table; a point without figures shows why there are none.
    // Method: how the period was found, in a few words, where that needs
    // saying ("" none); Notice: the same in full, the row's tooltip. With
    // Asked (a loss input set) the loss budget follows, or why there is none.
    void ShowPoint(const TOperatingPoint& Point, const QString& Method = QString(),
                   const QString& Notice = QString(), const TLossBudget& Losses = TLossBudget(),
                   bool Asked = false);
    // The table's text as shown (rich text), for tests and pictures.
    QString TableText() const;

private:
    QLabel* Table = nullptr;
};

// One line for a picture's caption: frequency, output, ZVS of both
// switches, rms and peak of i_1; the reason when there are no figures.
QString OperatingPointCaption(const TOperatingPoint& Point);
// A figure of the panel: Value in engineering notation with its unit, "–"
// without a value.
QString PanelFigure(Extended Value, const QString& Unit);

}  // namespace srccalc
