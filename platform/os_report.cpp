// Host console output: stdout for reports; a panic prints to stderr and ends the
// process with the stop status.
#include "platform/os_report.h"

#include <cstdio>
#include <cstdlib>

namespace {
PlatformStopHook sStopHook = nullptr;
PlatformReportSink sReportSink = nullptr;
bool sStopAborts = false;
}

void PlatformStopAborts(bool abort) { sStopAborts = abort; }

PlatformStopHook PlatformSetStopHook(PlatformStopHook hook) {
    PlatformStopHook old = sStopHook;
    sStopHook = hook;
    return old;
}

PlatformReportSink PlatformSetReportSink(PlatformReportSink sink) {
    PlatformReportSink old = sReportSink;
    sReportSink = sink;
    return old;
}

void OSVReport(const char* fmt, va_list args) {
    char text[1024];
    vsnprintf(text, sizeof(text), fmt, args);
    if (sReportSink) {
        sReportSink(text);
        return;
    }
    fputs(text, stdout);
    fflush(stdout);
}

void OSReport(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OSVReport(fmt, args);
    va_end(args);
}

void OSPanic(const char* file, int line, const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    fflush(stdout);
    fprintf(stderr, "PANIC %s:%d: %s\n", file ? file : "?", line, text);
    fflush(stderr);
    if (sStopHook) sStopHook(text);
    if (sStopAborts) std::abort();
    // Other threads may still be inside the statics exit handlers would destroy.
    std::_Exit(kPlatformStopExitStatus);
}
