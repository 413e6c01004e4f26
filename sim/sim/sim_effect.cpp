// Playing, moving and stopping looping world effects; one-shot effects.
#include "sim/sim/sim_effect.h"

#include "foundation/memory/fast_mem.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_world_packets.h"

namespace Sim {
namespace {
// Keeps at most one world effect service open per Effect. Set compares the new parameters with the
// stored ones, closes a service they no longer suit and opens another when none is left. From then
// on the connection pulls: OnService fills its packet from the last stored values. Fire bypasses
// this state and sends one packet.
const char kEffectName[] = "Sim::Effect";
}

void* Effect::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kEffectName); }
void Effect::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kEffectName); }

Effect::Effect(unsigned ownerWorldID, const Attrib::Collection* ownerAttributes)
    : mOwnerWorldID(ownerWorldID), mOwnerAttributes(ownerAttributes) {}

Effect::~Effect() { Stop(); }

void Effect::Set(const Attrib::Collection* effect, const UMath::Vector3& position, const UMath::Vector3& direction,
                 const Attrib::Collection* second, bool flag, unsigned value) {
    if (mOwnerAttributes == nullptr) flag = false;
    if (effect == nullptr) {
        Stop();
        return;
    }
    // Must run before the assignments below, as it compares with the old members. A value of 4
    // followed by 5 stops here, which nulls mService and so reopens below.
    if (mService != nullptr && (effect != mEffect || second != mSecond || value != mValue)) Stop();

    mPosition = position;
    mDirection = direction;
    mEffect = effect;
    mSecond = second;
    mFlag = flag;
    mValue = value;
    if (mService != nullptr) return;

    WorldConn::Pkt_Effect_Open open(effect, mOwnerAttributes, mOwnerWorldID, second, value);
    // May give null; the effect then isn't playing, and the next Set with an effect tries again.
    mService = OpenService(kWorldEffectService, this, &open);
}

void Effect::Stop() {
    if (mService == nullptr) return;
    CloseService(mService);
    mService = nullptr;
    mEffect = nullptr;
}

void Effect::Fire(const Attrib::Collection* effect, const UMath::Vector3& position, const UMath::Vector3& direction,
                  unsigned ownerWorldID, const Attrib::Collection* second, const Attrib::Collection* third,
                  unsigned value) {
    if (effect == nullptr) return;
    WorldConn::Pkt_Effect_Send send(position, ownerWorldID, direction, effect, second, third, value);
    SendService(kWorldEffectService, &send);
}

bool Effect::OnService(HSIMSERVICE service, Packet* packet) {
    // When stopped, a null service equals mService, so the null test is what refuses it.
    if (service != mService || mService == nullptr || mHeld) return false;
    auto* out = static_cast<WorldConn::Pkt_Effect_Service*>(packet);
    out->mPosition = mPosition;
    out->mFlag = mFlag;
    out->mDirection = mDirection;
    return true;
}

} // namespace Sim
