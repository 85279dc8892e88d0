// The calculator: the application object with its error report, and the one
// window. The first argument may name a parameter file to open at start.
#include "Unit1.h"
#include "application.h"

int main(int argc, char** argv)
{
    TApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("srccalc"));

    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
