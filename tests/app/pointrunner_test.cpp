// The point runner: every point lands at its own index whatever the number
// of workers, each worker keeps one context of its own, progress counts the
// points, a cancel stops between points, and a point's exception reaches
// the caller.
#include "pointrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace {

using namespace srccalc;

// A context that records the thread it was made on and counts what it did:
// a context shared between workers, or used on another thread, shows.
struct TContext {
    std::thread::id Owner = std::this_thread::get_id();
    int Points = 0;
};

// A point's value depends on its index alone, and costs a little so that
// the workers overlap.
double PointValue(std::size_t Index)
{
    double Sum = 0;
    for (int k = 1; k <= 2000; ++k)
        Sum += std::sin(static_cast<double>(Index) * 0.001 * k) / k;
    return Sum;
}

TEST(PointRunner, PointsLandAtTheirIndexWithAContextPerWorker)
{
    constexpr std::size_t Count = 200;
    std::vector<double> Reference;
    for (std::size_t i = 0; i < Count; ++i)
        Reference.push_back(PointValue(i));

    for (const int Threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(Threads);
        std::atomic<int> Contexts{0};
        std::atomic<int> ForeignUse{0};
        std::atomic<int> ContextPoints{0};
        TPointProgress Progress;
        const auto Make = [&] {
            ++Contexts;
            // Handed back to the runner, which keeps it for the worker's life;
            // counted when the worker ends.
            struct TCounted : TContext {
                std::atomic<int>* Sum;
                explicit TCounted(std::atomic<int>* s) : Sum(s) {}
                ~TCounted() { *Sum += Points; }
            };
            return std::make_unique<TCounted>(&ContextPoints);
        };
        std::vector<double> Points;
        std::vector<char> Done;
        const bool Complete = RunPoints(
            Count, TPointRun{Threads, &Progress}, Make,
            [&](auto& Context, std::size_t Index) {
                if (Context->Owner != std::this_thread::get_id())
                    ++ForeignUse;
                ++Context->Points;
                return PointValue(Index);
            },
            Points, Done);
        EXPECT_TRUE(Complete);
        ASSERT_EQ(Points.size(), Count);
        for (std::size_t i = 0; i < Count; ++i)
            EXPECT_EQ(Points[i], Reference[i]) << "point " << i;
        EXPECT_EQ(std::count(Done.begin(), Done.end(), 1), static_cast<long>(Count));
        EXPECT_EQ(Contexts.load(), Threads);
        EXPECT_EQ(ContextPoints.load(), static_cast<int>(Count)) << "each point ran once";
        EXPECT_EQ(ForeignUse.load(), 0);
        EXPECT_EQ(Progress.Done(), static_cast<int>(Count));
        EXPECT_EQ(Progress.Total(), static_cast<int>(Count));
    }

    // Fewer points than workers: no idle context is made.
    std::atomic<int> Contexts{0};
    std::vector<double> Points;
    std::vector<char> Done;
    RunPoints(
        2, TPointRun{8, nullptr}, [&] { ++Contexts; return 0; },
        [](int&, std::size_t Index) { return PointValue(Index); }, Points, Done);
    EXPECT_EQ(Contexts.load(), 2);
}

// A cancel from a point (as from the window's button, which the workers see
// between points) stops the run: the points done are marked and hold their
// values, the rest are marked as missing, and the run says it is incomplete.
TEST(PointRunner, CancelStopsBetweenPointsAndMarksWhatIsMissing)
{
    constexpr std::size_t Count = 400;
    for (const int Threads : {1, 2}) {
        SCOPED_TRACE(Threads);
        TPointProgress Progress;
        std::vector<double> Points;
        std::vector<char> Done;
        const bool Complete = RunPoints(
            Count, TPointRun{Threads, &Progress}, [] { return 0; },
            [&](int&, std::size_t Index) {
                if (Progress.Done() >= 10)
                    Progress.Cancel();
                return PointValue(Index) + 1;  // never 0, the value of a missing point
            },
            Points, Done);
        EXPECT_FALSE(Complete);
        EXPECT_TRUE(Progress.Cancelled());
        const long Finished = std::count(Done.begin(), Done.end(), 1);
        EXPECT_EQ(Finished, Progress.Done());
        EXPECT_GE(Finished, 10);
        EXPECT_LT(Finished, static_cast<long>(Count) / 2) << "the workers stopped soon after";
        for (std::size_t i = 0; i < Count; ++i)
            EXPECT_EQ(Done[i] != 0, Points[i] != 0) << "point " << i;
    }

    // Cancelled before it starts: nothing is computed.
    TPointProgress Early;
    Early.Cancel();
    std::vector<double> Points;
    std::vector<char> Done;
    int Computed = 0;
    EXPECT_FALSE(RunPoints(
        5, TPointRun{1, &Early}, [] { return 0; },
        [&](int&, std::size_t) { return static_cast<double>(++Computed); }, Points, Done));
    EXPECT_EQ(Computed, 0);
}

TEST(PointRunner, AnExceptionOfAPointReachesTheCaller)
{
    for (const int Threads : {1, 2}) {
        SCOPED_TRACE(Threads);
        std::vector<double> Points;
        std::vector<char> Done;
        EXPECT_THROW(RunPoints(
                         50, TPointRun{Threads, nullptr}, [] { return 0; },
                         [](int&, std::size_t Index) -> double {
                             if (Index == 17)
                                 throw std::runtime_error("point 17");
                             return PointValue(Index);
                         },
                         Points, Done),
                     std::runtime_error);
    }
}

}  // namespace
