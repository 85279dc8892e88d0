// The calculator's command. "--batch FILE.ini ..." runs the batch mode: its
// numbers here, on Qt Core and the model alone; anything else, the window
// included, is the window program's, which replaces this process.
#include "batch.h"
#include "windowprogram.h"

int main(int argc, char** argv)
{
    using namespace srccalc;
    if (TBatchRun::Requested(argc, argv))
        return TBatchRun::Main(argc, argv);
    return RunWindowProgram(argv);
}
