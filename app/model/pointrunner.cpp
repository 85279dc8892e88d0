/*
 * Gives the runner a worker count of one or more.
 */
#include "pointrunner.h"

#include <QThread>

namespace srccalc {

int DefaultThreadCount()
{
    return std::max(1, QThread::idealThreadCount());
}

}  // namespace srccalc
