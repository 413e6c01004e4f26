// The garage scene pointer and the garage car loader singleton.
#include "fe/garage/garage_main.h"

FeGarageMain* FeGarageMain::spInstance = nullptr;

namespace {
GarageCarLoader sLoader;
GarageCarLoader* sInstance = nullptr;
} // namespace

GarageCarLoader* GarageCarLoader::GetInstance() { return sInstance; }
GarageCarLoader* GarageCarLoader::Create() { return sInstance = &sLoader; }
void GarageCarLoader::Destroy() { sInstance = nullptr; }
