// What the host's own libraries print: SDL, its ALSA and Wayland back ends,
// EGL and Mesa write lines of their own to stderr while the display, the sound
// and the controllers start and stop. Those lines are no part of the game's
// console: a quiet scope keeps them, and they are printed only when traced.
#pragma once

// Traced, the kept lines are reported ("host: LINE") when their scope closes;
// untraced they are dropped.
void PlatformTraceHostMessages(bool trace);

// While one is open (main thread; scopes nest), anything written to the
// process's stderr is kept instead of shown. A stop (OSPanic) inside the scope
// puts stderr back first, so its message is never lost.
class PlatformQuietHostMessages {
public:
    PlatformQuietHostMessages();
    ~PlatformQuietHostMessages();
    PlatformQuietHostMessages(const PlatformQuietHostMessages&) = delete;
    PlatformQuietHostMessages& operator=(const PlatformQuietHostMessages&) = delete;
};

// For the stop: stderr back on the console if a quiet scope holds it.
void PlatformRestoreStderr();
