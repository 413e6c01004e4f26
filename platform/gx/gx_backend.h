// Where the graphics calls go: a back end runs each flushed stretch of the
// command stream. The recorder keeps what was run (tests without GL); the GL
// executor (gx_gl.h) draws it. With no back end, flushed commands are dropped.
#pragma once
#include "platform/os_types.h"

class GxBackend {
  public:
    virtual ~GxBackend() = default;
    // EFB size from GXInit, before any stream.
    virtual void Reset(u32 efbWidth, u32 efbHeight) = 0;
    // stream: size bytes of commands, valid only during the call.
    virtual void Execute(const u8* stream, u32 size) = 0;
    // The last draw-sync token the back end has passed.
    virtual u16 DrawSyncToken() const = 0;
};

// Installs the back end for every later flush (null: none). The caller owns it.
void GxSetBackend(GxBackend* backend);
GxBackend* GxGetBackend();
