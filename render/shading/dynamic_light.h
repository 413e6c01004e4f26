// Scene light records and the dynamic light packs their owners keep (a car
// keeps one with its head and tail light). The record is the light packs'
// 96-byte layout; a dynamic light is a list node followed by one record.
#pragma once
#include "foundation/base/list.h"
#include "platform/os_types.h"

#include <cstddef>

struct eLight {
    u32 mId;            // not read here
    u8 mType;           // 0 ambient zone, 2 point, 3 and 5 spot; others ignored by queries
    u8 mBlendMode;      // ambient zones: 2 blended, else nearest wins
    u8 mReserved06;
    u8 mState;          // only 1 takes part in queries
    u32 mReserved08;
    u32 mColour;        // red bits 0-7, green 8-15, blue 16-23
    float mPosition[3];
    float mOuterRadius;
    float mDirection[3]; // spot lights
    float mIntensity;
    float mInnerRadius;  // full weight inside
    float mConeAngle;    // spot cone, radians
    float mReserved38;
    u16 mReserved3C;
    char mName[34];      // owners' lights carry their name here; light packs leave it unread
};
static_assert(sizeof(eLight) == 96 && offsetof(eLight, mColour) == 0x0C && offsetof(eLight, mPosition) == 0x10 &&
              offsetof(eLight, mOuterRadius) == 0x1C && offsetof(eLight, mIntensity) == 0x2C &&
              offsetof(eLight, mConeAngle) == 0x34 && offsetof(eLight, mReserved3C) == 0x3C &&
              offsetof(eLight, mName) == 0x3E);

struct eDynamicLight : bTNode<eDynamicLight> {
    eLight mLight{};
};

// Owns the lights still linked when it dies; owners whose lights live
// elsewhere unlink them first.
struct eDynamicLightPack : bTNode<eDynamicLightPack> {
    char mName[32] = {};
    u32 mEnabled = 1;
    bTList<eDynamicLight> mLights;
};
