// Base of everything drawn on the plot widget besides its axes.
#pragma once

#include "Graph2DWidget.h"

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

    TGraph2D* const Graph;
    TAxis* XAxis;
    TAxis* YAxis;   // its Color is the colour of the drawable
    bool Visible = true;
};
