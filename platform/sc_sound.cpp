// The console's sound-output setting, answered from the host's development setting.
#include "platform/sc_sound.h"

int SCSoundMode = SC_SOUND_MODE_STEREO;

u8 SCGetSoundMode() { return SCSoundMode == 0 ? SC_SOUND_MODE_MONO : SC_SOUND_MODE_STEREO; }
