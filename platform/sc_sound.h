// SC: the console's stored sound-output setting. Here a development setting
// (`SCSoundMode`, registered by the audio system that reads it) stands in
// for the console's stored choice: 0 mono, 1 stereo (the default).
#pragma once
#include "platform/os_types.h"

enum SCSound : u8 { SC_SOUND_MODE_MONO = 0, SC_SOUND_MODE_STEREO = 1 };

// The setting's storage; any value other than 0 counts as stereo.
extern int SCSoundMode;
u8 SCGetSoundMode();
