// Ends the process with a message when a piece of work overruns its time:
// the window's simulation runs on the calling thread and cannot be
// interrupted, so a hang would otherwise only show as a test timeout with no
// hint of the input that caused it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class TWatchdog {
public:
    TWatchdog();
    ~TWatchdog();

    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

    // From now on, Seconds may pass before Disarm; after that the process
    // prints What and aborts.
    void Arm(double Seconds, std::string What);
    void Disarm();

private:
    void Watch();

    std::mutex Mutex;
    std::condition_variable Changed;
    bool Armed = false;
    bool Stopping = false;
    std::chrono::steady_clock::time_point Deadline;
    std::string Description;
    std::thread Thread;   // last: starts once the members above exist
};
