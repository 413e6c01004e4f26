// The game's layer over the console at start-up: the operating-system
// services in order, the video mode, the disc-error task and the power button.
#pragma once

extern void* arenaLo;                     // the OS arena start at start-up
extern volatile bool PowerButtonPressed;  // set by the power callback

// Start-up, from InitializeEverything.
void InitPlatform();
// Video mode 1 (60 Hz) when the console's EURGB60 setting is on, else the
// build region's mode; then the renderer's display system. Run by the
// renderer's start-up.
void InitDisplaySystem();
void PowerCallback();
void EnableInterrupts();
void ServicePlatform(); // empty
