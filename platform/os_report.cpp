// Host console output: stdout for reports, stderr and abort for a panic.
#include "platform/os_report.h"

#include <cstdio>
#include <cstdlib>

namespace {
PlatformStopHook sStopHook = nullptr;
PlatformReportSink sReportSink = nullptr;
}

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
    fprintf(stderr, "PANIC %s:%d: %s\n", file ? file : "?", line, text);
    fflush(stderr);
    if (sStopHook) sStopHook(text);
    std::abort();
}
