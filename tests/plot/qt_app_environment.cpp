// One QApplication for the whole test program, created before the first test
// and destroyed after the last (gtest_main provides main()).
#include <QApplication>

#include <gtest/gtest.h>

#include "../commalocale.h"

#include <memory>


namespace {
class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        app = std::make_unique<QApplication>(argc, argv);
        if (CommaRunIsBroken())
            GTEST_FAIL() << "the comma-locale run needs a real comma locale";
    }
    void TearDown() override { app.reset(); }

private:
    int argc = 1;
    char name[16] = "srccalc-tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

[[maybe_unused]] testing::Environment* const registered =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
}  // namespace
