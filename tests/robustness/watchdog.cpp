/*
 * A background thread waits until armed, then until the deadline, and aborts with the description
 * if that passes while still armed. Arm, Disarm and the destructor change state under the mutex,
 * then notify so the thread re-evaluates.
 */
#include "watchdog.h"

#include <cstdio>
#include <cstdlib>

TWatchdog::TWatchdog() : Thread([this] { Watch(); }) {}

TWatchdog::~TWatchdog()
{
    {
        const std::lock_guard Lock(Mutex);
        // Set under the lock so the thread cannot check it and then miss the notify before
        // waiting.
        Stopping = true;
    }
    Changed.notify_all();
    Thread.join();
}

void TWatchdog::Arm(double Seconds, std::string What)
{
    {
        const std::lock_guard Lock(Mutex);
        Armed = true;
        Deadline = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(Seconds));
        Description = std::move(What);
    }
    Changed.notify_all();
}

void TWatchdog::Disarm()
{
    {
        const std::lock_guard Lock(Mutex);
        Armed = false;
    }
    Changed.notify_all();
}

void TWatchdog::Watch()
{
    std::unique_lock Lock(Mutex);
    while (!Stopping) {
        if (!Armed) {
            Changed.wait(Lock);
            continue;
        }
        // Timeout alone isn't enough: a re-Arm may have moved Deadline later, so Armed and the
        // clock are checked again.
        if (Changed.wait_until(Lock, Deadline) == std::cv_status::timeout && Armed &&
            std::chrono::steady_clock::now() >= Deadline) {
            std::fprintf(stderr, "hang: %s\n", Description.c_str());
            std::fflush(stderr);
            std::abort();
        }
    }
}
