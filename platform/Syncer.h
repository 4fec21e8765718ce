#pragma once

// Flushes the file systems. On the board this is sync(2); on a host it flushes only the file system of the app
// dir. Every call is counted, so tests can check how often a step flushed.
class Syncer
{
public:
    static void sync();
    static int count();
    static void resetCount();
    // Tests turn the real flush off; the count still goes up.
    static void setReal(bool real);
};
