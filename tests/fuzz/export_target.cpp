// ExportTable on a plot whose axis range and function values are any bit
// patterns.
//
// Input: Steps (one byte, 1 .. 64), the number of functions (one byte,
// 0 .. 7), one byte per function choosing its name, one flag byte (bit 0: a
// second X axis), the axis Min and Max (ten bytes each), then a pool of
// ten-byte values that the functions return in turn.
#include "fuzzinput.h"
#include "fuzztargets.h"
#include "numbertextcheck.h"

#include "Graph2D.h"

#include <QBuffer>
#include <QList>
#include <QStringList>

#include <exception>
#include <memory>
#include <vector>

using namespace srccalc;

namespace {

constexpr int kMaxSteps = 64;
constexpr int kMaxFunctions = 7;

// Names as the engine uses them, an empty one, and non-ASCII text.
const char* const kNames[] = {"", "i_1", "i_h", "v_Cres", "i_1", "\xC2\xB5-\xC3\xBC", ""};

// Returns the pool's values one after another, round and round; the pool is
// shared by all functions, so their order of evaluation matters too.
class TPoolFunction : public IFunction {
public:
    TPoolFunction(const std::vector<Extended>& Pool, std::size_t& Next) : Pool(Pool), Next(Next) {}
    Extended Value(Extended) const override
    {
        if (Pool.empty())
            return NaNValue();
        return Pool[Next++ % Pool.size()];
    }

private:
    const std::vector<Extended>& Pool;
    std::size_t& Next;
};

QString CheckTable(const QByteArray& Table, int Steps, int Groups, const QString& Caption)
{
    if (!Table.endsWith("\r\n"))
        return QStringLiteral("table does not end with CR LF");
    const QList<QByteArray> Lines = Table.chopped(2).split('\n');
    if (Lines.size() != Steps + 2)
        return QStringLiteral("%1 lines for %2 steps").arg(Lines.size()).arg(Steps);
    for (qsizetype r = 0; r < Lines.size(); ++r) {
        const QByteArray& Line = Lines[r];
        if (r + 1 < Lines.size() && !Line.endsWith('\r'))
            return QStringLiteral("line %1 without CR").arg(r);
        const QStringList Cells =
            QString::fromUtf8(r + 1 < Lines.size() ? Line.chopped(1) : Line).split(QLatin1Char('\t'));
        if (Cells.size() != Groups + 1)
            return QStringLiteral("line %1 has %2 cells for %3 columns")
                .arg(r)
                .arg(Cells.size())
                .arg(Groups);
        if (r == 0) {
            if (Cells[0] != Caption)
                return QStringLiteral("header does not start with the caption");
            continue;
        }
        for (const QString& Cell : Cells) {
            if (const QString Layout = CheckNumberTextLayout(Cell); !Layout.isEmpty())
                return QStringLiteral("line %1: ").arg(r) + Layout + QStringLiteral(": ") + Cell;
        }
    }
    return {};
}

}  // namespace

QString FuzzExport(const std::uint8_t* Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    const int Steps = 1 + In.Byte() % kMaxSteps;
    const int FunctionCount = In.Byte() % (kMaxFunctions + 1);
    std::vector<int> NameChoice;
    for (int i = 0; i < FunctionCount; ++i)
        NameChoice.push_back(In.Byte() % static_cast<int>(std::size(kNames)));
    const std::uint8_t Flags = In.Byte();
    const Extended Min = In.Bits();
    const Extended Max = In.Bits();
    std::vector<Extended> Pool;
    for (const QByteArray Rest = In.Rest(); Pool.size() * 10 + 10 <= std::size_t(Rest.size());) {
        TFuzzInput Value(reinterpret_cast<const std::uint8_t*>(Rest.constData()) + Pool.size() * 10,
                         10);
        Pool.push_back(Value.Bits());
    }
    std::size_t Next = 0;

    // Making a widget costs more than an export, so there are two for all
    // inputs, one with a second X axis; what an input adds is removed again.
    // They live until the process ends (the application object may be gone
    // before static objects are destroyed).
    static TGraph2D* const OneXAxis = new TGraph2D;
    static TGraph2D* const TwoXAxes = [] {
        auto* Graph = new TGraph2D;
        new TGraph2D::TAxis(0, Graph);
        return Graph;
    }();
    TGraph2D& Graph = Flags & 1 ? *TwoXAxes : *OneXAxis;
    std::vector<std::unique_ptr<TGraph2D::TRenderObj>> Added;
    Graph.XAxes[0]->Min = Min;
    Graph.XAxes[0]->Max = Max;
    Graph.XAxes[0]->Caption = QStringLiteral("t");

    // Distinct non-empty names share a column; each empty one has its own.
    QStringList Seen;
    int Groups = 0;
    for (int i = 0; i < FunctionCount; ++i) {
        auto* f = new TGraph2D::TFunction(&Graph, std::make_unique<TPoolFunction>(Pool, Next));
        Added.emplace_back(f);
        f->Name = QString::fromUtf8(kNames[NameChoice[std::size_t(i)]]);
        f->Visible = (i % 2) == 0;
        if (f->Name.isEmpty() || !Seen.contains(f->Name))
            ++Groups;
        Seen << f->Name;
    }
    if (Flags & 2)
        Added.push_back(std::make_unique<TGraph2D::TLine>(&Graph));   // never a column

    QBuffer Stream;
    Stream.open(QIODevice::WriteOnly);
    QString Error;
    try {
        Graph.ExportTable(Stream, Steps);
    } catch (const std::exception& e) {
        Error = QString::fromUtf8(e.what());
    }

    if (Flags & 1) {
        if (Error != QLatin1String("Export for more than one X-Axis not implemented!"))
            return QStringLiteral("two X axes: ") + (Error.isEmpty() ? QStringLiteral("no error") : Error);
        if (!Stream.data().isEmpty())
            return QStringLiteral("two X axes, but something was written");
        return {};
    }
    if (!Error.isEmpty())
        return QStringLiteral("export failed: ") + Error;
    return CheckTable(Stream.data(), Steps, Groups, QStringLiteral("t"));
}
