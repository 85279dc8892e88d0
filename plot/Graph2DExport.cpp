// The function curves as a tab-separated table.
#include "Graph2D.h"

#include "numbertext.h"

#include <QHash>
#include <QIODevice>

#include <stdexcept>

namespace srccalc {

namespace {
const QString kTab = QStringLiteral("\t");
// Every row ends in CR LF, whatever platform writes the table.
const QString kLineEnd = QStringLiteral("\r\n");

// Functions that share a non-empty name share a column; each unnamed one
// gets a column of its own. Columns and members keep creation order.
using TColumnGroup = std::vector<const TGraph2D::TFunction*>;

std::vector<TColumnGroup> GroupByName(const std::vector<TGraph2D::TRenderObj*>& objects)
{
    std::vector<TColumnGroup> groups;
    QHash<QString, std::size_t> byName;
    for (const TGraph2D::TRenderObj* obj : objects) {
        const auto* f = dynamic_cast<const TGraph2D::TFunction*>(obj);
        if (!f)
            continue;
        if (!f->Name.isEmpty()) {
            const auto known = byName.constFind(f->Name);
            if (known != byName.cend()) {
                groups[*known].push_back(f);
                continue;
            }
            // The index stored is the position the new group is about to take, so later functions
            // of that name land in it.
            byName.insert(f->Name, groups.size());
        }
        groups.push_back({f});
    }
    return groups;
}

// The first member with a value at x speaks for the column.
Extended GroupValue(const TColumnGroup& group, Extended x)
{
    // A member without Func leaves v unchanged and the loop moves on; if no member yields a value,
    // the column gets NaN.
    Extended v = NaNValue();
    for (const TGraph2D::TFunction* f : group) {
        if (f->Func)
            v = f->Func->Value(x);
        if (!IsNaNValue(v))
            break;
    }
    return v;
}

void WriteLine(QIODevice& stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    // A short write throws with the device's error text; the rows written before it stay in the
    // stream.
    if (stream.write(bytes) != bytes.size())
        throw std::runtime_error("Export failed: " + stream.errorString().toStdString());
}
}  // namespace

void TGraph2D::ExportTable(QIODevice& stream, std::int32_t Steps)
{
    if (XAxes.size() != 1)
        throw std::runtime_error("Export for more than one X-Axis not implemented!");
    if (Steps < 1)
        throw std::runtime_error("Export needs at least one step!");

    const std::vector<TColumnGroup> groups = GroupByName(RenderObjects);

    // The header is the X caption, then each column's name from its first member; an unnamed
    // function's heading is empty.
    QString line = XAxes[0]->Caption;
    for (const TColumnGroup& group : groups)
        line += kTab + group.front()->Name;
    WriteLine(stream, line + kLineEnd);

    const Extended Min = XAxes[0]->Min;
    const Extended Max = XAxes[0]->Max;
    // Steps + 1 rows sample both axis ends: Min 0, Max 1 and Steps 4 give x = 0, 0.25, 0.5, 0.75,
    // 1.
    for (std::int32_t r = 0; r <= Steps; ++r) {
        const Extended x = r * (Max - Min) / Steps + Min;
        line = FloatToText(x);
        for (const TColumnGroup& group : groups)
            line += kTab + FloatToText(GroupValue(group, x));
        WriteLine(stream, line + kLineEnd);
    }
}

}  // namespace srccalc
