// The front-end package file (.fng): chunk ids, tag codes and the fixed
// records inside chunks. The package reader, the package writer of tools/,
// the tests and the fuzz target all take the layout from here. Everything in
// the file is little-endian (host order here).
#pragma once
#include "fe/engine/core/fe_types.h"

#include <cstddef>

namespace Fng {

// A chunk id from its four bytes in file order (the first byte is the low byte).
constexpr u32 ChunkId(u8 a, u8 b, u8 c, u8 d) { return u32(a) | u32(b) << 8 | u32(c) << 16 | u32(d) << 24; }
constexpr u32 ChunkId(const char (&s)[5]) { return ChunkId(u8(s[0]), u8(s[1]), u8(s[2]), u8(s[3])); }
// A tag code from its two bytes in file order.
constexpr u16 TagCode(const char (&s)[3]) { return u16(u8(s[0]) | u8(s[1]) << 8); }

inline constexpr u32 kRoot = ChunkId('F', 'E', 'n', 0xE7);
inline constexpr u32 kPackageHeader = ChunkId("PkHd");
inline constexpr u32 kTypeSizes = ChunkId("TypS");
inline constexpr u32 kLibraryList = ChunkId("LibL");
inline constexpr u32 kLibraryRefs = ChunkId("LibR");
inline constexpr u32 kResources = ChunkId('R', 'e', 's', 0xCC);
inline constexpr u32 kResourceNames = ChunkId("RsNm");
inline constexpr u32 kResourceRequests = ChunkId("RsRq");
inline constexpr u32 kObjects = ChunkId('O', 'b', 'j', 0xCC);
inline constexpr u32 kButtons = ChunkId("Butn");
inline constexpr u32 kObject = ChunkId('F', 'O', 'b', 0xEA);
inline constexpr u32 kObjectData = ChunkId("ObjD");
inline constexpr u32 kObjectResponses = ChunkId("MsgR");
inline constexpr u32 kScript = ChunkId("Scrp");
inline constexpr u32 kPackageResponses = ChunkId("PkgR");
inline constexpr u32 kTargets = ChunkId("Targ");
static_assert(kRoot == 0xE76E4546u && kPackageHeader == 0x64486B50u && kObject == 0xEA624F46u);

// The oldest format version the reader takes.
inline constexpr u32 kMinVersion = 0x20000;

// Tag codes. Several codes mean different things in different chunks
// (object data, list boxes, code lists, scripts): the chunk decides.
enum Tag : u16 {
    // ObjD
    kObjType = TagCode("Ot"),
    kObjName = TagCode("On"),
    kObjHash = TagCode("Oh"),
    kObjIdentity = TagCode("OP"),
    kObjParent = TagCode("PA"),
    kObjData = TagCode("SA"),
    kImageFlags = TagCode("If"),
    kMultiTex1 = TagCode("M1"),
    kMultiTex2 = TagCode("M2"),
    kMultiTex3 = TagCode("M3"),
    kMultiFlags1 = TagCode("Ma"),
    kMultiFlags2 = TagCode("Mb"),
    kMultiFlags3 = TagCode("Mc"),
    kStrText = TagCode("St"),
    kStrLength = TagCode("Sb"),
    kStrLabel = TagCode("SL"),
    kStrLabelHash = TagCode("SH"),
    kStrJustify = TagCode("Sj"),
    kStrLeading = TagCode("Sl"),
    kStrMaxWidth = TagCode("Sw"),
    // List boxes
    kListSize = TagCode("Ld"),
    kListColumn = TagCode("Lc"),
    kListRow = TagCode("Lr"),
    kCellColor = TagCode("Cc"),
    kCellType = TagCode("CT"),
    kCellResource = TagCode("Cr"),
    kCellRect = TagCode("Ci"),
    kCellText = TagCode("Ct"),
    kCellScale = TagCode("Cs"),
    kListView = TagCode("Lv"),
    kListScrollRate = TagCode("Ls"),
    kListWrap = TagCode("Lw"),
    // Code lists (and "Cc", "Cs", "Lv" as above)
    kCodeInit = TagCode("LD"),
    kCodeStrings = TagCode("SI"),
    kCodeJustify = TagCode("Lj"),
    kCodeFlags = TagCode("Lt"),
    // MsgR, PkgR
    kRespMessage = TagCode("Mi"),
    kRespCount = TagCode("MC"),
    kRespCode = TagCode("Ri"),
    kRespParam = TagCode("Ru"),
    kRespTarget = TagCode("Rt"),
    kRespString = TagCode("Rs"),
    // Scrp
    kScrName = TagCode("Sn"),
    kScrSelect = TagCode("SI"),
    kScrHeader = TagCode("Sh"),
    kScrLength = TagCode("Sl"),
    kScrFlags = TagCode("Sf"),
    kScrChain = TagCode("Sc"),
    kScrEvents = TagCode("EV"),
    kTrackInfo = TagCode("FI"),
    kTrackIndex = TagCode("Ti"),
    kTrackInterp = TagCode("Tt"),
    kTrackAction = TagCode("Ta"),
    kTrackOffset = TagCode("To"),
    kTrackBase = TagCode("Tb"),
    kTrackKeys = TagCode("Kd"),
    // Targ
    kTargCount = TagCode("Tc"),
    kTargList = TagCode("Mt"),
};
static_assert(kObjHash == 0x684F && kObjIdentity == 0x504F && kTrackKeys == 0x644B && kCellText == 0x7443);

struct ChunkHeader {
    u32 mId;
    u32 mSize; // bytes of data after the header
};
static_assert(sizeof(ChunkHeader) == 8 && offsetof(ChunkHeader, mSize) == 4);

struct TagHeader {
    u16 mCode;
    u16 mLength; // payload bytes after the header
};
static_assert(sizeof(TagHeader) == 4 && offsetof(TagHeader, mLength) == 2);

// "PkHd": then the package name at 24 (mNameLength bytes with its zero) and the file name.
struct PackageHeader {
    u32 mVersion;
    u32 mUnread4;
    u32 mKept8;
    u32 mKept12;
    u32 mNameLength;
    u32 mUnread20;
};
static_assert(sizeof(PackageHeader) == 24 && offsetof(PackageHeader, mNameLength) == 16);

// "TypS": one per kind listed.
struct TypeSize {
    u32 mType;
    u32 mBytes; // data-block size
};
static_assert(sizeof(TypeSize) == 8);

// "LibR".
struct LibraryRef {
    u32 mRefID;      // GUID of the placeholder object in this package
    u32 mLibraryKey; // the library package's name hash
    u32 mObjectGUID; // the object inside the library
};
static_assert(sizeof(LibraryRef) == 12 && offsetof(LibraryRef, mObjectGUID) == 8);

// "RsRq": a u32 count, then these.
struct ResourceRequest {
    u32 mID;
    u32 mNameOffset; // into the "RsNm" block
    u32 mType;
    u32 mWord;
    u32 mHandle;    // filled by the host
    u32 mUserParam; // filled by the host
};
static_assert(sizeof(ResourceRequest) == 24 && offsetof(ResourceRequest, mHandle) == 16);

// "OP".
struct ObjectIdentity {
    u32 mGUID;
    u32 mNameHash;
    u32 mFlags;
    u32 mResourceIndex; // low 16 bits
};
static_assert(sizeof(ObjectIdentity) == 16);

// "Sh".
struct ScriptHeader {
    u32 mID;
    s32 mLength;
    u32 mFlags;
    s32 mTrackCount;
};
static_assert(sizeof(ScriptHeader) == 16);

// "FI".
struct TrackInfo {
    u8 mParamType;
    u8 mParamSize; // bytes
    u8 mInterpType;
    u8 mInterpAction;
    u32 mLength;
};
static_assert(sizeof(TrackInfo) == 8 && offsetof(TrackInfo, mLength) == 4);

// "EV": one per event.
struct EventRecord {
    u32 mMsgID;
    u32 mTarget;
    u32 mTime;
};
static_assert(sizeof(EventRecord) == 12);

} // namespace Fng
