#include "speech/speech_manager.h"

namespace Speech {

u8 Manager::m_speechDisable = 0;

namespace {
bool sPlaying[Manager::kNumModules] = {};
} // namespace

bool Manager::IsPlaying(int module) { return module >= 0 && module < kNumModules && sPlaying[module]; }

void Manager::SetPlaying(int module, bool playing) {
    if (module >= 0 && module < kNumModules) sPlaying[module] = playing;
}

} // namespace Speech
