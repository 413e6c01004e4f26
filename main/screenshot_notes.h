// What each screenshot shows, for whoever reads the pictures back: the log
// gets view 1's matrices and every car's published position of the frame the
// picture holds, so a car's place on screen can be worked out without the GPU,
// and in a race its clock and the race time its HUD prints.
#pragma once

// Called once a frame after its retrace: reports the frame a screenshot just
// written holds, then keeps this frame's for the next retrace to show.
void NoteScreenshotFrame();
// The notes are printed only when traced (--trace-screenshots); off by default.
void SetScreenshotNotesTrace(bool trace);
