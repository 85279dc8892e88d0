// Runs the independent points of a design curve or map on several workers.
//
// Every point is computed by one worker with that worker's own simulation
// context and stored at the point's index, so the outcome does not depend on
// how many workers there are or which of them took which point. A shared
// progress counts the points done and carries a cancel flag that the workers
// read between points (a point that has started is finished).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace srccalc {

// Shared between the workers and whoever watches them (the window's progress
// bar, its Cancel button). Thread-safe.
class TPointProgress {
public:
    int Done() const { return DoneCount.load(std::memory_order_relaxed); }
    int Total() const { return TotalCount.load(std::memory_order_relaxed); }
    void Cancel() { CancelFlag.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return CancelFlag.load(std::memory_order_relaxed); }

    // Called by the runner.
    void Start(int Total)
    {
        TotalCount.store(Total, std::memory_order_relaxed);
        DoneCount.store(0, std::memory_order_relaxed);
    }
    void PointDone() { DoneCount.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<int> DoneCount{0}, TotalCount{0};
    std::atomic<bool> CancelFlag{false};
};

struct TPointRun {
    int Threads = 1;                    // workers, >= 1
    TPointProgress* Progress = nullptr;  // optional
};

// All cores: QThread::idealThreadCount(), at least 1.
int DefaultThreadCount();

// Computes Points[i] = Compute(Context, i) for i in [0, Count) with
// min(Run.Threads, Count) workers; each worker makes its context once with
// MakeContext() on its own thread and keeps it for all its points. With one
// worker everything runs on the calling thread. Returns false when the run
// was cancelled before every point was done; Done[i] then says which points
// hold a value. An exception from a point cancels the others and is rethrown
// here once every worker has stopped.
template <class Point, class MakeContextFn, class ComputeFn>
bool RunPoints(std::size_t Count, const TPointRun& Run, MakeContextFn&& MakeContext,
               ComputeFn&& Compute, std::vector<Point>& Points, std::vector<char>& Done)
{
    Points.assign(Count, Point());
    Done.assign(Count, 0);
    TPointProgress OwnProgress;
    TPointProgress& Progress = Run.Progress ? *Run.Progress : OwnProgress;
    Progress.Start(static_cast<int>(Count));

    std::atomic<std::size_t> Next{0};
    std::exception_ptr Failure;
    std::mutex FailureLock;
    const auto Work = [&] {
        try {
            auto Context = MakeContext();
            for (;;) {
                if (Progress.Cancelled())
                    return;
                const std::size_t Index = Next.fetch_add(1, std::memory_order_relaxed);
                if (Index >= Count)
                    return;
                Points[Index] = Compute(Context, Index);
                Done[Index] = 1;
                Progress.PointDone();
            }
        } catch (...) {
            const std::lock_guard<std::mutex> Hold(FailureLock);
            if (!Failure)
                Failure = std::current_exception();
            Progress.Cancel();
        }
    };

    const std::size_t Workers =
        std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(std::max(Run.Threads, 1)), Count));
    if (Workers == 1) {
        Work();
    } else {
        std::vector<std::thread> Threads;
        Threads.reserve(Workers);
        for (std::size_t k = 0; k < Workers; ++k)
            Threads.emplace_back(Work);
        for (std::thread& Thread : Threads)
            Thread.join();
    }
    if (Failure)
        std::rethrow_exception(Failure);
    for (const char PointDone : Done)
        if (!PointDone)
            return false;
    return true;
}

}  // namespace srccalc
