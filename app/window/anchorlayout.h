// Controls that keep their place next to another control of the same parent
// (or fill the parent), the way the circuit page's fields follow the few
// fields that are moved with the picture. Rules are applied in the order
// they were added, so a control may follow one that follows another.
#pragma once

#include <QPointer>

#include <vector>

class QWidget;

namespace srccalc {

class TAnchorLayout {
public:
    enum class TPlacement {
        RightOf,     // left edge Spacing right of the reference, centred vertically
        LeftOf,      // right edge Spacing left of the reference, centred vertically
        Above,       // left edges aligned, bottom edge on the reference's top
        Over,        // all four edges on the reference's edges
        FillParent,  // the whole client area of the parent; Reference unused
    };

    static constexpr int DefaultSpacing = 4;

    void Add(QWidget* Follower, TPlacement Placement, QWidget* Reference,
             int Spacing = DefaultSpacing);

    // Places every follower from the current geometry of its reference.
    void Apply() const;

private:
    struct TRule {
        QPointer<QWidget> Follower;
        TPlacement Placement;
        QPointer<QWidget> Reference;
        int Spacing;
    };
    std::vector<TRule> Rules;
};

}  // namespace srccalc
