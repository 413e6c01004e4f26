// The renderer as start-up and the frame reach it: its start-up calls, the
// per-frame scratch buffers, the display frame and the loading of render
// connections. There is no display yet: a frame is counted, not drawn.
#pragma once

namespace Render {
// Start-up: anim engine, lights, flares; sets up the display system through
// the hook the platform layer installs (the platform chooses the video mode).
void Init();
void SetDisplaySystemInit(void (*init)());
bool IsInitialized();
} // namespace Render

void ClearXenonEmitters();
void eMathInit();
void InitWorldModels();
namespace EmitterSystem {
void Init(); // particle emitters and their pools
}

// The display system for a TV format: 0 = 50 Hz, 1 = 60 Hz.
void eSetDisplaySystem(int mode);
int eGetDisplaySystem(); // -1 until set

// Per-frame scratch memory: two equal buffers used alternately.
unsigned eGetDesiredFrameMallocBufferSize(bool splitScreen); // 1,536,000; the argument is ignored
// Two buffers of half the total rounded down to 16 bytes, from the pooled heap with allocFlags.
void eAllocateFrameMallocBuffers(unsigned totalSize, int allocFlags);
void eFreeFrameMallocBuffers();
unsigned eGetCurrentFrameMallocBufferSize(); // the total last allocated, 0 when freed

// Renders and presents one frame of all views and overlays.
void eDisplayFrame();
int eGetFrameCounter();

namespace RenderConn {
void UpdateLoading(); // advances the loading of vehicle render connections
}

void MaybePrintUnusedTextures(); // development report; nothing to report

// The pieces of a 2-D frame (the disc-error screen draws one): orthographic
// matrices, vertex format, the basic 2-D graphics state (the engine's
// __InitGXlite: a name C++ reserves, so spelled without the underscores) and
// the scene bracket. Nothing is drawn yet: scenes are counted.
void eSetOrthographicMatrixToHW();
void vsVtxAttrFmt(int format);
void InitGXlite();
void eBeginScene();
void eEndScene();
int eGetScenesDrawn(); // scenes begun and ended
