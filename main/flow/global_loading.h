// Data that stays loaded for the whole run, brought in during start-up: the
// chunk bundle built into the program, the boot textures and the global
// bundles, with the boot loading screens drawn between start-up steps. So far
// only the built-in bundle is loaded; the global bundles, vaults and boot
// textures come with the game flow's loading chains.
#pragma once

// Moves the built-in bundle up to a 128-byte boundary of its own storage and loads its chunks in place.
void LoadGlobalAChunks();
bool GlobalAChunksLoaded();
void LoadUniqueBootTextures();
void LoadGlobalChunks();

constexpr int kBootLoadingScreens = 4;
extern const char* const BootLoadingScreenNames[kBootLoadingScreens];
// Draws boot loading screen `index` (label: development reports only); nothing
// while the wrist-strap screen is showing.
void BootLoadingScreen(int index, const char* label = nullptr);
void PopBootLoadingScreen(const char* label);
int GetBootLoadingScreensDrawn();
