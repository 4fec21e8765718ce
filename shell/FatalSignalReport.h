#pragma once

#include <csignal>
#include <cstddef>
#include <ctime>

// The report that a fatal signal leaves in the day's debug file before the process ends:
//
//   [yyyy-MM-dd hh:mm:ss ddd] Debug: "sigid:11\r\nObtained 9 stack frames.nm\r\n<frame>\r\n...\r\n" \n
//
// A signal can interrupt any code, the debug log's writer and the memory allocator included, so the handler may not
// wait on any lock they hold: it uses only async-signal-safe system calls on storage set aside in advance. Whatever
// needs the heap or a lock (the debug folder's descriptor, the time-zone offset, the day names, the loading of the
// unwinder by a first backtrace()) is done by prepare() at start-up. The handler works out the day's file name from
// time() itself, so the report lands in the right file however long the process has been running.
namespace FatalSignalReport {

// The handled signals, in the order they are installed: terminate, segmentation fault, interrupt, broken pipe,
// bus error, illegal instruction, abort, alarm; then hang-up and quit, whose default action would end the process
// as surely but leave the heaters and LEDs as a run drove them.
constexpr int HandledSignals[] = {SIGTERM, SIGSEGV, SIGINT, SIGPIPE, SIGBUS, SIGILL, SIGABRT, SIGALRM, SIGHUP, SIGQUIT};
// Return addresses captured for one report.
constexpr int MaxFrames = 100;

// Sets aside what the handler needs: a descriptor of the debug log's folder, the local time's offset from UTC and
// the short day names of the log's time stamps, the pipe through which frame texts are produced, and the unwinder.
// Runs on the GUI thread before install(); may run again (a test pointing the app dir elsewhere). False when the
// debug folder cannot be opened (reports are then lost, as any debug line would be).
bool prepare();

// Installs dump() for every handled signal, in list order; a failing installation is logged ("can't catch sig"
// and the number) and skipped.
void install();

// Writes the report for sig with the given return addresses into the day's file for the time now, and gives the
// exit status the process ends with: 0 after a report, 1 when no frame text can be produced (nothing is written
// then). Async-signal-safe; reports of two threads at once are the handler's matter.
int writeReport(int sig, void *const *frames, int count, std::time_t now);

// "DebugLog_yyyyMMdd.txt" for the local day of now under the prepared offset, with its terminating zero; false when
// size is too small. Async-signal-safe.
bool dayFileName(std::time_t now, long utcOffsetSeconds, char *out, std::size_t size);

// The prepared offset of local time from UTC, in seconds.
long preparedUtcOffset();

} // namespace FatalSignalReport

// The handler of the fatal signals: turns the board's heaters and LEDs off (instrument/SafeOutputs.h), captures the
// interrupted thread's return addresses, writes the report and ends the process at once with the report's status,
// without exit-time clean-up.
void dump(int sig, siginfo_t *info, void *context);
