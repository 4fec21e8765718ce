#pragma once

#include <functional>

class TestAccess;

// Flushes the file systems. On the board this is sync(2); on a host it flushes only the file system of the app
// dir. Every call is counted, so tests can check how often a step flushed.
class Syncer
{
public:
    static void sync();
    static int count();

private:
    // Set only by tests, through TestAccess.
    friend class TestAccess;
    static void resetCount();
    // Tests turn the real flush off; the count still goes up.
    static void setReal(bool real);
    // Called at the start of every sync: a test may end the process there, as a power cut would, or count the steps
    // of an operation. An empty function removes it. Other threads may sync meanwhile: the set returns once no call
    // of the old hook is under way, so whatever that hook captured may go from then on.
    static void setHook(std::function<void()> hook);
};
