// The renderer's synchronisation with code that frees or moves memory it may
// still read: the wait until the graphics processor is done (with the
// switches that suppress it), the render frame counter, the table fix-up after
// chunks load or unload, and the duplicate-model allowance while section
// chunks load or move. Waits are counted.
#pragma once

// Set while a caller has already synchronised: the wait (or its frame-buffer-swap part) is skipped.
extern unsigned char WaitUntilRenderingDoneDisabled;
extern unsigned char WaitForFrameBufferSwapDisabled;
void eWaitUntilRenderingDone(); // waits for the graphics processor unless suppressed
void NoteRenderingWait();       // counts a wait that was not suppressed
int eGetNumRenderingWaits(); // waits that were not suppressed

// Raised while loaders may see a model or texture a second time.
extern int AllowDuplicateSolids;
void SetDuplicateTextureWarning(bool on);
bool GetDuplicateTextureWarning();

// The chunk walker's fix-up of the renderer's tables, counted.
int eGetNumTableFixUps();
