// The floor of the program's start-up: a process that links Qt Core, creates
// its application object and ends. srccalc's batch mode needs at least this.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication Application(argc, argv);
    return 0;
}
