// Start-up and per-frame services of the front-end engine.
#include "fe/engine/fe_services.h"

namespace {
bool sPackageManagerInitialized = false;
}

void FEPackageManager::Init() { sPackageManagerInitialized = true; }
bool FEPackageManager::IsInitialized() { return sPackageManagerInitialized; }

cFEngJoyInput* cFEngJoyInput::mInstance = nullptr;

void cFEngJoyInput::HandleJoy() { ++mHandled; }

unsigned FEngGetActiveScreensChecksum() { return 0; }

void DetectMacroPause(unsigned, const char*) {}
