// The calculator window, started by srccalc: the application object with its
// error report, and the one window. The first argument may name a parameter
// file to open at start; "--batch FILE.ini ..." runs the same window without
// a display instead, for the outputs that need it.
#include "mainwindow.h"
#include "application.h"
#include "batchwindow.h"

int main(int argc, char** argv)
{
    using namespace srccalc;
    if (TBatchRun::Requested(argc, argv))
        return TBatchWindowRun::Main(argc, argv);

    TApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("srccalc"));

    MainWindow Window;
    Window.show();
    return Application.exec();
}
