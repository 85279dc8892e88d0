// The one place where the program tells the user about an error or shows a
// plain message. Tests and the batch mode replace the handler to capture the
// texts instead of opening message boxes.
#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace srccalc {

class TMessageReport {
public:
    enum class TKind { Error, Information };
    using THandler = std::function<void(TKind, const QString&)>;

    static void ShowError(const QString& Text);
    static void ShowMessage(const QString& Text);

    // Installs Handler (an empty one restores the message boxes) and returns
    // the handler it replaces.
    static THandler SetHandler(THandler Handler);

    // Reports an exception that ended an event handler; the program goes on.
    static void ShowException(const std::exception_ptr& Error);

    // Runs Action and reports whatever it throws. Qt's widget code is built
    // without exception support, so an exception must never unwind through
    // it: every handler that a widget signal calls runs inside Guard.
    template <typename F>
    static void Guard(F&& Action) noexcept
    {
        try {
            Action();
        } catch (...) {
            ShowException(std::current_exception());
        }
    }
};

}  // namespace srccalc
