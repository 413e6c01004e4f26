// The console's audio interface: the output stage the voice engine's frames
// go to. Here the audio device (audio_device.h) is that stage, so these only
// record that the driver started and reset it.
#pragma once
#include "platform/os_types.h"

void AIInit(u8* stack); // the console passes null: no stack of its own for the AI
void AIReset();
bool AIIsInitialized();
