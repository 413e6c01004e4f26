// The photo-mode screen's package messages, made with the front end's statics.
#include "fe/ingame/photo_mode.h"

#include "fe/engine/core/fe_list.h"

const u32 kPhotoModeWideScreen = FEHashUpper("SET_WIDESCREEN");
const u32 kPhotoModeStandardScreen = FEHashUpper("SET_STANDARD");
const u32 kPhotoModeStartMessage = FEHashUpper("START");
