/*
 * Drawables add themselves to their graph's RenderObjects when built and remove themselves when
 * destroyed; Unregister and Register take one out of the list and put it back at the end.
 */
#include "Graph2D.h"

#include <algorithm>

namespace srccalc {

TGraph2D::TRenderObj::TRenderObj(TGraph2D* Graph)
    : Graph(Graph), XAxis(Graph->XAxes[0]), YAxis(Graph->YAxes[0])
{
    Graph->RenderObjects.push_back(this);
}

TGraph2D::TRenderObj::~TRenderObj()
{
    Unregister();
}

void TGraph2D::TRenderObj::Unregister()
{
    // Objects mostly leave newest first; search from the back.
    auto& list = Graph->RenderObjects;
    const auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend())
        list.erase(std::next(it).base());
}

std::uint32_t TGraph2D::TRenderObj::InkColor() const
{
    return OwnColor ? Color : YAxis->Color;
}

void TGraph2D::TRenderObj::Register()
{
    // Removing first keeps an object that is already registered from being listed twice.
    Unregister();
    Graph->RenderObjects.push_back(this);
}

}  // namespace srccalc
