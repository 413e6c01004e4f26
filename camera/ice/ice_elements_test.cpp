/*
 * Checks the element descriptions and their bit storage against fixed numbers: registration and
 * channel sorting, the type-3 quantisation, the stream layout, and the limit and default lookups.
 * Most checks fetch a description through a helper that completes the tables first. The storage
 * checks run on a 16-byte block that is refilled with a chosen pattern between stages, so a write
 * that spills into its neighbours shows up. Several expected values are copied from the element
 * table, so a change to a range, default or width there has to be matched here.
 */
#include "camera/ice/ice_elements.h"
#include "camera/ice/ice_take_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Initialises on each call, which is harmless because InitICEDescriptions is idempotent. The
// result is dereferenced unchecked, so e must be 0 to 86.
const ICEElementDesc& Desc(int e) {
    InitICEDescriptions();
    return *TheICEElementManager.GetElementDescByIndex(e);
}

TEST(IceElements, AllRegisteredAndSortedIntoTheirChannels) {
    InitICEDescriptions();
    EXPECT_EQ(TheICEElementManager.mNumElements, 87);
    EXPECT_EQ(TheICEElementManager.mNumKeyElements, 53);
    EXPECT_EQ(TheICEElementManager.mNumIntervalElements, 34);
    // Key elements must fill indices 0-52 and interval elements 53-86 without mixing, because the
    // flag is compared with the index boundary itself.
    for (int e = 0; e < ICE::kNumElements; ++e) EXPECT_EQ(Desc(e).mPerInterval != 0, e >= ICE::kNumKeyElements) << e;
    EXPECT_STREQ(Desc(ICE::SMOKE_KILL).mName, "SMOKE_KILL");
    EXPECT_STREQ(ICEChannelDescriptions[ICE::CHANNEL_MAIN].mName, "MAIN");
    EXPECT_EQ(ICEChannelDescriptions[ICE::CHANNEL_MAIN].mNumKeyElements, 10);
    EXPECT_EQ(ICEChannelDescriptions[ICE::CHANNEL_MAIN].mNumIntervalElements, 12);
    EXPECT_EQ(ICEChannelDescriptions[ICE::CHANNEL_ASSEMBLY].mIntervalElements[0], ICE::TAKE_START);
    EXPECT_EQ(ICEChannelDescriptions[ICE::CHANNEL_TAG].mNumKeyElements, 0);
    EXPECT_EQ(Desc(ICE::EYE_X).mBits, 32);
    EXPECT_FLOAT_EQ(Desc(ICE::EYE_X).mDefault.f, -4.7f);
    EXPECT_EQ(Desc(ICE::APERTURE).mDefault.i, 37);
    EXPECT_EQ(Desc(ICE::SPACE_EYE).mValueNameCount, 4);
    EXPECT_STREQ(Desc(ICE::SPACE_EYE).mValueNames[3], "Scene");
    EXPECT_EQ(ICETakeData::ComputeDataSize(), 33908u);
}

// A type-3 range is split at its default, with separate steps on either side. DUTCH has 10 bits:
// 511 codes below zero and 512 above, so code 511 is exactly 0 and 511 + 512 = 1023 is the
// maximum, 0.25.
TEST(IceElements, QuantisationOfTheEdgeElements) {
    struct Case { int element, codesAbove, zeroCode; unsigned code; float value; };
    const Case cases[] = {
        {ICE::TAKE_START, 65535, 0, 0, 0.0f},      {ICE::TAKE_START, 65535, 0, 65535, 1.0f},
        {ICE::DUTCH, 512, 511, 511, 0.0f},         {ICE::DUTCH, 512, 511, 1023, 0.25f},
        {ICE::DUTCH, 512, 511, 0, -0.25f},         {ICE::TANGENT_EYE, 55, 8, 8, 1.0f},
        {ICE::TANGENT_EYE, 55, 8, 63, 8.0f},       {ICE::TANGENT_EYE, 55, 8, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const ICEElementDesc& d = Desc(c.element);
        EXPECT_EQ(d.mCodesAbove, c.codesAbove) << d.mName;
        EXPECT_EQ(d.mZeroCode, c.zeroCode) << d.mName;
        EXPECT_EQ(d.Decode(c.code), c.value) << d.mName << " " << c.code;
        EXPECT_EQ(d.Encode(c.value), c.code) << d.mName << " " << c.value;
    }
    EXPECT_EQ(Desc(ICE::DUTCH).Encode(5.0f), 1023u); // out of range: the nearest end
    EXPECT_EQ(Desc(ICE::DUTCH).Encode(-5.0f), 0u);
    EXPECT_EQ(Desc(ICE::TANGENT_EYE).Encode(-1.0f), 0u);
    // Every code of a type-3 element survives decode and encode.
    for (int e : {int(ICE::DUTCH), int(ICE::TANGENT_EYE), int(ICE::NEAR_CLIP), int(ICE::LENS_LENGTH)}) {
        const ICEElementDesc& d = Desc(e);
        // ASSERT ends the test at the first bad code instead of reporting up to 1024 of them. The
        // shift needs widths below 32 bits.
        for (unsigned code = 0; code < (1u << d.mBits); ++code) ASSERT_EQ(d.Encode(d.Decode(code)), code) << d.mName;
    }
}

TEST(IceElements, BitStreamsAreMsbFirstAndLeaveTheirNeighbours) {
    unsigned char block[16];
    std::memset(block, 0, sizeof block);
    const ICEElementDesc& flag = Desc(ICE::CUBIC_EYE); // 1 bit
    ICEValue one;
    one.u = 1;
    flag.SetValue(block, 9, one);
    // Value 9 of a 1-bit element is bit 9 of the stream: byte 1, second bit from the top, hence
    // 0x40.
    EXPECT_EQ(block[1], 0x40);
    EXPECT_EQ(flag.GetValue(block, 9).u, 1u);
    EXPECT_EQ(flag.GetValue(block, 8).u, 0u);

    // Starting from all ones exposes bits wrongly cleared outside bytes 4-7, where value 1 of a
    // 32-bit element lies.
    std::memset(block, 0xFF, sizeof block);
    const ICEElementDesc& tag = Desc(ICE::EVENT_TAG); // 32-bit unsigned
    ICEValue t;
    t.u = 0x12345678u;
    tag.SetValue(block, 1, t);
    EXPECT_EQ(block[3], 0xFF);
    EXPECT_EQ(block[4], 0x12);
    EXPECT_EQ(block[7], 0x78);
    EXPECT_EQ(block[8], 0xFF);
    EXPECT_EQ(tag.GetValue(block, 1).u, 0x12345678u);

    // 10-bit values straddle bytes; the bits around each stay as they were.
    std::memset(block, 0xA5, sizeof block);
    unsigned char before[16];
    std::memcpy(before, block, sizeof block);
    const ICEElementDesc& dutch = Desc(ICE::DUTCH);
    // Value 3 covers bits 30-39, the low two bits of byte 3 and all of byte 4. Writing a new code
    // and then the old one must restore the whole block.
    dutch.SetRawInt(block, 3, 0x2AB);
    EXPECT_EQ(dutch.GetRawInt(block, 3), 0x2ABu);
    dutch.SetRawInt(block, 3, dutch.GetRawInt(before, 3));
    EXPECT_EQ(std::memcmp(block, before, sizeof block), 0);
    dutch.SetRawInt(block, 2, 0x7FF); // taken modulo 2^10
    EXPECT_EQ(dutch.GetRawInt(block, 2), 0x3FFu);
    EXPECT_EQ(dutch.GetRawInt(block, 1), dutch.GetRawInt(before, 1));
    EXPECT_EQ(dutch.GetRawInt(block, 3), dutch.GetRawInt(before, 3));

    // Round trips of every integer width through the typed access.
    std::memset(block, 0, sizeof block);
    const ICEElementDesc& space = Desc(ICE::SPACE_EYE); // 3 bits
    // Five 3-bit values take 15 bits; value 2 sits in bits 6-8 and crosses from byte 0 into byte
    // 1.
    for (int j = 0; j < 5; ++j) {
        ICEValue v;
        v.u = unsigned(j);
        space.SetValue(block, j, v);
    }
    for (int j = 0; j < 5; ++j) EXPECT_EQ(space.GetValue(block, j).u, unsigned(j));
    ICEValue f;
    f.f = 12.5f;
    Desc(ICE::EYE_Y).SetValue(block, 2, f);
    EXPECT_EQ(Desc(ICE::EYE_Y).GetValue(block, 2).f, 12.5f);
    ICEValue q;
    q.f = 0.125f;
    dutch.SetValue(block, 0, q);
    // One step above zero is 0.25 / 512, about 0.00049, so the tolerance is roughly one code.
    EXPECT_NEAR(dutch.GetValue(block, 0).f, 0.125f, 0.5f / 1023);
}

TEST(IceElements, ValueVariables) {
    ICEElementDesc& d = *TheICEElementManager.GetElementDescByIndex(ICE::APERTURE);
    EXPECT_EQ(d.GetValueFloat(1), 37.0f);
    EXPECT_EQ(d.GetValueUnsignedInt(2), 37u);
    EXPECT_EQ(d.GetValueVariable(3), nullptr);
    EXPECT_EQ(d.GetValueFloat(-1), 0.0f);
    // 87 is one past the last index and must give null, not a read beyond the array.
    EXPECT_EQ(TheICEElementManager.GetElementDescByIndex(87), nullptr);
}

} // namespace
