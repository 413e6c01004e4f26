// Front-end and in-game sound banks: loaded flags and the callbacks.
#include "audio/sound_banks.h"

namespace {
bool sFrontEnd = false;
bool sInGame = false;
} // namespace

void LoadAemsFrontEnd(SoundLoadCallback callback, void* param) {
    sFrontEnd = true;
    if (callback) callback(param);
}
void UnloadAemsFrontEnd() { sFrontEnd = false; }
void LoadAemsInGame(SoundLoadCallback callback, void* param) {
    sInGame = true;
    if (callback) callback(param);
}
void UnloadAemsInGame() { sInGame = false; }
void InitializeSoundLoad() {}
bool AreAemsFrontEndLoaded() { return sFrontEnd; }
bool AreAemsInGameLoaded() { return sInGame; }
