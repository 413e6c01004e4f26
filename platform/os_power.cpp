// Power, reset and leaving, on the host.
#include "platform/os_power.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os_report.h"

namespace {
std::atomic<OSPowerCallback> sPowerCallback{nullptr};
// Set by a press that finds no callback. It is a flag and not a count, so several early presses
// are delivered as one.
volatile sig_atomic_t sPowerPending = 0;
std::atomic<bool> sReset{false};
PlatformLeaveHook sLeaveHook = nullptr;
// Only the pointer is kept, so the array must stay valid until OSRestart. While it is null, a
// restart just ends the program with status 0.
char** sRestartArgv = nullptr;

void OnSignal(int) { PlatformPressPowerButton(); }

const char* LeaveName(PlatformLeave how) {
    switch (how) {
    case PlatformLeave::kRestart: return "restart";
    case PlatformLeave::kReturnToMenu: return "return to the system menu";
    case PlatformLeave::kShutdown: return "shut down";
    case PlatformLeave::kReboot: return "reboot";
    }
    return "leave";
}

// False only when a test's hook keeps the program running.
bool RunLeaveHook(PlatformLeave how) {
    OSReport("system: %s\n", LeaveName(how));
    // The hook runs before the flushes so that what it prints also gets out: neither _Exit nor
    // execv writes out stdio buffers.
    if (sLeaveHook && !sLeaveHook(how)) return false;
    fflush(stdout);
    fflush(stderr);
    return true;
}

// Skips exit handlers and static destructors, so RunLeaveHook has to come first.
[[noreturn]] void Leave() { std::_Exit(0); }

} // namespace

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback) {
    // Installed before the pending flag is tested: a signal interrupting this thread after the
    // exchange calls the new callback itself, and one before it has left the flag set.
    OSPowerCallback old = sPowerCallback.exchange(callback);
    if (callback && sPowerPending) {
        sPowerPending = 0;
        callback();
    }
    return old;
}

namespace {
std::atomic<bool> sPowerWasPressed{false};
} // namespace

bool PlatformPowerButtonWasPressed() { return sPowerWasPressed; }

void PlatformPowerButtonForgetForTests() { sPowerWasPressed = false; }

void PlatformPressPowerButton() {
    // Stays set after the press is delivered, unlike sPowerPending.
    sPowerWasPressed = true;
    OSPowerCallback cb = sPowerCallback.load();
    if (cb) cb();
    else sPowerPending = 1;
}

void PlatformInstallPowerSignals() {
    // SDL would turn these signals into a quit event of its own; the handler here
    // presses the button whichever queue is read, and a second signal still ends the run.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND restores a signal's default action once it is delivered, separately for SIGINT
    // and SIGTERM. SA_RESTART lets many interrupted system calls resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool OSGetResetButtonState() { return sReset.load(); }
void PlatformSetResetButton(bool down) { sReset = down; }

PlatformLeaveHook PlatformSetLeaveHook(PlatformLeaveHook hook) {
    PlatformLeaveHook old = sLeaveHook;
    sLeaveHook = hook;
    return old;
}

void PlatformSetRestartArguments(int, char** argv) { sRestartArgv = argv; }

void OSRestart(u32) {
    if (!RunLeaveHook(PlatformLeave::kRestart)) return;
    if (sRestartArgv) {
        // Returns only on failure, hence the error exit straight after it.
        execv("/proc/self/exe", sRestartArgv);
        std::fprintf(stderr, "kerbline: the restart cannot run the program again (%s)\n", std::strerror(errno));
        std::_Exit(1);
    }
    Leave();
}

void OSReturnToMenu() {
    if (RunLeaveHook(PlatformLeave::kReturnToMenu)) Leave();
}
void OSShutdownSystem() {
    if (RunLeaveHook(PlatformLeave::kShutdown)) Leave();
}
void OSRebootSystem() {
    if (RunLeaveHook(PlatformLeave::kReboot)) Leave();
}
