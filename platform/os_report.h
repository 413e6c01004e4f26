// Console output and the halt: OSReport prints, OSPanic prints and stops.
// Tests observe a stop through the stop hook (or with death tests).
#pragma once
#include <cstdarg>

void OSReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OSVReport(const char* fmt, va_list args);
[[noreturn]] void OSPanic(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Called with the panic text before the program stops. A hook may record the
// text; if it returns, the program still stops (abort), so death tests see it.
typedef void (*PlatformStopHook)(const char* message);
PlatformStopHook PlatformSetStopHook(PlatformStopHook hook);

// Where OSReport writes: stdout by default; tests may capture it.
typedef void (*PlatformReportSink)(const char* text);
PlatformReportSink PlatformSetReportSink(PlatformReportSink sink);
