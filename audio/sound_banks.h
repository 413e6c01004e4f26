// Sound data as the game flow loads it: the front-end and in-game sound banks.
// The in-game load reads the sample bank and registers it with the sound
// library before it calls back; the front-end load still completes at once.
#pragma once

typedef void (*SoundLoadCallback)(void* param);

void LoadAemsFrontEnd(SoundLoadCallback callback, void* param);
void UnloadAemsFrontEnd();
void LoadAemsInGame(SoundLoadCallback callback, void* param);
void UnloadAemsInGame();
void InitializeSoundLoad();
bool AreAemsFrontEndLoaded();
bool AreAemsInGameLoaded();

// The in-game sample bank on the disc, and its library handle (-1 when not registered).
constexpr const char* kInGameSoundBank = "SOUND\\INGAME.BNK";
int GetInGameSoundBankHandle();
