// The input module singleton.
#include "main/input/io_module.h"

namespace {
IOModule sIOModule;
}

IOModule* IOModule::GetIOModule() { return &sIOModule; }

void IOModule::Update() {
    if (mUpdating) ++mPolls;
}
