// Console output and the halt: OSReport prints, OSPanic prints to stderr and stops.
// Tests observe a stop through the stop hook (or with death tests).
#pragma once
#include <cstdarg>

void OSReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OSVReport(const char* fmt, va_list args);
[[noreturn]] void OSPanic(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// A source file as a stop names it: relative to the source tree, whatever path
// the build machine compiled it under ("main/flow/region_loading.cpp"); "?" for null.
const char* PlatformSourceName(const char* file);

// Called with the panic text before the program stops. A hook may record the
// text; if it returns, the program still stops, so death tests see it.
typedef void (*PlatformStopHook)(const char* message);
PlatformStopHook PlatformSetStopHook(PlatformStopHook hook);

// The stop ends the process with this status (no signal, no core file), or,
// for a debugger, by abort when asked to.
constexpr int kPlatformStopExitStatus = 3;
void PlatformStopAborts(bool abort);

// Where OSReport writes: stdout by default; tests may capture it.
typedef void (*PlatformReportSink)(const char* text);
PlatformReportSink PlatformSetReportSink(PlatformReportSink sink);
// Sees every report's text before it is written, from whichever thread
// reports (a pad script's waits read the run's lines). Null for none.
typedef void (*PlatformReportWatcher)(const char* text);
PlatformReportWatcher PlatformSetReportWatcher(PlatformReportWatcher watcher);
