// Voice actors: their slots in the sound AI's pool and their view of a car.
#include "speech/manager/voice_actor.h"

#include "foundation/memory/slot_pool.h"
#include "speech/manager/speech_manager.h"

#include <cmath>

namespace Speech {

SlotPool* VoiceActor::sPool = nullptr;
int VoiceActor::sForcedSpeakerID = 0;
bool (*VoiceActor::sReadCar)(HSIMABLE, CarReading&) = nullptr;
bool (*VoiceActor::sPlayerPosition)(UMath::Vector3&) = nullptr;

namespace {
constexpr float kMphPerMps = 2.23699f;
} // namespace

VoiceActor::~VoiceActor() { Manager::FlushSpeechForActor(this); }

// A derived class larger than kSlotBytes also gets null, as its object would overrun the slot.
void* VoiceActor::operator new(std::size_t size) noexcept {
    if (sPool == nullptr || size > kSlotBytes) return nullptr;
    return sPool->Malloc();
}

void VoiceActor::operator delete(void* p) noexcept {
    // A slot whose pool has gone went with it.
    if (p != nullptr && sPool != nullptr) sPool->Free(p);
}

int VoiceActor::GetSpeakerID() const { return sForcedSpeakerID > 0 ? sForcedSpeakerID : mSpeakerID; }

void VoiceActor::Update() {
    CarReading car;
    // Read even while inactive, so a vanished car is noticed either way. The handle is dropped
    // with it, and SetHandle must supply a new one before the actor can follow a car again.
    if (sReadCar == nullptr || !sReadCar(mHandle, car)) {
        mActive = false;
        mHandle = nullptr;
        return;
    }
    UMath::Vector3 player;
    // Leaving here keeps the last position, speed and distance.
    if (sPlayerPosition == nullptr || !sPlayerPosition(player) || !car.mVehicle || !mActive) return;
    mPosition = car.mPosition;
    // Metres per second become mph: 10 m/s gives about 22.4.
    mSpeed = car.mAbsoluteSpeed * kMphPerMps;
    const float dx = mPosition.x - player.x, dy = mPosition.y - player.y, dz = mPosition.z - player.z;
    mDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
}

void VoiceActor::Reset() {
    // The speaker id and handle survive a reset, but Update follows no car until SetActive(true).
    mActive = mDead = mLOS = false;
    mHealth = 0.0f;
    mDistance = 0.0f;
    mPosition = {0.0f, 0.0f, 0.0f};
    mSpeed = 0.0f;
}

} // namespace Speech
