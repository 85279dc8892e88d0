// The window tests need the program's own application object, so that an
// exception leaving an event handler reaches its error report.
#include "application.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include "../commalocale.h"

int main(int argc, char** argv)
{
    // CTest lists the cases by running the program before it sets the
    // test's environment; without a display that listing must not fail.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication Application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (CommaRunIsBroken())
        return 1;
    return RUN_ALL_TESTS();
}
