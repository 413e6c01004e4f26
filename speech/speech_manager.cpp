#include "speech/speech_manager.h"

namespace Speech {
namespace {
Module sModules[Manager::kModules];
int sClears = 0;
} // namespace

void Manager::ClearPlayback() { ++sClears; }

Module* Manager::GetSpeechModule(int index) {
    return index >= 0 && index < kModules ? &sModules[index] : nullptr;
}

int Manager::GetClears() { return sClears; }

void Manager::ResetForTests() {
    sClears = 0;
    for (Module& m : sModules) m = Module();
}

} // namespace Speech
