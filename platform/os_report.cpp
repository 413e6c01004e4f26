// Host console output: stdout for reports; a panic prints to stderr and ends the
// process with the stop status.
#include "platform/os_report.h"
#include "platform/os_report_error.h"

#include "platform/host_messages.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef KL_SOURCE_ROOT
#define KL_SOURCE_ROOT ""
#endif

namespace {
PlatformStopHook sStopHook = nullptr;
PlatformReportSink sReportSink = nullptr;
std::atomic<PlatformReportWatcher> sReportWatcher{nullptr};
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

PlatformReportWatcher PlatformSetReportWatcher(PlatformReportWatcher watcher) { return sReportWatcher.exchange(watcher); }

void OSVReport(const char* fmt, va_list args) {
    char text[1024];
    vsnprintf(text, sizeof(text), fmt, args);
    if (PlatformReportWatcher watcher = sReportWatcher.load()) watcher(text);
    if (sReportSink) {
        sReportSink(text);
        return;
    }
    fputs(text, stdout);
    fflush(stdout);
}

void OSReportError(const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (sReportSink) {
        sReportSink(text);
        return;
    }
    fputs(text, stderr);
    fflush(stderr);
}

void OSReport(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OSVReport(fmt, args);
    va_end(args);
}

const char* PlatformSourceName(const char* file) {
    if (!file) return "?";
    // Compiled from the tree's absolute path, or from one relative to the build
    // directory (a compiler cache rewrites it so): either way, the tree's part.
    const size_t root = std::strlen(KL_SOURCE_ROOT);
    if (root > 0 && std::strncmp(file, KL_SOURCE_ROOT, root) == 0 && file[root] == '/') return file + root + 1;
    for (;;) {
        if (std::strncmp(file, "./", 2) == 0) file += 2;
        else if (std::strncmp(file, "../", 3) == 0) file += 3;
        else return file;
    }
}

void OSPanic(const char* file, int line, const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    fflush(stdout);
    PlatformRestoreStderr();
    fprintf(stderr, "PANIC %s:%d: %s\n", PlatformSourceName(file), line, text);
    fflush(stderr);
    if (sStopHook) sStopHook(text);
    if (sStopAborts) std::abort();
    // Other threads may still be inside the statics exit handlers would destroy.
    std::_Exit(kPlatformStopExitStatus);
}
