// Loading and unloading camera-track set chunks: the sets, groups and take
// records are checked, converted in place and linked into their contexts.
#include "camera/ice/ice_context.h"
#include "camera/ice/ice_math.h"
#include "camera/ice/ice_take.h"
#include "platform/os_report.h"

#include <cstdio>
#include <cstring>

namespace {

// The files are little-endian, as the host: the swaps keep their place and do nothing.
constexpr bool kFileOrderDiffers = false;

void Swap32(void* p) {
    if (kFileOrderDiffers) ICE::EndianSwap32(p);
}
void Swap16(void* p) {
    if (kFileOrderDiffers) ICE::EndianSwap16(p);
}

uint32_t ReadU32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    Swap32(&v);
    return v;
}
uint16_t ReadU16(const unsigned char* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    Swap16(&v);
    return v;
}

// The fault of one walk: reported at once, the first one kept.
struct Faults {
    const char* mFile;
    DataFault* mFault;
    bool mQuiet = false; // unloading: the load has reported already
    bool mFailed = false;

    void Report(uint64_t offset, const char* what, const char* detail) {
        mFailed = true;
        if (mQuiet) return;
        OSReport("%s @0x%llx: %s%s\n", mFile, static_cast<unsigned long long>(offset), what, detail);
        if (mFault) mFault->SetFirst(offset, "%s%s", what, detail);
    }
};

char gDetail[96];

// Channels with per-key elements read key values; the others (tags, overlays,
// assembly…) store none, so their value count means nothing.
bool HasKeyElements(int channel) {
    for (int e = 0; e < ICE::kNumKeyElements; ++e)
        if (TheICEElementManager.GetElementDescByIndex(e)->mChannel == channel) return true;
    return false;
}

// Checks one take record at offset `at` of the payload with `left` bytes of its
// group after it; returns its size, 0 when it is bad.
uint32_t CheckTake(const unsigned char* payload, uint32_t at, uint32_t left, Faults& f) {
    if (left < sizeof(ICETakeData)) {
        std::snprintf(gDetail, sizeof gDetail, " (%u bytes left)", left);
        f.Report(at, "take record truncated", gDetail);
        return 0;
    }
    const unsigned char* rec = payload + at;
    // A nonzero flag would have the record handed to the heap when its group goes.
    if (ReadU32(rec + offsetof(ICETakeData, mAllocated)) != 0) {
        f.Report(at + offsetof(ICETakeData, mAllocated), "take record has its allocated flag set", "");
        return 0;
    }
    ICEChannelCounts counts[ICE::kNumChannels];
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        counts[c].mIntervals = ReadU16(rec + offsetof(ICETakeData, mCounts) + 4 * c);
        counts[c].mValues = ReadU16(rec + offsetof(ICETakeData, mCounts) + 4 * c + 2);
    }
    ICETakeLayout layout;
    ICEComputeTakeLayout(counts, &layout);
    if (layout.mSize > left) {
        std::snprintf(gDetail, sizeof gDetail, " %u exceeds remaining %u bytes", layout.mSize, left);
        f.Report(at, "take record size", gDetail);
        return 0;
    }
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        uint32_t k = counts[c].mIntervals, v = counts[c].mValues;
        if (!HasKeyElements(c)) continue;
        // A key value for each end of every interval: take evaluation reads keys up to V − 1.
        if (k >= 1 && v < 2) {
            std::snprintf(gDetail, sizeof gDetail, " channel %d has %u intervals but %u values", c, k, v);
            f.Report(at + offsetof(ICETakeData, mCounts) + 4 * c, "take record", gDetail);
            return 0;
        }
        for (uint32_t i = 0; i < ICEKeyIndexCount(k); ++i) {
            uint32_t o = layout.mKeyIndexOffset[c] + 2 * i;
            uint32_t key = ReadU16(rec + o);
            if (key + 1 >= v) {
                std::snprintf(gDetail, sizeof gDetail, " channel %d key index %u, %u values", c, key, v);
                f.Report(at + o, "take record", gDetail);
                return 0;
            }
        }
        uint32_t prev = 0;
        for (uint32_t i = 0; i < ICEBoundaryCount(k); ++i) {
            uint32_t o = layout.mBoundaryOffset[c] + 2 * i;
            uint32_t b = ReadU16(rec + o);
            if (b < prev) {
                std::snprintf(gDetail, sizeof gDetail, " channel %d boundary %u below %u", c, b, prev);
                f.Report(at + o, "take record", gDetail);
                return 0;
            }
            prev = b;
        }
    }
    return layout.mSize;
}

void ConvertAndLink(ICETakeData* t, ICEGroup* g) {
    t->PlatEndianSwap();
    t->mGroup = g;
    (t->IsAssembly() ? g->mAssemblies : g->mTakes).Append(t);
}

// Walks the groups of a set body [begin, end); checks each group whole, then
// (load) converts and links it or (unload) removes it.
void WalkGroups(unsigned char* payload, uint32_t begin, uint32_t end, int context, bool load, Faults& f) {
    uint32_t at = begin;
    while (at < end) {
        uint32_t left = end - at;
        if (left < sizeof(ICEGroupChunkHead)) {
            std::snprintf(gDetail, sizeof gDetail, " (%u bytes left in its set)", left);
            f.Report(at, "group chunk truncated", gDetail);
            return;
        }
        unsigned char* head = payload + at;
        if (load) {
            for (int w = 0; w < 4; ++w) Swap32(head + 4 * w);
        }
        uint32_t g = ReadU32(head + offsetof(ICEGroupChunkHead, mSize));
        if (g < kICEGroupHeadAfterSize || g > left - 8 || g % 4 != 0) {
            std::snprintf(gDetail, sizeof gDetail, " %u (%u bytes left in its set)", g, left - 8);
            f.Report(at + 4, "bad group size", gDetail);
            return; // the next group cannot be found
        }
        uint32_t id = ReadU32(head + offsetof(ICEGroupChunkHead, mGroupId));
        int32_t n = static_cast<int32_t>(ReadU32(head + offsetof(ICEGroupChunkHead, mTakeCount)));
        uint32_t bodyEnd = at + 8 + g;
        uint32_t next = bodyEnd;
        at += sizeof(ICEGroupChunkHead);
        if (!load) {
            TheICEContextManager.RemoveCameraGroup(context, id);
            at = next;
            continue;
        }
        if (n < 0 || static_cast<uint32_t>(n) > (bodyEnd - at) / sizeof(ICETakeData)) {
            std::snprintf(gDetail, sizeof gDetail, " %d exceeds its group's %u bytes", n, bodyEnd - at);
            f.Report(at - 4, "take count", gDetail);
            at = next;
            continue;
        }
        uint32_t takeAt = at;
        bool good = true;
        for (int32_t i = 0; i < n && good; ++i) {
            uint32_t size = CheckTake(payload, takeAt, bodyEnd - takeAt, f);
            good = size != 0;
            takeAt += size;
        }
        if (good) {
            ICEGroup* group = TheICEContextManager.AddCameraGroup(context, id);
            takeAt = at;
            for (int32_t i = 0; i < n && group; ++i) {
                ICETakeData* t = reinterpret_cast<ICETakeData*>(payload + takeAt);
                ConvertAndLink(t, group);
                takeAt += t->ComputeActualSize();
            }
        }
        at = next;
    }
}

// Walks the camera sets of a payload.
bool WalkSets(ICEChunk* root, uint32_t size, const char* file, DataFault* fault, bool load) {
    Faults f{file ? file : "(camera sets)", fault, !load};
    unsigned char* payload = reinterpret_cast<unsigned char*>(root);
    if (size < sizeof(ICEChunk) || reinterpret_cast<uintptr_t>(root) % 4 != 0) {
        f.Report(0, "camera set chunk truncated or misaligned", "");
        return false;
    }
    if (load) {
        Swap32(&root->mId);
        Swap32(&root->mSize);
    }
    uint32_t s = root->mSize;
    if (s > size - 8) {
        std::snprintf(gDetail, sizeof gDetail, " %u exceeds remaining %u bytes", s, size - 8);
        f.Report(4, "root size", gDetail);
        return false;
    }
    uint32_t at = 8, end = 8 + s;
    while (at < end) {
        if (end - at < sizeof(ICEChunk)) {
            std::snprintf(gDetail, sizeof gDetail, " (%u bytes left)", end - at);
            f.Report(at, "camera set truncated", gDetail);
            break;
        }
        unsigned char* head = payload + at;
        if (load) {
            Swap32(head);
            Swap32(head + 4);
        }
        uint32_t chunkId = ReadU32(head), setSize = ReadU32(head + 4);
        if (setSize > end - at - 8 || setSize % 4 != 0) {
            std::snprintf(gDetail, sizeof gDetail, " %u (%u bytes left)", setSize, end - at - 8);
            f.Report(at + 4, "bad camera set size", gDetail);
            break;
        }
        ICEContext* context = TheICEContextManager.GetContextByChunkID(chunkId);
        if (!context) {
            if (load) {
                std::snprintf(gDetail, sizeof gDetail, " 0x%08x", chunkId);
                f.Report(at, "camera set names no known context", gDetail);
            }
        } else {
            WalkGroups(payload, at + 8, at + 8 + setSize, context->mId, load, f);
            // Unloading any set empties its whole context, groups made by other means too.
            if (!load) TheICEContextManager.RemoveAll(context->mId);
        }
        at += 8 + setSize;
    }
    return !f.mFailed;
}

} // namespace

void ICETakeData::PlatEndianSwap() {
    Swap32(&mLength);
    Swap32(&mAllocated);
    for (ICEChannelCounts& c : mCounts) {
        Swap16(&c.mIntervals);
        Swap16(&c.mValues);
    }
    ICETake scratch;
    scratch.SetDataPointers(this, false);
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        const ICEChannel& ch = scratch.mChannels[c];
        for (uint32_t i = 0; i < ICEBoundaryCount(ch.mIntervals); ++i) Swap16(ch.mBoundaries + i);
        for (uint32_t i = 0; i < ICEKeyIndexCount(ch.mIntervals); ++i) Swap16(ch.mKeyIndices + i);
    }
    // Bit streams read the same in either order; only the float words turn.
    for (int e = 0; e < ICE::kNumElements; ++e) {
        const ICEElementDesc& d = *TheICEElementManager.GetElementDescByIndex(e);
        if (d.mType != ICEElementDesc::kFloat) continue;
        uint32_t count = ICEElementCount(d, mCounts[d.mChannel]);
        for (uint32_t i = 0; i < count; ++i) Swap32(scratch.mElementData[e] + 4 * i);
    }
    scratch.SetDataPointers(nullptr, false);
}

uint32_t ICETakeData::ComputeActualSize() const {
    ICETakeLayout layout;
    ICEComputeTakeLayout(mCounts, &layout);
    return layout.mSize;
}

uint32_t ICETakeData::ComputeDataSize() {
    constexpr uint32_t kHeaderAndArrays =
        sizeof(ICETakeData) + ICE::kNumChannels * (ICEKeyIndexCount(kICEMaxIntervals) + ICEBoundaryCount(kICEMaxIntervals)) * 2;
    static_assert(kHeaderAndArrays == 14312);
    return TheICEElementManager.AddDataSize(kHeaderAndArrays);
}

bool ICELoadCameraSets(ICEChunk* root, uint32_t size, const char* file, DataFault* fault) {
    return WalkSets(root, size, file, fault, true);
}

void ICEUnloadCameraSets(ICEChunk* root, uint32_t size) {
    // Sizes are native now; the same checks keep a bad payload from being read past.
    WalkSets(root, size, nullptr, nullptr, false);
}
