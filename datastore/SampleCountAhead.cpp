#include "SampleCountAhead.h"

#include "DbConnection.h"
#include "SampleInfoAccess.h"

SampleCountAhead::~SampleCountAhead() { wait(); }

void SampleCountAhead::run()
{
    SampleInfoAccess::countAhead();
    // The thread's connection goes with it; nothing else runs on this thread.
    DbConnection::closeThisThread();
}
