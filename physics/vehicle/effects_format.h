// The contact lists of an object's attributes that the effects behaviours
// read: one array of linkage records, from surface to effect, under each kind
// of contact. Shared by the behaviours and the sample-disc writer.
#pragma once
#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib.h"

#include <cstddef>

// One entry of a contact kind's list: the surface it applies to ("default"
// marks the fallback), the effect and the intensity range (m/s: speed change
// for hits, sliding speed for scrapes).
struct EffectLinkageRecord {
    Attrib::RefSpec mSurface;
    Attrib::RefSpec mEffect;
    float mMinimum;
    float mMaximum;
};
static_assert(sizeof(EffectLinkageRecord) == 32 && offsetof(EffectLinkageRecord, mEffect) == 12 &&
              offsetof(EffectLinkageRecord, mMinimum) == 24);

inline constexpr const char kEffectLinkageTypeName[] = "EffectLinkageRecord";

namespace EffectKeys {
inline constexpr Attrib::Key kOnHitWorld = 0xE3167336u;
inline constexpr Attrib::Key kOnScrapeWorld = 0x7100960Cu;
inline constexpr Attrib::Key kOnHitObject = 0x18915735u;
inline constexpr Attrib::Key kOnScrapeObject = 0xDACB1C11u;
inline constexpr Attrib::Key kOnHitGround = 0xD9C6CDFDu;
inline constexpr Attrib::Key kOnScrapeGround = 0xDB823931u;
inline constexpr Attrib::Key kOnBottomOut = 0x31047EBCu;
inline constexpr Attrib::Key kOnBottomScrape = 0xFC03AD6Au;
inline constexpr Attrib::Key kOnDetached = 0xD177BDAAu;
// Every contact kind, in the order the attributes name them.
inline constexpr Attrib::Key kAll[] = {kOnHitWorld,   kOnScrapeWorld, kOnHitObject, kOnScrapeObject, kOnHitGround,
                                       kOnScrapeGround, kOnBottomOut, kOnBottomScrape, kOnDetached};
} // namespace EffectKeys
