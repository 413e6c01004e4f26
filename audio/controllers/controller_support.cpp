// The controllers' clock, the cinematic questions and the small interpolators.
#include "audio/controllers/controller_support.h"

#include "audio/mixer/mix_shape.h"
#include "sim/iface/nis.h"
#include "sim/sim/sim_system.h"

#include <cmath>

namespace SndCtl {
namespace {
unsigned SimulationTicks() { return unsigned(Sim::GetTime() * kTicksPerSecond); }
} // namespace

unsigned (*sNow)() = &SimulationTicks;

bool CinematicPlaying() { return INIS::Exists() && INIS::Get()->IsPlaying(); }
bool CinematicWithAudio() { return CinematicPlaying() && INIS::Get()->UseNISAudio(); }

} // namespace SndCtl

Slope g_WooshVol_vs_Vel(0.0f, 1.0f, 18.0f, 45.0f);

void Slope::Initialize(float y0, float y1, float x0, float x1) {
    mY0 = y0, mY1 = y1, mX0 = x0, mX1 = x1;
    if (std::fabs(x1 - x0) < 1e-6f) mX1 = x1 + 1e-6f;
    mLastInput = 0.0f;
    mValue = y0;
}

void Slope::Regenerate() {
    mValue = mY0 + (mY1 - mY0) * std::clamp((mLastInput - mX0) / (mX1 - mX0), 0.0f, 1.0f);
    mDirty = 0;
}

void cInterpLine::Initialize(float start, float end, float durationMs, eCURVETYPE type) {
    mDuration = durationMs > 0.0f ? durationMs / 1000.0f : 0.01f;
    mElapsed = 0.0f;
    mStart = start;
    mEnd = end;
    mValue = start;
    mType = type;
    mDone = false;
}

void cInterpLine::Update(float dt) {
    if (mDone) return;
    mElapsed += dt;
    if (mElapsed > mDuration) {
        mValue = mEnd;
        mDone = true;
        return;
    }
    const float t = mElapsed / mDuration;
    float f = t;
    if (mType == eCURVE_SQUARE) f = t * t;
    else if (mType == eCURVE_INV_SQUARE) f = 1.0f - (t - 1.0f) * (t - 1.0f);
    else if (mType == eCURVE_MIX_SHAPE)
        f = float(ZqfMixShape::GetCurveOutput(eMIX_COS_SQ_RISE, std::clamp(int(32767.0f * t), 0, 32767), false)) / 32767.0f;
    mValue = mStart + (mEnd - mStart) * f;
}
