/*
 * Chooses the worker thread count for point runs: the toolkit's ideal count, but never fewer than
 * one.
 */
#include "pointrunner.h"

#include <QThread>

int DefaultThreadCount()
{
    return std::max(1, QThread::idealThreadCount());
}
