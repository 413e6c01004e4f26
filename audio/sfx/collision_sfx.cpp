// The collision object, the pre-collision woosh and the drive-by woosh.
#include "audio/sfx/collision_sfx.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/uqx_sound.h"
#include "messages/message.h"
#include "messages/message_ports.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace Csis {

// Rows stand in the order of the Param enum, whose kCount sizes the table, so a new parameter goes
// in at the same place in both. The 10 in the base class ModuleBinding<10> is written out
// separately and has to match too.
const ParameterRange FX_SCRAPE::kRanges[FX_SCRAPE::kCount] = {
    {"Vol_Scrape", 0, 32767},   {"Dry_Scrape", 0, 32767},    {"Wet_Scrape", 0, 32767},    {"Azi_Scrape", 0, 65535},
    {"Pitch_Scrape", 0, 32767}, {"LoPass_Scrape", 0, 25000}, {"HiPass_Scrape", 0, 32767}, {"Rired", 0, 15000},
    {"Intensity", 0, 32767},    {"Surface", 0, 3},
};

namespace {
// Builds the starting values as a temporary for the constructor below. It lives only until the
// base class is constructed, so the pointer to mValues is good for that call and no longer.
struct ScrapeStart {
    s32 mValues[FX_SCRAPE::kCount] = {};
    ScrapeStart() {
        mValues[FX_SCRAPE::Vol_Scrape] = 32767;
        mValues[FX_SCRAPE::LoPass_Scrape] = 25000;
    }
};
} // namespace

FX_SCRAPE::FX_SCRAPE() : ModuleBinding<10>(kRanges, ScrapeStart().mValues, &gFX_SCRAPEHandle, &FX_SCRAPEId) {}

} // namespace Csis

namespace {

// The creation function that each TypeInfo below carries. The operator is called by name so that
// the class name and the end of the heap to use can be passed along with the size.
template <class T>
SndBase* CreateContactSfx(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    // A failed allocation gives null to the caller; constructing at a null place would be
    // undefined.
    return place ? ::new (place) T : nullptr;
}

// An object without a link to the mix drops the write, so callers need not test for one.
void ContactInput(const SndBase& o, int slot, int value) {
    if (Velmoro::DMixIO* io = o.GetDMixIOPtr()) io->SetDMixInput(slot, value);
}

// On this port the message's player number field carries a body's world id. MsgBarrierHit compares
// it with mWorldID, while MsgBarrier reads the same field as a state number.
void SendFrontBarrierHit(u32 target) { MAudioReflection(s32(target), 0.0f, false).Send(Verude::kPortFrontBarrierHit); }

// The binding was placed in memory from Csis::System::Alloc, so it is destroyed by hand and given
// back to the same allocator; a plain delete would not match. Clearing the caller's pointer lets
// Destroy run again from the destructor after a Detach.
template <class T>
void DeleteScrapeBinding(T*& m) {
    if (!m) return;
    m->~T();
    Csis::System::Free(m);
    m = nullptr;
}

using E = Sound::CollisionEvent;

} // namespace

// ---- Woosh groups -----------------------------------------------------------------------------

WooshBlocks GetWooshBlockSizeParams(int kind) {
    // Each row is first stitch, blocks, stitches per block. Kind 8 is {45, 2, 6}: 45 to 50 for
    // slow passes and 51 to 56 for fast ones.
    switch (kind) {
    case 1: return {57, 3, 6};
    case 2: return {9, 3, 6};
    case 3: return {33, 2, 6};
    case 4: return {75, 3, 3};
    case 5: return {84, 2, 3};
    case 7: return {84, 2, 3};
    case 8:
    case 9: return {45, 2, 6};
    case 11: return {27, 2, 3};
    case 12: return {21, 1, 6};
    case 13: return {33, 2, 6};
    case 14:
    case 15:
    case 16:
    case 17: return {9, 3, 6};
    default: return {0, 3, 3}; // 0, 6, 10 and kinds outside 0..17
    }
}

// The result is a mixer output slot, not a level. Kinds that share stitches may still differ here:
// 8 reads slot 3, while 9 falls to the default slot 1.
int GetWooshVolumeOutput(int kind) {
    switch (kind) {
    case 2: return 2;
    case 3: return 8;
    case 4: return 4;
    case 5: return 5;
    case 6: return 6;
    case 7: return 7;
    case 8: return 3;
    case 10: return 9;
    case 12: return 10;
    default: return 1;
    }
}

// The curve is capped at 0.99, so the highest level is 125.73. Callers rely on a level below 128:
// level / 128 * blocks then truncates to the last block at most, as 125.73 / 128 * 3 = 2.95 gives
// block 2.
float WooshLevel(float speed) {
    const float x = std::clamp(g_WooshVol_vs_Vel.GetValue(speed), 0.0f, 0.99f);
    return std::clamp(127.0f * x, 0.0f, 127.0f);
}

namespace {
// Results index sCounters and must stay within 0..7. Kinds in one group advance one counter even
// when their stitches differ, which works because the counter is reduced modulo the stitches per
// block at each use.
int WooshCounterGroup(int kind) {
    switch (kind) {
    case 4:
    case 6: return 0;
    case 5:
    case 7: return 1;
    case 2: return 2;
    case 8: return 3;
    case 3: return 4;
    case 9: return 5;
    case 12: return 6;
    default: return 7;
    }
}
} // namespace

// ---- The collision object --------------------------------------------------------------------

void SFXObj_Collision::AttachController(SFXCTL* c) {
    // Controller 1 follows the scrape position and controller 0 the contact. A controller of
    // another type casts to null, and InitSFX skips it. InitSFX hands over the positions, so
    // controllers have to be attached before it runs.
    if (!c) return;
    auto* pos = dynamic_cast<SFXCTL_3DObjPos*>(c);
    if (c->GetIndex() == 1) mScrapePos = pos;
    else if (c->GetIndex() == 0) mColPos = pos;
}

void SFXObj_Collision::SetupSFX(CSTATE_Base* state) {
    CARSFX::SetupSFX(state);
    // The cast is unchecked: this object may only be set up in a collision state.
    mState = static_cast<CSTATE_Collision*>(state);
}

E* SFXObj_Collision::Event() const { return mEvent; }

void SFXObj_Collision::SetInput(int slot, int value) const { ContactInput(*this, slot, value); }

void SFXObj_Collision::InitSFX() {
    CARSFX::InitSFX();
    mEvent = mState ? mState->GetEvent() : nullptr;
    mFirstFrame = true;
    if (!mEvent) return;
    // The event's vectors are copied into members, whose addresses go to the controllers and to
    // mColPoint. The event's mLastDirection is used as a position here.
    mContact = mEvent->mPosition;
    mScrapePosition = mEvent->mLastDirection;
    mVelocity = mEvent->mLastVelocity;
    mColPoint = &mContact;
    if (mColPos) {
        mColPos->AssignPositionVector(&mContact);
        mColPos->AssignVelocityVector(&mVelocity);
    }
    if (mScrapePos) {
        mScrapePos->AssignPositionVector(&mScrapePosition);
        mScrapePos->AssignVelocityVector(&mVelocity);
    }
    // These are the outputs for an event that matches no branch below. Setting them on each start
    // keeps a reused object from holding the previous event's choice.
    mVolumeOutput = 7, mAzimuthOutput = 0, mPitchOutput = 16, mWetOutput = 13;
    const u32 f = mEvent->mFlags;
    const bool car = f & E::kFlagCar;
    // The order decides when several flags are set. kFlagTwo is tested before the plain car case,
    // so kFlagTwo with kFlagCar but without kFlagScripted takes output 11, not a car output.
    if ((f & E::kFlagScripted) && car && (f & E::kFlagTwo)) {
        mVolumeOutput = 10, mAzimuthOutput = 2, mPitchOutput = 17, mWetOutput = 13;
    } else if (f & E::kFlagTwo) {
        mVolumeOutput = 11, mAzimuthOutput = 2, mPitchOutput = 17, mWetOutput = 14;
    } else if (car) {
        // Within the car case a wall wins over bottoming out, then rollover, side and front. A
        // wall hit with kFlagSide therefore still reads output 8.
        if ((f & E::kFlagWall) && (f & E::kFlagFront)) mVolumeOutput = 7;
        else if (f & E::kFlagWall) mVolumeOutput = 8;
        else if (f & E::kFlagBottomOut) {
            mVolumeOutput = 6;
            mColPoint = &mScrapePosition;
            if (mColPos) mColPos->AssignPositionVector(&mScrapePosition);
        } else if (f & E::kFlagRollover) mVolumeOutput = 5;
        else if (f & E::kFlagSide) mVolumeOutput = 4;
        else if (f & E::kFlagFront) mVolumeOutput = 3;
    }
    // A scrape event gets the module and no stitch, even if it carries one. mLinger is the
    // fraction of the linger time left, not seconds.
    if (f & E::kFlagScrape) {
        mLinger = 1.0f;
        void* place = Csis::System::Alloc(unsigned(sizeof(Csis::FX_SCRAPE)));
        mScrape = place ? ::new (place) Csis::FX_SCRAPE : nullptr;
    } else if (mEvent->mStitch) {
        mStitch = new cStichWrapper(*static_cast<const SND_Stich*>(mEvent->mStitch));
        if (mStitch) mStitch->Play(0, 0, 0); // silent until the first update
    }
}

// Runs on Detach and again from the destructor, so each step tolerates being repeated. The event
// is only forgotten, not freed, and the null mEvent is what UpdateParams checks after sending a
// message.
void SFXObj_Collision::Destroy() {
    delete mStitch;
    mStitch = nullptr;
    DeleteScrapeBinding(mScrape);
    mEvent = nullptr;
}

void SFXObj_Collision::UpdateParams(float) {
    // The pulse inputs drop before anything else, even when the state is no longer attached, so a
    // pulse cannot outlast the update that raised it.
    for (int i = 0; i < 3; ++i) SetInput(i, 0);
    if (!mState || !mState->IsAttached()) return;
    // The end of the stitch frees the state. Detaching clears this object's event and stitch, so
    // nothing after it may run.
    if (mStitch && !mStitch->IsPlaying()) {
        mState->Detach();
        return;
    }
    E* e = mEvent;
    if (!e) return;
    // mFirstFrame is cleared in ProcessUpdate, so the pulse relies on the two calls alternating.
    // One input is raised at most: kFlag8 comes before kFlagTwo, and kFlagTwo before kFlagCar.
    if (mFirstFrame && !(e->mFlags & E::kFlagScrape)) {
        if (e->mFlags & E::kFlag8) SetInput(0, 32767);
        else if (e->mFlags & E::kFlagTwo) SetInput(2, 32767);
        else if (e->mFlags & E::kFlagCar) {
            SetInput(1, 32767);
            SendFrontBarrierHit(e->mObjectA);
        }
        // Intensity 60 becomes 15300. Slot 4 is outside the loop above and keeps this value on
        // later updates.
        SetInput(4, e->mIntensity * 255);
    }
    if (!mEvent) return; // the message's handlers may have taken the state
    const u32 playerWallScrape = E::kFlagPrimary | E::kFlagCar | E::kFlagWall;
    // All three flags must be set, hence the comparison with the whole mask. The message goes out
    // on each update while the scrape binding exists, including the linger.
    if ((e->mFlags & playerWallScrape) == playerWallScrape && mScrape) SendFrontBarrierHit(e->mObjectA);
    // The message just sent may also have cleared mEvent, so the member is tested again. Copying
    // into mScrapePosition moves the point that a bottoming out has in mColPoint.
    if (mEvent) mScrapePosition = mEvent->mLastDirection;
}

void SFXObj_Collision::ProcessUpdate() {
    SND_Params p;
    // The azimuth is read once and kept, so an impact stays in the direction where it began. The
    // scrape below reads its own azimuth afresh.
    if (mFirstFrame) {
        mAzimuth = GetDMixOutput(mAzimuthOutput, kDMixAzimuth);
        mFirstFrame = false;
    }
    const int out = GetDMixOutput(mVolumeOutput, kDMixVolume);
    // mLevelVolume is a fraction of 32768: an output of 20000 at level 16384 gives 10000.
    p.mVolume = mEvent ? (out * mEvent->mLevelVolume) >> 15 : out;
    p.mPitch = GetDMixOutput(mPitchOutput, kDMixPitch);
    p.mWet = GetDMixOutput(mWetOutput, kDMixVolume);
    p.mAzimuth = mAzimuth;
    if (mStitch) mStitch->Update(&p);
    if (!mScrape || !mEvent) return;
    if (!mEvent->mScrapeActive) {
        // The scrape keeps its last sound for a quarter second of state time.
        mLinger -= (mState ? mState->GetDeltaTime() : 0.0f) / 0.25f;
        // Five steps of 0.05 s take 0.2 each and bring mLinger to about zero; the sixth takes it
        // below and frees the state. A step of zero leaves it unchanged.
        if (mLinger < 0.0f && mState) mState->Detach();
        return;
    }
    int fastest = 0;
    for (u32 id : {mEvent->mObjectA, mEvent->mObjectB}) {
        bVector3 v(0.0f, 0.0f, 0.0f);
        // A body without a velocity is passed over. If neither has one, or the call is not set,
        // the speed stays 0.
        if (!Sound::gCollisionWorldCalls.mBodyVelocity || !Sound::gCollisionWorldCalls.mBodyVelocity(id, v)) continue;
        // The faster body counts. A speed of 20 gives 4473, and the parameter's upper limit of
        // 15000 is reached at about 67.
        fastest = std::max(fastest, int(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * 2.23699f * 100.0f));
    }
    using S = Csis::FX_SCRAPE;
    // A scrape uses fixed output slots, not those chosen in InitSFX. Vol_Scrape, LoPass_Scrape and
    // HiPass_Scrape are left at their starting values, so the mix controls loudness through the
    // dry and wet levels.
    mScrape->SetParam(S::Dry_Scrape, GetDMixOutput(12, kDMixVolume));
    mScrape->SetParam(S::Wet_Scrape, GetDMixOutput(15, kDMixVolume));
    mScrape->SetParam(S::Azi_Scrape, GetDMixOutput(1, kDMixAzimuth));
    mScrape->SetParam(S::Pitch_Scrape, GetDMixOutput(18, kDMixPitch));
    mScrape->SetParam(S::Rired, fastest);
    mScrape->SetParam(S::Intensity, mEvent->mIntensity);
    mScrape->SetParam(S::Surface, mEvent->mScrapeValue);
    mScrape->CommitMemberData();
}

// ---- The pre-collision woosh ------------------------------------------------------------------

int CARSFX_PreColWoosh::sCounter = 0;

// The handlers last as long as the object, not just while a car is attached, so both message
// methods check for an owner or a car first.
CARSFX_PreColWoosh::CARSFX_PreColWoosh() {
    using P = CARSFX_PreColWoosh;
    mBarrier = Verude::Handler::Create<MAudioReflection, P, P>(this, &P::MsgBarrier, Verude::kPortFrontBarrier, 0);
    mBarrierHit = Verude::Handler::Create<MAudioReflection, P, P>(this, &P::MsgBarrierHit, Verude::kPortFrontBarrierHit, 0);
}

// The handlers hold a pointer to this object and must go with it.
CARSFX_PreColWoosh::~CARSFX_PreColWoosh() {
    Verude::Handler::Destroy(mBarrier);
    Verude::Handler::Destroy(mBarrierHit);
    delete mStitch;
}

void CARSFX_PreColWoosh::InitSFX() {
    CARSFX::InitSFX();
    mBarrierAhead = mActive = mBailing = false;
    mFade.Initialize(1.0f, 1.0f, 1.0f, eCURVE_LINEAR);
}

// The barrier has to be reported again each frame, since ProcessUpdate clears mBarrierAhead. A
// report during a bail or the cooldown sets the flag but starts nothing. The exact test against 0
// works because UpdateParams clamps the cooldown there.
void CARSFX_PreColWoosh::MsgBarrier(const MAudioReflection& m) {
    if (!GetOwner() || m.GetPlayerNum() != GetOwner()->GetStateNumber()) return;
    mBarrierAhead = true;
    if (!mActive && !mBailing && mCooldown == 0.0f) {
        mActive = true;
        mBailing = false;
        mActiveTime = 0.0f;
        mFade.Initialize(1.0f, 1.0f, 1.0f, eCURVE_LINEAR);
    }
}

void CARSFX_PreColWoosh::MsgBarrierHit(const MAudioReflection& m) {
    const UqX_CarState* car = GetCarState() ? GetCarState()->GetCarAudioState() : nullptr;
    if (car && car->mWorldID == u32(m.GetPlayerNum())) BailOnWoosh();
}

void CARSFX_PreColWoosh::BailOnWoosh() {
    mBailing = true;
    mActive = false;
    // The fade starts from its present value, so a second bail during a fade does not make the
    // sound jump back up.
    mFade.Initialize(mFade.GetValue(), 0.0f, kBailMs, eCURVE_LINEAR);
    mCooldown = kCooldown;
}

void CARSFX_PreColWoosh::UpdateParams(float dt) {
    mFade.Update(dt);
    mCooldown = std::max(mCooldown - dt, 0.0f);
    ContactInput(*this, 2, 0);
    if (mActive) {
        ContactInput(*this, 2, 32767);
        mActiveTime += dt;
        // The stitch is chosen once per woosh, from the car's speed at its first active update.
        // Speeding up later does not change the block.
        if (!mStitch) {
            const UqX_CarState* car = GetCarState() ? GetCarState()->GetCarAudioState() : nullptr;
            const bVector3 v = car ? car->mVelocity : bVector3(0.0f, 0.0f, 0.0f);
            const float level = WooshLevel(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
            const WooshBlocks g = GetWooshBlockSizeParams(kWooshKind);
            // Kind 11 is {27, 2, 3}: level 64 gives 64 / 128 * 2 = 1, block 1, which starts at 30.
            // With sCounter at 2 the stitch is 32.
            const int index = g.mFirst + g.mPerBlock * int(level / 128.0f * float(g.mBlocks)) + sCounter % g.mPerBlock;
            // The counter runs 0, 1, 2, 3, 1 and so on; taken modulo 3 when read, it cycles evenly
            // through the block.
            sCounter = sCounter % g.mPerBlock + 1;
            if (const SND_Stich* s = cSTICH_PlayBack::GetStich(STICH_TYPE_WOOSH, index)) {
                mStitch = new cStichWrapper(*s);
                if (mStitch) mStitch->Play(0, 0, 0);
            }
        }
        // A missing report since the last ProcessUpdate ends the woosh, and so does kMaxActive
        // even if the barrier is still reported.
        if (!mBarrierAhead || mActiveTime > kMaxActive) BailOnWoosh();
    }
    // The stitch is kept through the fade and deleted once it is all but silent. Only then can a
    // new report start another woosh.
    if (mBailing && mFade.GetValue() < 0.01f) {
        delete mStitch;
        mStitch = nullptr;
        mBailing = false;
    }
}

void CARSFX_PreColWoosh::ProcessUpdate() {
    if (mStitch) {
        if (!mStitch->IsPlaying()) {
            delete mStitch;
            mStitch = nullptr;
        } else {
            SND_Params p;
            p.mPitch = 4096;
            p.mVolume = int(float(GetDMixOutput(1, kDMixVolume)) * mFade.GetValue());
            p.mAzimuth = GetDMixOutput(0, kDMixAzimuth);
            mStitch->Update(&p);
        }
    }
    // This comes last so that UpdateParams has seen the frame's report. The order for each frame
    // is messages, UpdateParams, ProcessUpdate.
    mBarrierAhead = false;
}

// ---- The drive-by woosh ------------------------------------------------------------------------

int SFXObj_Woosh::sCounters[8] = {};

void SFXObj_Woosh::AttachController(SFXCTL* c) {
    if (c && c->GetIndex() == 0) mPos = dynamic_cast<SFXCTL_3DObjPos*>(c);
}

void SFXObj_Woosh::SetupSFX(CSTATE_Base* state) {
    CARSFX::SetupSFX(state);
    mState = static_cast<CSTATE_DriveBy*>(state);
}

void SFXObj_Woosh::SetInput(int slot, int value) const { ContactInput(*this, slot, value); }

void SFXObj_Woosh::InitSFX() {
    CARSFX::InitSFX();
    if (!mState) return;
    const stDriveByInfo& d = mState->GetInfo();
    mPosition = d.mPosition;
    if (mPos) {
        mPos->AssignPositionVector(&mPosition);
        mPos->AssignVelocityVector(nullptr);
    }
    float level = WooshLevel(d.mClosingSpeed);
    // In this mode the closing speed is ignored. Level 60 gives block 1 in a group of three blocks
    // (60 / 128 * 3 = 1.41) and block 0 in a group of one or two.
    if (g_pUqXSound && g_pUqXSound->GetSndGameMode() == eSND_GAMEMODE_GAMEBREAKER) level = kBreakerLevel;
    const WooshBlocks g = GetWooshBlockSizeParams(d.mKind);
    int& c = sCounters[WooshCounterGroup(d.mKind)];
    // Kind 8 with a level of 64 or more is in block 1, 45 + 6 = 51, and repeated passes step
    // through 51 to 56.
    mIndex = g.mFirst + g.mPerBlock * int(level / 128.0f * float(g.mBlocks)) + c % g.mPerBlock;
    c = c % g.mPerBlock + 1;
    if (d.mKind == 12) SetInput(13, 32767);
    SetInput(12, std::clamp(256 * int(level), 0, 32767) >> 15);
    delete mWrapper;
    mWrapper = nullptr;
    mStich = cSTICH_PlayBack::GetStich(STICH_TYPE_WOOSH, mIndex);
    mParams = SND_Params{};
    // The stitch starts at zero volume and is first heard with the mix's values from
    // ProcessUpdate.
    mParams.mVolume = mParams.mPitch = mParams.mAzimuth = 0;
    if (mStich) {
        mWrapper = new cStichWrapper(*mStich);
        if (mWrapper) mWrapper->Play(&mParams);
    }
    // Slot 11 is raised for each start, with or without a stitch, until the next ProcessUpdate.
    SetInput(11, 32767);
}

void SFXObj_Woosh::Destroy() {
    delete mWrapper;
    mWrapper = nullptr;
}

void SFXObj_Woosh::ProcessUpdate() {
    // Both pulses are cleared before the early return, so they end even when there is no stitch to
    // update.
    SetInput(11, 0);
    SetInput(13, 0);
    if (!mState || !mState->IsAttached() || !mWrapper) return;
    SND_Params p;
    p.mAzimuth = GetDMixOutput(0, kDMixAzimuth);
    p.mVolume = GetDMixOutput(GetWooshVolumeOutput(mState->GetInfo().mKind), kDMixVolume);
    p.mPitch = GetDMixOutput(14, kDMixPitch);
    p.mWet = GetDMixOutput(15, kDMixVolume);
    mWrapper->Update(&p);
}

// A woosh without a stitch (no woosh bank loaded) frees its state at once:
// it would otherwise hold it for the rest of the world.
void SFXObj_Woosh::UpdateParams(float) {
    // This is also the normal end of a pass: once the stitch stops playing, the state is given
    // back.
    if (mState && mState->IsAttached() && (!mWrapper || !mWrapper->IsPlaying())) {
        delete mWrapper;
        mWrapper = nullptr;
        mState->Detach();
    }
}

// ---- Registration ----------------------------------------------------------------------------

const SndBase::TypeInfo SFXObj_Collision::s_TypeInfo{0x00060000, "SFXObj_Collision", &SFX_Base::s_TypeInfo, &CreateContactSfx<SFXObj_Collision>};
const SndBase::TypeInfo CARSFX_PreColWoosh::s_TypeInfo{0x000200E0, "CARSFX_PreColWoosh", &CARSFX::s_TypeInfo, &CreateContactSfx<CARSFX_PreColWoosh>};
const SndBase::TypeInfo SFXObj_Woosh::s_TypeInfo{0x00070000, "SFXObj_Woosh", &SFX_Base::s_TypeInfo, &CreateContactSfx<SFXObj_Woosh>};

namespace {
// Registration happens during static initialization. The chain stops at the first class that is
// refused, and those after it are then not provided.
const bool sCollisionProvided = CSTATEMGR_Base::ProvideClass(&SFXObj_Collision::s_TypeInfo) &&
                       CSTATEMGR_Base::ProvideClass(&CARSFX_PreColWoosh::s_TypeInfo) &&
                       CSTATEMGR_Base::ProvideClass(&SFXObj_Woosh::s_TypeInfo);
} // namespace
