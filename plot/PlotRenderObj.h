// Base of everything drawn on the plot widget besides its axes.
#pragma once

#include "Graph2DWidget.h"

#include <QString>

#include <cstdint>

namespace srccalc {

class TGraph2D::TRenderObj {
public:
    // Registers the object at the end of Graph's RenderObjects, on the
    // primary axes and visible.
    explicit TRenderObj(TGraph2D* Graph);
    // Unregisters the object; the others keep their order.
    virtual ~TRenderObj();

    TRenderObj(const TRenderObj&) = delete;
    TRenderObj& operator=(const TRenderObj&) = delete;

    virtual void Draw() = 0;

    // Takes the object off Graph's list and keeps it: it is then neither
    // drawn nor exported, and whoever created it alone deletes it. Register
    // puts it back at the end of the list, where a new object would go.
    // For owners that keep drawables for reuse instead of deleting them.
    void Unregister();
    void Register();

    // The colour the drawable is drawn in: its own when OwnColor is set,
    // otherwise its Y axis's. 0x00BBGGRR.
    std::uint32_t InkColor() const;

    TGraph2D* const Graph;
    TAxis* XAxis;
    TAxis* YAxis;   // its Color is the colour of the drawable unless OwnColor
    bool Visible = true;
    // Legend entry and table column heading; drawables of one name are one
    // curve (pieces of it side by side) and are shown or hidden together.
    QString Name;
    bool OwnColor = false;
    std::uint32_t Color = 0;   // 0x00BBGGRR, used when OwnColor
};

}  // namespace srccalc
