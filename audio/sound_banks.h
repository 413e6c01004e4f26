// Sound data as the game flow loads it: the front-end and in-game sound banks.
// No sound library runs yet: a load completes at once and calls back.
#pragma once

typedef void (*SoundLoadCallback)(void* param);

void LoadAemsFrontEnd(SoundLoadCallback callback, void* param);
void UnloadAemsFrontEnd();
void LoadAemsInGame(SoundLoadCallback callback, void* param);
void UnloadAemsInGame();
void InitializeSoundLoad();
bool AreAemsFrontEndLoaded();
bool AreAemsInGameLoaded();
