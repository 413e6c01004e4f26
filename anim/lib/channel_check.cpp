// The check of any map of a bank before the library reads it: every field,
// array and pointer inside the bank's bytes, the rows for the frame or key
// count, outputs inside the caller's buffer, nested compound channels to a
// bounded depth, and the slot in front of an in-place type's map.
#include "anim/lib/channel_format.h"
#include "anim/lib/channels.h"
#include "anim/lib/delta_codec_format.h"
#include "anim/lib/delta_codecs.h"
#include "anim/lib/raw_channels.h"

#include <cstdint>

namespace UqGL4Anim {

using namespace ChannelFormat;
using DeltaFormat::BE16;
using DeltaFormat::BE32;
using DeltaFormat::Slot;

namespace {

// Walks one map and the maps below it. Map reads the type and hands over to the check for that
// layout; each check asks Need for a range before it reads from it, and the first failure is
// recorded in mFault and ends the walk.
struct MapChecker {
    const u8* mBegin;
    const u8* mEnd;
    // The size of the caller's pose buffer in floats, not bytes.
    unsigned mOutputFloats;
    DataFault& mFault;
    // The map being checked now. The layout checks read through it and the messages give its
    // offset, so it has to be put back after a nested map.
    const u8* mMap = nullptr;

    u64 Off(const u8* p) const { return u64(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(mBegin)); }
    // The size is compared with the bytes left, not added to the address, so a huge size cannot
    // wrap round. With 10 bytes left 11 fail, and a null pointer fails even for 0 bytes.
    bool Inside(const u8* p, u64 bytes) const {
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        return p && a >= reinterpret_cast<uintptr_t>(mBegin) && a <= reinterpret_cast<uintptr_t>(mEnd) &&
               bytes <= u64(reinterpret_cast<uintptr_t>(mEnd) - a);
    }
    bool Need(const u8* p, u64 bytes, const char* what) {
        if (Inside(p, bytes)) return true;
        return mFault.Set(Off(mMap), "anim map @0x%llx: %s (%llu bytes) outside its bank", static_cast<unsigned long long>(Off(mMap)),
                          what, static_cast<unsigned long long>(bytes));
    }
    bool Bad(const char* what, unsigned value) {
        return mFault.Set(Off(mMap), "anim map @0x%llx: %s %u", static_cast<unsigned long long>(Off(mMap)), what, value);
    }

    // The stream with rows rows, and items output indices at outputs, each with room for its group.
    bool Stream(const u8* data, unsigned rows, const u8* outputs, unsigned group) {
        // The count and the bit width lie in these first four bytes and decide how much is asked
        // for next.
        if (!Need(data, kDataRecords, "delta stream head")) return false;
        unsigned n = BE16(data + kDataCount);
        // A width other than 4, 8 or 16 gives rows of 0 bytes, which fits DeltaStream::Delta: it
        // reads no row then. For 3 values of 4 bits and 5 rows the stream takes 40 + 5 x 2 = 50
        // bytes.
        unsigned rowBytes = RowBytes(n, data[kDataBits]);
        if (!Need(data, u64(RowsOffset(n)) + u64(rows) * rowBytes, "delta stream rows")) return false;
        // Rounds down as the channel does: 6 values in groups of four make one item, and the two
        // left over have no output index.
        unsigned items = n / group;
        if (!Need(outputs, 2u * items, "output indices")) return false;
        for (unsigned i = 0; i < items; ++i) {
            unsigned o = BE16(outputs + 2 * i);
            // The whole group has to fit: with 24 floats a quaternion may start at 20 but not at
            // 21.
            if (u64(o) + group > mOutputFloats) return Bad("output index outside the pose buffer:", o);
        }
        return true;
    }

    // F frames are F states, the first stored whole and the others reached by one row each, hence
    // F - 1 rows. An F of 0 asks for none.
    bool Delta(unsigned type) {
        if (!Need(mMap, kDeltaOutputs, "delta channel head")) return false;
        unsigned frames = BE16(mMap + kDeltaFrames);
        return Stream(Slot(mMap + kDeltaData), frames ? frames - 1 : 0, mMap + kDeltaOutputs, GroupSize(type));
    }

    bool Keyed(unsigned type) {
        if (!Need(mMap, kKeyOutputs, "keyed channel head")) return false;
        unsigned keys = BE16(mMap + kKeyCount);
        const u8* table = Slot(mMap + kKeyTable);
        // The table leaves out key 0, so a channel with one key has no table and its slot is not
        // looked at.
        if (keys >= 2) {
            if (!Need(table, 2u * (keys - 1), "key frame table")) return false;
            // Key 0 lies on frame 0; keys must rise, or a fraction would divide by zero.
            unsigned prev = 0;
            // Starting from 0 also refuses a key 1 on frame 0. Keys 4, 9, 9 fail at the second 9.
            for (unsigned k = 0; k + 1 < keys; ++k) {
                unsigned f = BE16(table + 2 * k);
                if (f <= prev) return Bad("key frame not after the one before:", f);
                prev = f;
            }
        }
        return Stream(Slot(mMap + kKeyData), keys ? keys - 1 : 0, mMap + kKeyOutputs, GroupSize(type));
    }

    // The outermost map has depth 0, so nine levels pass. The limit also ends the walk when a map
    // leads back to itself.
    bool Compound(int depth) {
        if (depth > kMaxCompoundDepth) return Bad("compound channels nested deeper than", unsigned(kMaxCompoundDepth));
        if (!Need(mMap, kCompoundChildren, "compound channel head")) return false;
        unsigned n = BE16(mMap + kCompoundCount);
        if (!Need(mMap, kCompoundChildren + 4u * n, "sub-channel table")) return false;
        // The attribute block may be missing. Its count is read only once its first four bytes are
        // known to be there, and multiplied in 64 bits.
        if (const u8* attrs = Slot(mMap + kCompoundAttributes)) {
            if (!Need(attrs, kAttrEntries, "attribute block")) return false;
            if (!Need(attrs, kAttrEntries + u64(BE32(attrs + kAttrCount)) * kAttrEntrySize, "attribute entries")) return false;
        }
        const u8* self = mMap;
        for (unsigned i = 0; i < n; ++i) {
            const u8* sub = Slot(self + kCompoundChildren + 4 * i);
            // A null slot is allowed, and the channel skips such children. Map overwrites mMap, so
            // the next slot is read through self and mMap is restored after each child.
            if (sub && !Map(sub, depth + 1)) return false;
            mMap = self;
        }
        return true;
    }

    bool PoseAnim() {
        if (!Need(mMap, 16, "pose animation head")) return false;
        unsigned n = BE16(mMap + 4);
        if (n == 0) return true; // evaluates nothing
        if (!Need(Slot(mMap + 8), n, "pose numbers") || !Need(Slot(mMap + 12), 2u * n, "key frames")) return false;
        const u8* frames = Slot(mMap + 12);
        // Key 0 may lie on any frame here, as this table has an entry for it; only the rise from
        // key to key is required.
        for (unsigned k = 1; k < n; ++k)
            if (BE16(frames + 2 * k) <= BE16(frames + 2 * (k - 1))) return Bad("key frame not after the one before:", BE16(frames + 2 * k));
        return true;
    }

    bool Map(const u8* map, int depth) {
        mMap = map;
        if (!Need(map, sizeof(AnimMemoryMap), "map head")) return false;
        unsigned type = BE16(map);
        if (type >= AnimTypeId::kCount) return Bad("unknown anim type", type);
        if (IsInPlaceType(type) && !Need(map - InPlaceSlotSize(type), InPlaceSlotSize(type), "in-place object slot")) return false;
        // Asked before the in-place branch, so a pose animation gets its own check whatever
        // IsInPlaceType says of it.
        if (type == AnimTypeId::PoseAnim) return PoseAnim();
        if (IsInPlaceType(type)) return CheckStatelessMap(map, mBegin, mEnd, mOutputFloats, mFault);
        switch (type) {
        case AnimTypeId::DeltaLerpChan:
        case AnimTypeId::DeltaQuatChan: return Delta(type);
        case AnimTypeId::KeyLerpChan:
        case AnimTypeId::KeyQuatChan: return Keyed(type);
        case AnimTypeId::CompoundChannel: return Compound(depth);
        case AnimTypeId::DeltaQ:
        case AnimTypeId::DeltaQFast:
        case AnimTypeId::DeltaSingleQ:
        case AnimTypeId::DeltaF3:
        case AnimTypeId::DeltaF1:
            return CheckDeltaCodecMap(reinterpret_cast<const AnimMemoryMap*>(map), mBegin, mEnd, mOutputFloats, mFault);
        case AnimTypeId::RawPoseChannel: return CheckRawPoseMap(map, mBegin, mEnd, mOutputFloats, mFault);
        case AnimTypeId::RawLinearChannel: return CheckRawLinearMap(map, mBegin, mEnd, mOutputFloats, mFault);
        case AnimTypeId::RawEventChannel: return CheckRawEventMap(map, mBegin, mEnd, mFault);
        case AnimTypeId::PhaseChan: return CheckPhaseMap(map, mBegin, mEnd, mFault);
        case AnimTypeId::RawStateChan: return CheckRawStateMap(map, mBegin, mEnd, mFault);
        case AnimTypeId::CsisEventChannel: return CheckCsisEventChannel(map, mBegin, mEnd, mFault);
        default:
            // The stateless channels read nothing behind the head yet.
            return true;
        }
    }
};

} // namespace

// True means that the map and its children passed; otherwise fault holds the first failure, with
// its offset from begin.
bool CheckAnimMap(const AnimMemoryMap* map, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault) {
    MapChecker c{begin, end, outputFloats, fault};
    return c.Map(reinterpret_cast<const u8*>(map), 0);
}

} // namespace UqGL4Anim
