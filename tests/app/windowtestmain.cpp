// The window tests need the program's own application object, so that an
// exception leaving an event handler reaches its error report.
#include "application.h"

#include <gtest/gtest.h>

#include "../commalocale.h"

int main(int argc, char** argv)
{
    TApplication Application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (CommaRunIsBroken())
        return 1;
    return RUN_ALL_TESTS();
}
