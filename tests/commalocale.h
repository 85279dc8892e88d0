// The C library's German locale, where printf-style conversions write ','.
// A number writer that leans on them breaks only there, so the tests that
// guard against it must run in the real locale, not merely with Qt told to
// use a comma: scripts/setup.sh generates it.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// On the CI machine a missing locale is a fault of the set-up, not a reason
// to test less.
inline bool RunningInCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

inline bool CLibraryWritesComma()
{
    const std::lconv* conventions = std::localeconv();
    return conventions && std::strcmp(conventions->decimal_point, ",") == 0;
}

// Switches the whole C library to the German locale for one scope and back.
class TCommaLocaleScope {
public:
    TCommaLocaleScope()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        Saved = current ? current : "C";
        Active = std::setlocale(LC_ALL, kCommaLocale) != nullptr && CLibraryWritesComma();
        if (!Active)
            std::setlocale(LC_ALL, Saved.c_str());
    }
    ~TCommaLocaleScope() { std::setlocale(LC_ALL, Saved.c_str()); }
    TCommaLocaleScope(const TCommaLocaleScope&) = delete;
    TCommaLocaleScope& operator=(const TCommaLocaleScope&) = delete;

    bool Active = false;

private:
    std::string Saved;
};

// In a test body: fails under CI=true, skips elsewhere, when the locale is
// missing from this machine.
#define REQUIRE_COMMA_LOCALE(scope)                                                         \
    do {                                                                                    \
        if (!(scope).Active) {                                                              \
            if (RunningInCi())                                                              \
                FAIL() << kCommaLocale << " is not installed; run scripts/setup.sh";        \
            GTEST_SKIP() << kCommaLocale << " is not installed; run scripts/setup.sh";      \
        }                                                                                   \
    } while (false)

// The test runs that CTest starts with LC_ALL=de_DE.UTF-8 (the "_comma"
// runs) check once, after the toolkit has applied the environment's locale,
// that the C library really switched. True when the run must fail: the
// locale is missing on the CI machine.
inline bool CommaRunIsBroken()
{
    const char* requested = std::getenv("LC_ALL");
    if (!requested || std::strcmp(requested, kCommaLocale) != 0 || CLibraryWritesComma())
        return false;
    std::fprintf(stderr, "%s: LC_ALL=%s but the C library has no such locale; run scripts/setup.sh\n",
                 RunningInCi() ? "error" : "warning", kCommaLocale);
    return RunningInCi();
}
