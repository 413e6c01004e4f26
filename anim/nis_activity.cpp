// The cinematic activity's life as an activity: one at a time, made by name.
#include "anim/nis.h"

NISActivity::NISActivity(const Sim::Param&) : Sim::Activity(1), INIS(this) {}

NISActivity::~NISActivity() {}

Sim::IActivity* NISActivity::Construct(Sim::Param param) {
    if (UTL::Singleton<INIS>::mInstance != nullptr) return nullptr;
    return new NISActivity(param);
}

namespace {
const Sim::ActivityFactory::Prototype sPrototype(UCrc32("NISActivity"), &NISActivity::Construct);
}
