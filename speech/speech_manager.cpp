#include "speech/speech_manager.h"

namespace Speech {

u8 Manager::m_speechDisable = 0;

namespace {
bool sPlaying[Manager::kNumModules] = {};
Module sModules[Manager::kModules];
int sClears = 0;
} // namespace

bool Manager::IsPlaying(int module) { return module >= 0 && module < kNumModules && sPlaying[module]; }

void Manager::SetPlaying(int module, bool playing) {
    if (module >= 0 && module < kNumModules) sPlaying[module] = playing;
}

void Manager::ClearPlayback() { ++sClears; }

Module* Manager::GetSpeechModule(int index) { return index >= 0 && index < kModules ? &sModules[index] : nullptr; }

int Manager::GetClears() { return sClears; }

void Manager::ResetForTests() {
    sClears = 0;
    // Assigned in place, so pointers from GetSpeechModule stay valid.
    for (Module& m : sModules) m = Module();
    for (bool& p : sPlaying) p = false;
}

} // namespace Speech
