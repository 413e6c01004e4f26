// Inside the pad layer: the SDL back end's entry points (only pad_sdl.cpp
// includes SDL) and the remote state every back end fills.
#pragma once
#include "platform/pad/pad_script.h"

bool PadSdlStart();
void PadSdlStop();
// Takes the events that arrived and fills the state of the four ports.
void PadSdlFrame(PadScriptState (&ports)[4]);
void PadSdlMotor(int port, bool on);

// Remote tilt as an acceleration of 1 g: `left` and `forward` in -1..1, a full
// deflection being an eighth of a turn (the keyboard's and the right stick's tilt).
void PadTiltToAcc(float left, float forward, float (&acc)[3]);
