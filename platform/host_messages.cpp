// Keeps the host libraries' stderr lines out of the console: stderr goes to an
// anonymous file for the scope's length, then back, and the file's lines are
// reported or dropped.
#include "platform/host_messages.h"

#include "platform/os_report.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {
bool sTrace = false;
int sDepth = 0;
int sCapture = -1;
std::atomic<int> sSavedStderr{-1}; // read by a stop on any thread

void ReportKept(int fd) {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, size_t(n));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) OSReport("host: %.*s\n", int(end - start), text.c_str() + start);
        start = end + 1;
    }
}
} // namespace

void PlatformTraceHostMessages(bool trace) { sTrace = trace; }

PlatformQuietHostMessages::PlatformQuietHostMessages() {
    if (sDepth++ > 0) return;
    fflush(stderr);
    int capture = memfd_create("kerbline-host-messages", MFD_CLOEXEC);
    if (capture < 0) return; // then the lines show, as they would anyway
    int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || dup2(capture, 2) < 0) {
        if (saved >= 0) close(saved);
        close(capture);
        return;
    }
    sCapture = capture;
    sSavedStderr.store(saved);
}

PlatformQuietHostMessages::~PlatformQuietHostMessages() {
    if (--sDepth > 0) return;
    fflush(stderr);
    PlatformRestoreStderr();
    if (sCapture < 0) return;
    if (sTrace) ReportKept(sCapture);
    close(sCapture);
    sCapture = -1;
}

void PlatformRestoreStderr() {
    int saved = sSavedStderr.exchange(-1);
    if (saved < 0) return;
    dup2(saved, 2);
    close(saved);
}
