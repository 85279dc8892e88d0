/*
 * Tests for TGraph2D::ExportTable, which writes a tab-separated table with CR LF after each line.
 * The header holds the X caption and one column per function name. Each of the steps + 1 rows
 * holds an X value and the function values. The helpers build the expected bytes with the current
 * decimal separator, and the fixture gives the first X axis the range 0 .. 1e-5 captioned "t".
 * Further cases cover grouping by name, missing values, appending to an open stream, and refusals
 * that throw before writing anything.
 */
#include "Graph2D.h"
#include "plot_test_support.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace srccalc;

namespace {

// Exports into a fresh in-memory buffer and returns the bytes written.
QByteArray Export(TGraph2D& graph, int steps)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    graph.ExportTable(buffer, steps);
    return buffer.data();
}

// Lines joined with CR LF after each; '.' stands for the decimal separator.
QByteArray Table(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* line : lines)
        text += Dec(line) + QStringLiteral("\r\n");
    // The export is compared as UTF-8 bytes, so the expected text is encoded the same way.
    return text.toUtf8();
}

class ExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        x.Min = 0;
        x.Max = 1e-5L;
        x.Caption = QStringLiteral("t");
    }
    TGraph2D graph;
    // The member graph is declared first and so constructed first, which lets this reference bind
    // to its first X axis.
    TGraph2D::TAxis& x = *graph.XAxes[0];
};

TEST_F(ExportTest, XColumnLayout)
{
    // Ten steps over 0 .. 1e-5: "E" notation below 1e-5, fixed from
    // exponent -5 on.
    EXPECT_EQ(Export(graph, 10),
              Table({"t", "0", "1E-6", "2E-6", "3E-6", "4E-6", "5E-6", "6E-6", "7E-6", "8E-6",
                     "9E-6", "0.00001"}));
}

TEST_F(ExportTest, GroupsByNameInCreationOrder)
{
    x.Max = 4;
    // Two pieces of "i_1" that take turns, a hidden "v" between them, an
    // unnamed function, and things that are never exported.
    AddFunction(graph, std::make_unique<LinearPiece>(1, 0, 0, 1.5L), "i_1");
    auto* hidden = AddFunction(graph, std::make_unique<LinearPiece>(0, 400), "v");
    // The hidden function keeps its "v" column in the expected table, so visibility does not
    // remove it from the export.
    hidden->Visible = false;
    new TGraph2D::TBar(&graph, 1);
    AddFunction(graph, std::make_unique<LinearPiece>(-1, 10, 2, 3), "i_1");
    // The unnamed function gets a header cell that is empty, which leaves the header line ending
    // in a tab.
    AddFunction(graph, std::make_unique<LinearPiece>(0.5L, 0));
    auto* line = new TGraph2D::TLine(&graph);
    line->Points = {{0, 1}, {4, 1}};

    // At x = 1.5 the first piece ends (inclusive); 2 .. 3 is the second's;
    // x = 4 is nobody's.
    EXPECT_EQ(Export(graph, 4), Table({"t\ti_1\tv\t",
                                       "0\t0\t400\t0",
                                       "1\t1\t400\t0.5",
                                       "2\t8\t400\t1",
                                       "3\t7\t400\t1.5",
                                       "4\tNan\t400\t2"}));
}

TEST_F(ExportTest, UnnamedFunctionsGetAColumnEach)
{
    x.Max = 1;
    AddFunction(graph, std::make_unique<LinearPiece>(0, 1));
    AddFunction(graph, std::make_unique<LinearPiece>(0, 2));
    AddFunction(graph, std::make_unique<LinearPiece>(0, 3), "c");
    // Each unnamed function has its own column with an empty caption, even when several sit side
    // by side.
    EXPECT_EQ(Export(graph, 1), Table({"t\t\t\tc", "0\t1\t2\t3", "1\t1\t2\t3"}));
}

TEST_F(ExportTest, NumbersAndMissingValues)
{
    x.Min = -1;
    x.Max = 1;
    x.Caption.clear();
    // With exponent 15, beyond the fixed window's 14, the values at -1 and 1 are written as -1E15
    // and 1E15.
    AddFunction(graph, std::make_unique<LinearPiece>(1e15L, 0), "big");
    AddFunction(graph, std::make_unique<LinearPiece>(2.5e-9L, 0), "small");
    // A stray NaN is not the marker: it ends the search and reads "Nan" too.
    class StrayNaN : public IFunction {
    public:
        Extended Value(Extended) const override
        {
            return std::numeric_limits<Extended>::quiet_NaN();
        }
    };
    AddFunction(graph, std::make_unique<StrayNaN>(), "nan");
    // This second "nan" function would give 5, but the stray NaN before it ends the search, so the
    // column reads Nan throughout.
    AddFunction(graph, std::make_unique<LinearPiece>(0, 5), "nan");
    EXPECT_EQ(Export(graph, 2), Table({"\tbig\tsmall\tnan",
                                       "-1\t-1E15\t-2.5E-9\tNan",
                                       "0\t0\t0\tNan",
                                       "1\t1E15\t2.5E-9\tNan"}));
}

TEST_F(ExportTest, OnlyTheCaptionWithoutFunctions)
{
    x.Max = 2;
    EXPECT_EQ(Export(graph, 2), Table({"t", "0", "1", "2"}));
}

TEST_F(ExportTest, AppendsAtTheStreamPosition)
{
    x.Max = 1;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The export writes after the bytes already in the buffer and leaves the device open.
    buffer.write("head\r\n");
    graph.ExportTable(buffer, 1);
    EXPECT_EQ(buffer.data(), QByteArray("head\r\n") + Table({"t", "0", "1"}));
    EXPECT_TRUE(buffer.isOpen());
}

TEST_F(ExportTest, RefusalsWriteNothing)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AddFunction(graph, std::make_unique<LinearPiece>(1, 0), "f");

    // Step counts of 0 and below throw before any byte reaches the buffer.
    for (int steps : {0, -5}) {
        EXPECT_THROW(graph.ExportTable(buffer, steps), std::runtime_error);
        EXPECT_TRUE(buffer.data().isEmpty());
    }

    // A second X axis makes the export refuse with the message checked below, still without
    // writing.
    new TGraph2D::TAxis(0, &graph);
    try {
        graph.ExportTable(buffer, 10);
        ADD_FAILURE() << "no error for a second X axis";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Export for more than one X-Axis not implemented!");
    }
    EXPECT_TRUE(buffer.data().isEmpty());
}

TEST_F(ExportTest, StreamErrorsReachTheCaller)
{
    // The buffer is never opened, so the write fails and must surface as a runtime_error.
    QBuffer closed;
    EXPECT_THROW(graph.ExportTable(closed, 10), std::runtime_error);
}

}  // namespace
