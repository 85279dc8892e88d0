// The window's arithmetic reports the faults a trapping FPU would raise and
// lets the no-value marker pass quietly.
#include "arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace srccalc;

namespace {

// One fault case: a label for SCOPED_TRACE, an operation that must throw TArithmeticFault, and the
// exact text its what() must return.
struct FaultCase {
    const char* Name;
    std::function<void()> Operation;
    const char* Text;
};

TEST(Arithmetic, FaultsEndTheOperationWithTheirText)
{
    const Extended Huge = 1e4000L;  // finite in Extended, beyond double
    const FaultCase Cases[] = {
        {"x/0", [] { Divide(1, 0); }, "Division by zero"},
        {"-x/0", [] { Divide(-2.5L, 0); }, "Division by zero"},
        {"0/0", [] { Divide(0, 0); }, "Invalid floating point operation"},
        {"product overflow", [=] { Multiply(Huge, Huge); }, "Floating point overflow"},
        {"quotient overflow", [=] { Divide(Huge, 1e-4000L); }, "Floating point overflow"},
        {"sum overflow", [] { Add(1e4932L, 1e4932L); }, "Floating point overflow"},
        {"narrowing overflow", [=] { ToDouble(Huge); }, "Floating point overflow"},
    };
    // A case that returns normally adds a failure; a TArithmeticFault is caught, so the loop goes
    // on to the next case.
    for (const FaultCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            Case.Operation();
            ADD_FAILURE() << "no fault";
        } catch (const TArithmeticFault& Fault) {
            EXPECT_EQ(std::string(Fault.what()), Case.Text);
        }
    }
}

TEST(Arithmetic, NoValueMarkerPassesQuietly)
{
    // NaNValue is the no-value marker: dividing it by zero or multiplying it by a value beyond
    // double gives NaN, not a fault.
    EXPECT_TRUE(std::isnan(Divide(NaNValue(), 0)));
    EXPECT_TRUE(std::isnan(Divide(1, NaNValue())));
    EXPECT_TRUE(std::isnan(Multiply(NaNValue(), 1e4000L)));
    EXPECT_TRUE(std::isnan(Add(NaNValue(), 1)));
    EXPECT_TRUE(std::isnan(ToDouble(NaNValue())));
}

TEST(Arithmetic, OrdinaryResultsAreExact)
{
    // 1/4 and 10·0.5 are exact in binary, and the sum is compared with the same Extended addition
    // done directly.
    EXPECT_EQ(Divide(1, 4), 0.25L);
    EXPECT_EQ(Multiply(10, 0.5L), 5.0L);
    EXPECT_EQ(Add(3e-6L, 50e-9L), 3e-6L + 50e-9L);
    // Underflow is not a fault: the value just becomes zero.
    EXPECT_EQ(ToDouble(1e-400L), 0.0);
    // 1e300 fits in a double, so narrowing returns it unchanged.
    EXPECT_EQ(ToDouble(1e300L), 1e300);
}

}  // namespace
