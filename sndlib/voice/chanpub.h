// The voice record the whole library and the platform driver share. The
// system part allocates the table; voices are started and served by the
// voice part.
#pragma once
#include "platform/os_types.h"

// Voice states.
constexpr s8 kVoiceFree = 0;
constexpr s8 kVoicePlaying = 1;
constexpr s8 kVoiceHeldLeader = 2; // released, kept as the leader of a group key that still sounds

struct CHANPUB {
    s32 mHandle;        // -1 on non-master voices
    s16 mVoices[6];     // on the master: the group's voice indices, entry 0 itself
    s16 mPatch;
    s16 mBank;          // -1 for packet-player voices
    s32 mSampleCount;   // per channel
    s32 mLoopEnd;       // -1: no loop
    u16 mAzimuth;       // 65,536 a turn, 0 straight ahead
    s16 mElevation;     // clamped to +-0x4000
    u16 mSampleRate;
    u8 mCodec;
    u8 mChannels;
    u16 mRenderFlags;   // 0x200 hardware voice, 0x4 software-mixed voice
    u8 mGroupKey;       // 0 for a plain sound
    u8 mLeader;
    s16 mMaster;        // -1 on the master
    u8 mPriority;
    u8 mVolume;         // 0..127
    u32 mTimeStamp;     // 100 Hz tick of allocation or release
    float mFadeStep, mFadeTarget, mFadeLevel;
    s32 mEnvStep, mEnvLevel; // 16.16 fixed point, level 0..127
    s32 mEnvTicks;           // left in the current segment
    float mGain;
    u16 mPanAzimuth;
    u8 mLowFrequency;
    s16 mChannelAzimuth[6];
    s8 mEnvSegments, mEnvSegment, mEnvRelease;
    s8 mDry;            // 0..127
    u8 mWet;            // 0..127
    float* mSends;      // one level per FX bus, in the table's block; not owned
    s8 mBend;           // 0..127, 64 centre
    u8 mVolModLength, mVolModPos, mPitchModLength, mPitchModPos;
    s8 mState;          // kVoiceFree, kVoicePlaying, kVoiceHeldLeader
    u16 mTimeMult;      // 4096 = normal
    const void* mEnvelope;
    const s8* mVolumeCurve;
    const s8* mBendCurve;
    const s8* mVolMod;
    const s8* mPitchMod;
    s16 mPitchModDepth, mBendRange, mDetune; // cents
    u16 mLinearPitch;   // 0: recompute; 4096 = recorded pitch
    u16 mPitchMult;     // 4096 = 1.0
    u16 mPitch;
};
