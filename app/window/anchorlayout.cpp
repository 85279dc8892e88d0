/*
 * Stores placement rules and, on Apply, moves each follower relative to the current geometry of
 * its reference (or fills its parent), working through the rules in the order Add appended them.
 */
#include "anchorlayout.h"

#include <QWidget>

namespace srccalc {

void TAnchorLayout::Add(QWidget* Follower, TPlacement Placement, QWidget* Reference,
                        int Spacing)
{
    Rules.push_back({Follower, Placement, Reference, Spacing});
}

void TAnchorLayout::Apply() const
{
    for (const TRule& Rule : Rules) {
        QWidget* const F = Rule.Follower;
        // A follower destroyed since Add reads as null through its QPointer, and its rule is
        // skipped; the same holds for a destroyed reference below.
        if (!F)
            continue;
        if (Rule.Placement == TPlacement::FillParent) {
            if (F->parentWidget())
                F->setGeometry(F->parentWidget()->rect());
            continue;
        }
        const QWidget* const R = Rule.Reference;
        if (!R)
            continue;
        const QRect Ref = R->geometry();
        // Vertical centring for the side placements: a 20-high reference at top 100 and a 10-high
        // follower give a top of 105.
        const int CentredTop = Ref.top() + (Ref.height() - F->height()) / 2;
        switch (Rule.Placement) {
        case TPlacement::RightOf:
            // QRect::right() is left + width - 1, hence the +1: a reference at left 10 and width
            // 50 with spacing 4 puts the follower's left edge at 64.
            F->move(Ref.right() + 1 + Rule.Spacing, CentredTop);
            break;
        case TPlacement::LeftOf:
            F->move(Ref.left() - Rule.Spacing - F->width(), CentredTop);
            break;
        case TPlacement::Above:
            F->move(Ref.left(), Ref.top() - F->height());
            break;
        case TPlacement::Over:
            F->setGeometry(Ref);
            break;
        case TPlacement::FillParent:
            break;
        }
    }
}

}  // namespace srccalc
