// The engine-bank mapping: at each commit of newly arrived AI and cop cars,
// at most three engine banks are chosen (engines of one family share one, a
// cop engine is kept back when cops can appear) and every car is told the
// engine it plays; a car that goes takes its engine's bank with it when no
// other car plays it.
#include "audio/system/sound_states.h"

#include "audio/system/audiosystem_format.h"
#include "audio/system/uqx_sound.h"
#include "sim/attrib/attrib.h"

#include <algorithm>
#include <cstring>

u32 CSTATEMGR_CarState::FinalEngines[kMaxFinalEngines] = {};
int CSTATEMGR_CarState::NumFinalEngines = 0;
u32 CSTATEMGR_CarState::FinalCopV8Engines[kMaxFinalEngines] = {};
int CSTATEMGR_CarState::NumFinalCopV8Engines = 0;
CSTATEMGR_CarState::EngineMappingPair CSTATEMGR_CarState::FinalMapping[kMaxPairs24] = {};
int CSTATEMGR_CarState::NumFinalMapping = 0;
CSTATEMGR_CarState::EngToCarStruct CSTATEMGR_CarState::EngineToCarMapping[kMaxPairs24] = {};
int CSTATEMGR_CarState::NumEngineToCarMapping = 0;

namespace {

template <class T>
T EngineValue(u32 engine, u32 key) {
    T v{};
    const Attrib::Collection* c = Attrib::FindCollectionWithDefault(CarAudioKeys::kEngineAudioClass, engine);
    if (!c) return v;
    const Attrib::Instance i(c);
    if (const void* p = i.GetAttributePointer(key, 0)) std::memcpy(&v, p, sizeof v);
    return v;
}

float DataPriority(u32 engine) { return EngineValue<float>(engine, CSTATEMGR_CarState::kEnginePriorityKey); }
int DataFamily(u32 engine) { return EngineValue<s32>(engine, CSTATEMGR_CarState::kEngineFamilyKey); }

u32 EngineOfCar(const UqX_CarState& car) { return car.mEngineAudio ? car.mEngineAudio->GetCollection() : 0u; }

void PlayEngine(UqX_CarState& car, u32 engine) {
    const Attrib::Collection* c = Attrib::FindCollectionWithDefault(CarAudioKeys::kEngineAudioClass, engine);
    if (!c) return;
    delete car.mEngineAudio;
    car.mEngineAudio = new Attrib::Instance(c);
}

// No race parameters are offered to game audio yet: cops count as possible.
bool CopsAlwaysPossible() { return true; }

int AudioRandom(int range) { return g_pUqXSound ? g_pUqXSound->Random(range) : 0; }

bool Contains(const u32* list, int n, u32 key) { return std::find(list, list + n, key) != list + n; }

void RemoveAt(u32* list, int& n, int i) {
    std::copy(list + i + 1, list + n, list + i);
    --n;
}

void RemoveValue(u32* list, int& n, u32 key) {
    for (int i = n - 1; i >= 0; --i)
        if (list[i] == key) RemoveAt(list, n, i);
}

void Append(u32* list, int& n, int capacity, u32 key) {
    if (n < capacity) list[n++] = key;
}

bool IsAIContext(const UqX_CarState* car) { return car && (car->mContext == 1 || car->mContext == 2); }

} // namespace

float (*CSTATEMGR_CarState::sEnginePriority)(u32) = &DataPriority;
int (*CSTATEMGR_CarState::sEngineFamily)(u32) = &DataFamily;
u32 (*CSTATEMGR_CarState::sCarEngine)(const UqX_CarState&) = &EngineOfCar;
void (*CSTATEMGR_CarState::sSetCarEngine)(UqX_CarState&, u32) = &PlayEngine;
bool (*CSTATEMGR_CarState::sCopsPossible)() = &CopsAlwaysPossible;
int (*CSTATEMGR_CarState::sRandom)(int) = &AudioRandom;

void CSTATEMGR_CarState::ResetCarBanks() {
    NumFinalMapping = NumFinalEngines = NumFinalCopV8Engines = NumEngineToCarMapping = 0;
}

void CSTATEMGR_CarState::AddMapping(u32 from, u32 to) {
    for (int i = 0; i < NumFinalMapping; ++i)
        if (FinalMapping[i].mFrom == from && FinalMapping[i].mTo == to) return;
    if (NumFinalMapping < kMaxPairs24) FinalMapping[NumFinalMapping++] = {from, to};
}

bool CSTATEMGR_CarState::sort_engine_priority(u32 a, u32 b) { return sEnginePriority(a) > sEnginePriority(b); }

void CSTATEMGR_CarState::ResolveCarBanks() { ResolveCarBanks(sConnections, sNumConnections); }

void CSTATEMGR_CarState::ResolveCarBanks(const CarSoundConnEntry* list, int count) {
    // 1. The engines new to the mapping, once each, in registry order.
    u32 fresh[kMaxConnections];
    int n = 0;
    for (int i = 0; list && i < count; ++i) {
        const CarSoundConnEntry& c = list[i];
        if (c.mAssetsCommitted || !IsAIContext(c.mCar)) continue;
        const u32 e = sCarEngine(*c.mCar);
        if (!Contains(FinalEngines, NumFinalEngines, e) && !Contains(fresh, n, e)) fresh[n++] = e;
    }
    if (n == 0) return;
    // 2-3. Everything fits, or the reduction runs.
    const bool cops = sCopsPossible && sCopsPossible();
    auto total = [&] { return n + NumFinalEngines; };
    const int limit = cops ? kMaxBanks - 1 : kMaxBanks;
    if (total() > limit) {
        // 4. Most important first (stable: equal priorities keep registry order).
        std::stable_sort(fresh, fresh + n, &sort_engine_priority);
        // 5. A cop engine kept back for the whole gameplay.
        if (cops && NumFinalCopV8Engines == 0) {
            const u32 v = kV8CopEngines[sRandom(4)];
            Append(FinalEngines, NumFinalEngines, kMaxFinalEngines, v);
            Append(FinalCopV8Engines, NumFinalCopV8Engines, kMaxFinalEngines, v);
            AddMapping(v, v);
        }
        // 6a. Two new engines of one family share the more important's bank.
        bool fits = total() <= kMaxBanks;
        for (bool paired = true; !fits && paired;) {
            paired = false;
            for (int i = n - 1; i >= 1 && !paired; --i)
                for (int j = i - 1; j >= 0 && !paired; --j) {
                    if (sEngineFamily(fresh[j]) != sEngineFamily(fresh[i])) continue;
                    const u32 a = fresh[i], b = fresh[j];
                    AddMapping(a, b);
                    AddMapping(b, b);
                    Append(FinalEngines, NumFinalEngines, kMaxFinalEngines, b);
                    RemoveAt(fresh, n, i); // i > j: the later first
                    RemoveAt(fresh, n, j);
                    paired = true;
                }
            fits = total() <= kMaxBanks;
        }
        // 6b. The rest folds onto a chosen engine, its family's where one is.
        while (!fits && n > 0) {
            // With nothing chosen yet there is nothing to fold onto: the
            // remaining engines keep their own banks (below).
            if (NumFinalEngines == 0) break;
            const u32 e = fresh[n - 1];
            u32 to = 0;
            bool found = false;
            for (int k = 0; k < NumFinalEngines && !found; ++k)
                if (sEngineFamily(FinalEngines[k]) == sEngineFamily(e)) to = FinalEngines[k], found = true;
            if (!found) to = FinalEngines[sRandom(NumFinalEngines)];
            AddMapping(e, to);
            --n;
            fits = total() <= kMaxBanks;
        }
    }
    // 7. Every engine still new gets its own bank.
    for (int i = 0; i < n; ++i) {
        Append(FinalEngines, NumFinalEngines, kMaxFinalEngines, fresh[i]);
        AddMapping(fresh[i], fresh[i]);
    }
    // 8. Each new car plays the engine its own is mapped to.
    for (int i = 0; list && i < count; ++i) {
        const CarSoundConnEntry& c = list[i];
        if (c.mAssetsCommitted || !IsAIContext(c.mCar)) continue;
        const u32 from = sCarEngine(*c.mCar);
        for (int k = 0; k < NumFinalMapping; ++k) {
            if (FinalMapping[k].mFrom != from) continue;
            const u32 to = FinalMapping[k].mTo;
            if (to != from) sSetCarEngine(*c.mCar, to);
            if (NumEngineToCarMapping < kMaxPairs24) EngineToCarMapping[NumEngineToCarMapping++] = {to, c.mCar};
            break;
        }
    }
}

void CSTATEMGR_CarState::DestroyCar(UqX_CarState* car) {
    if (!IsAIContext(car)) return;
    const u32 e = sCarEngine(*car);
    bool played = false;
    for (int i = NumEngineToCarMapping - 1; i >= 0; --i) {
        if (EngineToCarMapping[i].mCar == car) {
            std::copy(EngineToCarMapping + i + 1, EngineToCarMapping + NumEngineToCarMapping, EngineToCarMapping + i);
            --NumEngineToCarMapping;
        } else if (EngineToCarMapping[i].mEngine == e) {
            played = true;
        }
    }
    const bool reservedCop = CopsCanBeInGame && NumFinalCopV8Engines > 0 && FinalCopV8Engines[0] == e;
    if (reservedCop || played) return;
    RemoveValue(FinalEngines, NumFinalEngines, e);
    RemoveValue(FinalCopV8Engines, NumFinalCopV8Engines, e);
    for (int i = NumFinalMapping - 1; i >= 0; --i)
        if (FinalMapping[i].mTo == e) {
            std::copy(FinalMapping + i + 1, FinalMapping + NumFinalMapping, FinalMapping + i);
            --NumFinalMapping;
        }
}
