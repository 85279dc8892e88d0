#include "Graph2D.h"

#include <algorithm>

TGraph2D::TRenderObj::TRenderObj(TGraph2D* Graph)
    : Graph(Graph), XAxis(Graph->XAxes[0]), YAxis(Graph->YAxes[0])
{
    Graph->RenderObjects.push_back(this);
}

TGraph2D::TRenderObj::~TRenderObj()
{
    // Objects are mostly deleted newest first; search from the back.
    auto& list = Graph->RenderObjects;
    const auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend())
        list.erase(std::next(it).base());
}
