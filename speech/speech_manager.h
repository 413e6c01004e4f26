// The speech manager as its callers outside speech/ include it.
#pragma once
#include "speech/manager/speech_manager.h"
