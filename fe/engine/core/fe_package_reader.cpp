// The package reader: chunks and tags walked with every length checked
// against the enclosing chunk, objects built kind by kind, library instances
// copied from their library packages, and the package started once read.
#include "fe/engine/core/fe_package_reader.h"

#include "fe/engine/core/fe_code_list_box.h"
#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fe_list_box.h"
#include "fe/engine/core/fengine.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

using Span = FEPackageReader::Span;

// Limits on sizes the file asks the engine heap for: beyond them a damaged
// word would exhaust the heap before anything else could refuse it.
constexpr u32 kMaxDataBlock = 0x10000;  // bytes of an object's data block
// Equal to the limit is still accepted: 256 x 256 is exactly 0x10000 cells.
constexpr u32 kMaxGridCells = 0x10000;  // list-box and code-list cells
constexpr u32 kMaxStringChars = 0x10000; // "Sb" and code-list string stores
// Counts readers nested inside one another while libraries load further libraries.
constexpr int kMaxLibraryDepth = 8;

// Words from anywhere in the file (it keeps no alignment of its own).
u32 Get32(const u8* p) {
    // Copied byte by byte because a tag payload may start at any address, where reading a u32
    // directly could be misaligned.
    u32 v;
    std::memcpy(&v, p, 4);
    return FEngGetu32(v);
}
float GetFloat(const u8* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
// Does no checking: the caller must already know that at + size lies within s. The offset is
// carried along so an error in a nested span still reports its position in the whole file.
Span Sub(const Span& s, u32 at, u32 size) { return Span{s.mData + at, size, s.mOffset + at}; }

// Steps over the children of a container: false at the end; damaged sets bad.
bool NextChunk(const Span& parent, u32& at, u32& id, Span& data, bool& bad) {
    // The cursor moves only on success. At the exact end the result is false with bad untouched;
    // on damage at stays on the faulty header, so callers can report parent.mOffset + at.
    if (at >= parent.mSize) return false;
    if (parent.mSize - at < sizeof(Fng::ChunkHeader)) return !(bad = true);
    id = Get32(parent.mData + at);
    const u32 size = Get32(parent.mData + at + 4);
    // Compared with the bytes left rather than by adding to at, so a huge size cannot wrap around.
    // In a 20-byte parent at 0, a size of 12 just fits and 13 is damaged. The header check above
    // guarantees that the subtraction does not go below zero.
    if (size > parent.mSize - at - sizeof(Fng::ChunkHeader)) return !(bad = true);
    data = Sub(parent, at + 8, size);
    at += 8 + size;
    return true;
}

bool NextTag(const Span& chunk, u32& at, u16& code, Span& payload, bool& bad) {
    if (at >= chunk.mSize) return false;
    if (chunk.mSize - at < sizeof(Fng::TagHeader)) return !(bad = true);
    s16 code16, length16;
    std::memcpy(&code16, chunk.mData + at, 2);
    std::memcpy(&length16, chunk.mData + at + 2, 2);
    code = u16(FEngGeti16(code16));
    // The length is signed in the file but meant as unsigned here: a stored -1 becomes 65535
    // rather than a negative number that would slip under the check below.
    const u16 length = u16(FEngGeti16(length16));
    if (length > chunk.mSize - at - 4) return !(bad = true);
    payload = Sub(chunk, at + 4, length);
    at += 4 + length;
    return true;
}

// A payload as 8-bit text: null when it holds no terminator.
const char* Text(const Span& payload) {
    // The result points into the file's bytes and is no copy, so it lasts only as long as the
    // span's data. Bytes after the first terminator are ignored.
    return payload.mSize && std::memchr(payload.mData, 0, payload.mSize) ? reinterpret_cast<const char*>(payload.mData)
                                                                         : nullptr;
}

// 16-bit text up to its terminator or the payload's end.
std::u16string WideText(const Span& payload) {
    std::u16string text;
    // Two bytes at a time, low byte first: 0x34 0x12 gives 0x1234. An odd last byte is left out,
    // and text without a terminator ends with the payload.
    for (u32 i = 0; i + 1 < payload.mSize; i += 2) {
        char16_t c = char16_t(payload.mData[i] | payload.mData[i + 1] << 8);
        if (!c) break;
        text.push_back(c);
    }
    return text;
}

} // namespace

// Returns false in every case so that callers can write return Fail(...). A non-empty mError also
// serves as the reader's failure flag, which Load and others test after calls whose false is
// ambiguous. Offsets are counted from the start of the file being read, which for a library is the
// library's own.
bool FEPackageReader::Fail(u32 offset, const char* format, ...) {
    if (mError[0]) return false; // the first fault explains the rest
    const char* name = mSourceName ? mSourceName : (mPackage && mPackage->GetName() ? mPackage->GetName() : "package");
    int n = std::snprintf(mError, sizeof(mError), "%s @0x%X: ", name, offset);
    // A prefix that fills the buffer is kept as it was cut, without the detail, since there is no
    // room left to append to.
    if (n < 0 || n >= int(sizeof(mError))) return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(mError + n, sizeof(mError) - size_t(n), format, args);
    va_end(args);
    return false;
}

// False means either absent or damaged. Damage leaves a message in mError, so for an optional
// chunk the caller must test mError before treating false as absent. Only headers up to the match
// are examined; the first chunk with the id wins.
bool FEPackageReader::FindChild(const Span& parent, u32 id, Span& out) {
    u32 at = 0, childId = 0;
    bool bad = false;
    Span data;
    while (NextChunk(parent, at, childId, data, bad))
        if (childId == id) {
            out = data;
            return true;
        }
    if (bad) Fail(parent.mOffset + at, "child chunk runs past its parent's end");
    return false;
}

// Entries are pairs of type and size, and a partial one at the end is ignored. A type that is not
// listed gives 0, and CreateObject then leaves the object's data block as its constructor made it.
u32 FEPackageReader::GetTypeSize(u32 type) const {
    for (u32 at = 0; at + sizeof(Fng::TypeSize) <= mTypeSizes.mSize; at += sizeof(Fng::TypeSize))
        if (Get32(mTypeSizes.mData + at) == type) return Get32(mTypeSizes.mData + at + 4);
    return 0;
}

FEObject* FEPackageReader::CreateObject(u32 type) {
    FEObject* object = nullptr;
    switch (type) {
    // Null is not an error here: ReadObjectTags takes it as the sign to skip tags up to the next
    // type tag.
    case FE_None: return nullptr;
    case FE_Image: object = new FEImage(); break;
    case FE_String: object = new FEString(); break;
    case FE_List: object = new FEListBox(); break;
    case FE_Group: object = new FEGroup(); break;
    case FE_CodeList: {
        FECodeListBox* box = new FECodeListBox();
        box->mHost = mHost;
        object = box;
        break;
    }
    case FE_Movie: object = new FEMovie(); break;
    case FE_ColoredImage: object = new FEColoredImage(); break;
    case FE_AnimImage: object = new FEAnimImage(); break;
    case FE_SimpleImage: object = new FESimpleImage(); break;
    case FE_MultiImage: object = new FEMultiImage(); break;
    default: // models, effects and the host's own kinds: the base record
        object = new FEObject();
        object->mType = type;
        break;
    }
    const u32 bytes = GetTypeSize(type);
    if (bytes) {
        object->SetDataSize(bytes);
        // Data tags may cover only part of the block, so the rest must start from known zeros.
        std::memset(static_cast<void*>(object->mData), 0, bytes);
    }
    return object;
}

// Runs the stages in the order they depend on each other and returns a started package that the
// caller owns, or null with the reason in mError. On failure the package, the object in progress
// and the library references taken by this call are all released.
FEPackage* FEPackageReader::Load(const u8* bytes, u32 size, FEGameInterface* host, FEngine* engine,
                                 bool keepObjectNames, bool keepScriptNames, bool isLibrary) {
    mError[0] = 0;
    mHost = host;
    mEngine = engine;
    mPackage = nullptr;
    mKeepObjectNames = keepObjectNames;
    mKeepScriptNames = keepScriptNames;
    mIsLibrary = isLibrary;
    mTypeSizes = Span{};
    mObject = nullptr;
    mNextButton = 0;
    // Forgets the references of an earlier load without giving them back, because a package
    // returned by that load still depends on its libraries.
    mTaken.clear();

    // Null bytes become an empty file, so the size test below fails before Get32 could read
    // through the pointer.
    const Span file{bytes, bytes ? size : 0, 0};
    Span root;
    bool ok = file.mSize >= 8 && Get32(bytes) == Fng::kRoot;
    if (!ok) {
        // Format and argument are picked by the same condition, so the number printed always
        // belongs to the text around it.
        Fail(0, file.mSize < 8 ? "file of %u bytes is too short for a package" : "root chunk id 0x%08X is not a package",
             file.mSize < 8 ? file.mSize : Get32(bytes));
    } else if (Get32(bytes + 4) > file.mSize - 8) {
        ok = Fail(4, "root chunk of %u bytes runs past the file's %u", Get32(bytes + 4), file.mSize);
    } else {
        root = Sub(file, 8, Get32(bytes + 4));
        // The header comes first because it creates mPackage and finds the type sizes that object
        // creation needs. Libraries must be loaded before the objects, since an instance is cloned
        // the moment its identity tag is read.
        ok = ReadHeader(root) && ReadLibraries(root) && ReadResources(root) && ReadObjects(root);
    }
    Span chunk;
    if (ok && FindChild(root, Fng::kPackageResponses, chunk))
        ok = ReadMessageResponseTags(chunk, mPackage->mResponses, nullptr);
    // FindChild may have returned false because of a damaged chunk, which ok alone would not show.
    ok = ok && !mError[0];
    // Targets are stored as GUIDs and looked up in the package, so they can be read only once all
    // objects are in place.
    if (ok && FindChild(root, Fng::kTargets, chunk)) ok = ReadTargets(chunk);
    ok = ok && !mError[0];
    if (ok) {
        // Set before Startup so that the host already sees which kind of package it is loading
        // resources for.
        mPackage->mIsLibrary = isLibrary ? 1 : 0;
        if (!mPackage->Startup(host)) ok = Fail(0, "the host refused the package's %u resources", mPackage->mNumResources);
    }
    if (ok) return mPackage;
    // The object in progress is in no list yet, so deleting the package would not free it.
    // Libraries are given back after the package is gone, because its instances were cloned from
    // their objects.
    DropObject();
    delete mPackage;
    mPackage = nullptr;
    GiveBackLibraries();
    return nullptr;
}

// Checks the whole header before creating the package, so errors up to that point are reported
// under the source name or simply "package".
bool FEPackageReader::ReadHeader(const Span& root) {
    u32 at = 0, id = 0;
    bool bad = false;
    Span data;
    if (!NextChunk(root, at, id, data, bad) || id != Fng::kPackageHeader)
        return Fail(root.mOffset, "first chunk is not the package header");
    if (data.mSize < sizeof(Fng::PackageHeader)) return Fail(data.mOffset, "package header of %u bytes is too short", data.mSize);
    const u32 version = Get32(data.mData);
    if (version < Fng::kMinVersion) return Fail(data.mOffset, "format version 0x%X is below 0x%X", version, Fng::kMinVersion);
    // The two names lie back to back after the fixed header: nameLength bytes of package name,
    // then whatever is left as the file name. With 30 bytes left and a length of 12, the file name
    // gets 18. An empty remainder means no file name.
    const u32 nameLength = Get32(data.mData + offsetof(Fng::PackageHeader, mNameLength));
    const u32 rest = data.mSize - sizeof(Fng::PackageHeader);
    if (nameLength > rest) return Fail(data.mOffset + 16, "package name length %u exceeds the header's %u bytes", nameLength, rest);
    const Span name = Sub(data, sizeof(Fng::PackageHeader), nameLength);
    const Span file = Sub(data, sizeof(Fng::PackageHeader) + nameLength, rest - nameLength);
    if (!Text(name)) return Fail(name.mOffset, "package name is not terminated");
    if (file.mSize && !Text(file)) return Fail(file.mOffset, "package file name is not terminated");
    mPackage = new FEPackage();
    mPackage->SetName(Text(name));
    mPackage->SetFilename(file.mSize ? Text(file) : nullptr);
    if (FindChild(root, Fng::kTypeSizes, mTypeSizes)) return true;
    mTypeSizes = Span{};
    // The type-size chunk is optional; only a damaged chunk met during the search makes this fail.
    return !mError[0];
}

// Copies the reference table, then makes sure every named library is in the engine's list, loading
// those that are not. Each library taken is counted in its mPriority and noted in mTaken, so a
// failure at any later point can undo exactly what was done.
bool FEPackageReader::ReadLibraries(const Span& root) {
    Span list, refs;
    const bool hasList = FindChild(root, Fng::kLibraryList, list);
    const bool hasRefs = FindChild(root, Fng::kLibraryRefs, refs);
    if (mError[0]) return false;
    u32 count = 0;
    if (hasList) {
        if (list.mSize < 4) return Fail(list.mOffset, "library list of %u bytes has no count", list.mSize);
        count = Get32(list.mData);
        // Dividing the room left avoids the overflow that multiplying the count by 4 could cause.
        // A 20-byte list has room for at most (20 - 4) / 4 = 4 offsets.
        if (count > (list.mSize - 4) / 4)
            return Fail(list.mOffset, "library count %u exceeds the list's %u bytes", count, list.mSize);
    }
    if (hasRefs) {
        if (refs.mSize % sizeof(Fng::LibraryRef))
            return Fail(refs.mOffset, "library references of %u bytes are not whole 12-byte entries", refs.mSize);
        const u32 n = refs.mSize / sizeof(Fng::LibraryRef);
        mPackage->SetNumLibraryRefs(n);
        for (u32 i = 0; i < n; ++i) {
            const u8* p = refs.mData + i * sizeof(Fng::LibraryRef);
            mPackage->mLibraryRefs[i] = FELibraryRef{Get32(p), Get32(p + 4), Get32(p + 8)};
        }
    } else if (count) {
        return Fail(list.mOffset, "%u libraries named but no library references", count);
    }
    for (u32 i = 0; i < count; ++i) {
        const u32 offset = Get32(list.mData + 4 + 4 * i);
        // Name offsets count from the start of the list chunk, its count word included: with two
        // libraries the count and offsets take 12 bytes, so the first name can start at 12.
        const char* name = offset < list.mSize ? Text(Sub(list, offset, list.mSize - offset)) : nullptr;
        if (!name) return Fail(list.mOffset + 4 + 4 * i, "library name offset %u is outside the list", offset);
        FENode* node = new FENode();
        node->SetName(name);
        mPackage->mLibraryNames.AddTail(node);
        if (!mEngine) return Fail(list.mOffset, "library '%s' needs an engine", name);
        if (FEPackage* library = mEngine->mLibraryList.FindByNameHash(FEHashUpper(name))) {
            // For a library mPriority is a reference count. A library named twice is counted twice
            // and noted twice in mTaken, so the two stay in balance.
            ++library->mPriority;
            mTaken.push_back(library);
            continue;
        }
        // A library joins the engine's list only after it has loaded, so libraries that name each
        // other in a circle are not found by the lookup above. This limit is what ends such a
        // chain.
        if (mDepth >= kMaxLibraryDepth) return Fail(list.mOffset, "library '%s' nests more than %d deep", name, kMaxLibraryDepth);
        u8* buffer = nullptr;
        bool owned = false;
        const u8* bytes = mHost ? mHost->GetPackageData(name, buffer, owned) : nullptr;
        if (!bytes) return Fail(list.mOffset, "no data for library '%s'", name);
        // The host hands over a whole file: its root chunk says how long.
        FEPackageReader sub;
        sub.mDepth = mDepth + 1;
        sub.SetSourceName(name);
        FEPackage* library = sub.Load(bytes, 8 + Get32(bytes + 4), mHost, mEngine, mKeepObjectNames, mKeepScriptNames, true);
        // The host's buffer is released whether or not the load worked, so nothing kept from the
        // load may point into the file's bytes.
        if (owned) delete[] buffer;
        if (!library) return Fail(list.mOffset, "library '%s' did not load: %s", name, sub.GetError());
        mHost->PackageWasLoaded(library);
        library->mPriority = 1;
        // Added at the tail and not through AddPackage, as mPriority is a count here and says
        // nothing about order.
        mEngine->mLibraryList.AddTail(library);
        mTaken.push_back(library);
    }
    return true;
}

void FEPackageReader::GiveBackLibraries() {
    for (FEPackage* library : mTaken) {
        // A library that others still use only loses one reference: a count of 2 drops to 1 and it
        // stays listed. At 0 it is unlinked first, then shut down while its resource array still
        // exists, then deleted.
        if (--library->mPriority > 0) continue;
        mEngine->mLibraryList.RemovePackage(library);
        library->Shutdown(mHost);
        delete library;
    }
    mTaken.clear();
}

// Unlike the search for other chunks, the two children are expected in a fixed order, names before
// requests, because each request is checked against the size of the name block.
bool FEPackageReader::ReadResources(const Span& root) {
    Span res;
    if (!FindChild(root, Fng::kResources, res)) return Fail(root.mOffset, "no resources chunk");
    u32 at = 0, id = 0;
    bool bad = false;
    Span names, requests;
    if (!NextChunk(res, at, id, names, bad) || id != Fng::kResourceNames)
        return Fail(res.mOffset, bad ? "resource chunk damaged" : "resource names missing or out of order");
    if (!NextChunk(res, at, id, requests, bad) || id != Fng::kResourceRequests)
        return Fail(res.mOffset + at, bad ? "resource chunk damaged" : "resource requests missing or out of order");
    // One zero beyond the block, so a name at its end is terminated.
    mPackage->mResourceNames = static_cast<char*>(FEngMalloc(int(names.mSize + 1)));
    std::memcpy(mPackage->mResourceNames, names.mData, names.mSize);
    mPackage->mResourceNames[names.mSize] = 0;
    if (requests.mSize < 4) return Fail(requests.mOffset, "resource requests of %u bytes have no count", requests.mSize);
    const u32 count = Get32(requests.mData);
    if (count > (requests.mSize - 4) / sizeof(Fng::ResourceRequest))
        return Fail(requests.mOffset, "resource count %u exceeds the chunk's %u bytes", count, requests.mSize);
    mPackage->SetNumResources(count);
    for (u32 i = 0; i < count; ++i) {
        const u8* p = requests.mData + 4 + i * sizeof(Fng::ResourceRequest);
        FEResourceRequest& r = mPackage->mResources[i];
        const u32 nameOffset = Get32(p + offsetof(Fng::ResourceRequest, mNameOffset));
        // Offset 0 into an empty block is allowed, as it lands on the extra zero added above. With
        // 10 bytes of names, offsets 0 to 9 pass and 10 is refused.
        if (nameOffset >= names.mSize && !(nameOffset == 0 && names.mSize == 0))
            return Fail(requests.mOffset + u32(p - requests.mData), "resource name offset %u is outside the %u-byte names",
                        nameOffset, names.mSize);
        r.ID = Get32(p);
        // Points into mResourceNames, so that block must live as long as the requests do; resizing
        // the request array does not move it.
        r.Name = mPackage->mResourceNames + nameOffset;
        r.Type = Get32(p + offsetof(Fng::ResourceRequest, mType));
        r.mReserved = Get32(p + offsetof(Fng::ResourceRequest, mWord));
        r.Handle = Get32(p + offsetof(Fng::ResourceRequest, mHandle));
        r.UserParam = Get32(p + offsetof(Fng::ResourceRequest, mUserParam));
    }
    return true;
}

// Each child chunk is read into finished objects in file order. That order matters: a parent must
// come before its children, and buttons take their slots as they appear.
bool FEPackageReader::ReadObjects(const Span& root) {
    Span objects;
    if (!FindChild(root, Fng::kObjects, objects)) return Fail(root.mOffset, "no objects chunk");
    u32 at = 0, id = 0;
    bool bad = false, first = true;
    Span data;
    while (NextChunk(objects, at, id, data, bad)) {
        if (first && id == Fng::kButtons) {
            if (data.mSize < 4) return Fail(data.mOffset, "button chunk has no count");
            const u32 count = Get32(data.mData);
            // Bounds the slot array by the number of 8-byte chunk headers the objects chunk could
            // hold: 800 bytes allow at most 100 buttons.
            if (count > objects.mSize / 8) return Fail(data.mOffset, "button count %u exceeds the objects' room", count);
            mPackage->mButtonMap.SetCount(count);
            continue;
        }
        // Unknown ids are skipped only up to the first object. From then on every chunk is read as
        // an object, whatever its id, and a button chunk no longer sets the count.
        if (first && id != Fng::kObject) continue; // before the first object: not an object
        first = false;
        if (!ReadObjectChunk(data)) return false;
    }
    if (bad) return Fail(objects.mOffset + at, "object chunk runs past the objects chunk");
    return true;
}

// Responses and scripts apply to the object left in mObject by the data chunk before them, so
// those sub-chunks are ignored while there is none. The object joins the package only in
// FinishObject, after its last sub-chunk.
bool FEPackageReader::ReadObjectChunk(const Span& chunk) {
    mChains.clear();
    mParentGroup = nullptr;
    mInstance = false;
    mSkipping = false;
    u32 at = 0, id = 0;
    bool bad = false;
    Span data;
    while (NextChunk(chunk, at, id, data, bad)) {
        bool ok = true;
        // For a library instance the object itself is passed along, so its responses replace the
        // cloned ones with the same message instead of being added beside them.
        if (id == Fng::kObjectData) ok = ReadObjectTags(data);
        else if (id == Fng::kObjectResponses && mObject) ok = ReadMessageResponseTags(data, mObject->mResponses, mInstance ? mObject : nullptr);
        else if (id == Fng::kScript && mObject) ok = ReadScriptTags(data);
        if (!ok) return false;
    }
    if (bad) return Fail(chunk.mOffset + at, "sub-chunk runs past its object");
    return FinishObject();
}

void FEPackageReader::DropObject() {
    delete mObject;
    mObject = nullptr;
    // The chains point at scripts the deleted object owned.
    mChains.clear();
}

// Completes the object in mObject and hands ownership to its parent group or to the package. It is
// called at the end of a chunk and also when a new type tag begins another object within the same
// chunk; with no object in hand it does nothing.
bool FEPackageReader::FinishObject() {
    FEObject* object = mObject;
    if (!object) return true;
    mObject = nullptr;
    // Column and row entries arrive one tag at a time, so totals over them can be worked out only
    // now.
    if (object->mType == FE_List) static_cast<FEListBox*>(object)->RecalculateCummulative();
    if (object->mType == FE_CodeList) static_cast<FECodeListBox*>(object)->FillAllCells();
    // Links are resolved this late because a script may chain to one that is read after it. They
    // are applied in the order noted, so for an instance a link from this file overrides the one
    // carried over from the library.
    for (const Chain& chain : mChains) chain.mScript->mChainedScript = object->FindScript(chain.mID);
    mChains.clear();
    if (FEScript* init = object->FindScript(FEPackage::kInitScript)) {
        object->SetCurrentScript(init);
        init->mCurrentTime = 0;
        // Writes the value of each "Init" track at time 0 into the object's data, so it starts out
        // in its first pose. Objects of a library are left with the data as read.
        for (u32 i = 0; !mIsLibrary && i < init->mTrackCount; ++i) FEKeyInterp(init, i, 0, object);
    }
    if (mParentGroup) mParentGroup->AddObject(object);
    else mPackage->mObjects.AddTail(object);
    return true;
}

// Replaces the placeholder in mObject by a clone of the library object it refers to. The GUID must
// already be set, since it is the key into the reference table. On false the placeholder is
// untouched and still owned by mObject.
bool FEPackageReader::ResolveInstance() {
    FEObject* placeholder = mObject;
    const FELibraryRef* ref = mPackage->FindLibraryReference(placeholder->mGUID);
    FEPackage* library = ref && mEngine ? mEngine->mLibraryList.FindByNameHash(ref->LibraryKey) : nullptr;
    FEObject* source = library ? library->FindObjectByGUID(ref->ObjectGUID) : nullptr;
    if (!source) return false;
    // Flags are combined, so a button in the library is a button here even if the placeholder does
    // not say so, and ReadObjectTags counts it as one.
    placeholder->mFlags |= source->mFlags;
    // Without a resource index of its own the instance uses the handle its library already got
    // from the host. ConnectObjectResources passes over index 0xFFFF, so that handle survives this
    // package's Startup; any valid index is looked up among this package's own requests instead.
    if (placeholder->mResourceIndex == 0xFFFF) {
        placeholder->mHandle = source->mHandle;
        placeholder->mUserParam = source->mUserParam;
    }
    FEObject* copy = source->Clone(true);
    // Identity comes from the placeholder, content from the library. Parent links, message targets
    // and lookups in this package refer to these values and would otherwise miss the instance.
    copy->mGUID = placeholder->mGUID;
    copy->mNameHash = placeholder->mNameHash;
    copy->mFlags = placeholder->mFlags;
    copy->mResourceIndex = placeholder->mResourceIndex;
    copy->mHandle = placeholder->mHandle;
    copy->mUserParam = placeholder->mUserParam;
    if (copy->mType == FE_CodeList) static_cast<FECodeListBox*>(copy)->mHost = mHost;
    // From here on any pointer to the placeholder is dead, so the caller must go back to mObject.
    delete placeholder;
    mObject = copy;
    mInstance = true;
    // The links go back to identifiers so the end of the object resolves them again.
    for (FEMinNode* node = copy->mScripts.GetHead(); node; node = node->mNext) {
        FEScript* script = static_cast<FEScript*>(node);
        if (!script->mChainedScript) continue;
        // The clone's links are noted by ID and cleared, so FinishObject looks them up among the
        // clone's own scripts, including any that this file adds.
        mChains.push_back(Chain{script, script->mChainedScript->mID});
        script->mChainedScript = nullptr;
    }
    return true;
}

// One data chunk can describe several objects: each type tag finishes the object before it and
// starts a new one, and the tags that follow fill it. Tags with no object to apply to are skipped,
// as are those after a type of FE_None.
bool FEPackageReader::ReadObjectTags(const Span& tags) {
    u32 at = 0;
    u16 code = 0;
    bool bad = false;
    Span p;
    while (NextTag(tags, at, code, p, bad)) {
        auto need = [&](u32 bytes) {
            // A tag's header is 4 bytes, so p.mOffset - 4 reports where the tag itself starts.
            return p.mSize >= bytes || Fail(p.mOffset - 4, "tag 0x%04X has %u bytes, needs %u", code, p.mSize, bytes);
        };
        if (code == Fng::kObjType) {
            // FinishObject must run before the resets below, since it still needs the old object's
            // parent group and chains.
            if (!need(4) || !FinishObject()) return false;
            mParentGroup = nullptr;
            mInstance = false;
            mChains.clear();
            mListColumn = mListRow = mListCell = -1;
            const u32 type = Get32(p.mData);
            // Checked before creation, because CreateObject allocates whatever size the file's
            // table gives for the type.
            if (type != FE_None && GetTypeSize(type) > kMaxDataBlock)
                return Fail(p.mOffset, "type %u's data block of %u bytes is too large", type, GetTypeSize(type));
            mObject = CreateObject(type);
            mSkipping = mObject == nullptr;
            continue;
        }
        if (mSkipping || !mObject) continue;
        FEObject* o = mObject;
        const u32 type = o->mType;
        switch (code) {
        case Fng::kObjName:
            if (!Text(p)) return Fail(p.mOffset, "object name is not terminated");
            if (mKeepObjectNames) o->SetName(Text(p));
            break;
        case Fng::kObjHash:
            if (!need(4)) return false;
            o->mNameHash = Get32(p.mData);
            break;
        case Fng::kObjIdentity: {
            if (!need(sizeof(Fng::ObjectIdentity))) return false;
            o->mGUID = Get32(p.mData);
            o->mNameHash = Get32(p.mData + 4);
            o->mFlags = Get32(p.mData + 8);
            // Cut down to 16 bits: a stored 0xFFFFFFFF becomes 0xFFFF, the value that stands for
            // no resource.
            o->mResourceIndex = u16(Get32(p.mData + 12));
            // On success o has been deleted and mObject is the clone, which is why the button test
            // below uses mObject. On failure o is still alive for the message.
            if ((o->mFlags & FEObject::kLibraryInstance) && !ResolveInstance())
                return Fail(p.mOffset, "library instance 0x%08X cannot be resolved", o->mGUID);
            // Slots fill in reading order. Buttons beyond the count the file gave are left out of
            // the map but remain ordinary objects.
            if ((mObject->mFlags & FEObject::kButton) && mNextButton < mPackage->mButtonMap.Count)
                mPackage->mButtonMap.Buttons[mNextButton++] = mObject;
            break;
        }
        case Fng::kObjParent: {
            if (!need(4)) return false;
            // Searches only objects already added to the package. The current one is not among
            // them yet, so a group can never become its own parent and the tree stays free of
            // cycles.
            FEObject* parent = mPackage->FindObjectByGUID(Get32(p.mData));
            if (!parent || parent->mType != FE_Group)
                return Fail(p.mOffset, "parent 0x%08X is not an earlier group", Get32(p.mData));
            mParentGroup = static_cast<FEGroup*>(parent);
            break;
        }
        case Fng::kObjData: {
            // Copies whole words up to the shorter of the two: a 50-byte payload for a 68-byte
            // block fills 12 words, or 48 bytes. The rest keeps what it held, zeros for a new
            // object or the library's values for an instance.
            const u32 words = std::min(p.mSize / 4, o->mDataSize / 4);
            if (words) std::memcpy(static_cast<void*>(o->mData), p.mData, words * 4);
            break;
        }
        case Fng::kImageFlags:
            if (!need(4)) return false;
            // Only these types are built as FEImage or a class derived from it; for any other the
            // cast would write into fields the object does not have.
            if (type == FE_Image || type == FE_ColoredImage || type == FE_AnimImage || type == FE_MultiImage)
                static_cast<FEImage*>(o)->mImageFlags = Get32(p.mData);
            break;
        case Fng::kMultiTex1: case Fng::kMultiTex2: case Fng::kMultiTex3:
        case Fng::kMultiFlags1: case Fng::kMultiFlags2: case Fng::kMultiFlags3: {
            if (!need(4)) return false;
            if (type != FE_MultiImage) break;
            FEMultiImage* m = static_cast<FEMultiImage*>(o);
            const u32 v = Get32(p.mData);
            if (code == Fng::kMultiTex1) m->mTextures[0] = v;
            if (code == Fng::kMultiTex2) m->mTextures[1] = v;
            if (code == Fng::kMultiTex3) m->mTextures[2] = v;
            if (code == Fng::kMultiFlags1) m->mTextureFlags[0] = v;
            if (code == Fng::kMultiFlags2) m->mTextureFlags[1] = v;
            if (code == Fng::kMultiFlags3) m->mTextureFlags[2] = v;
            break;
        }
        default:
            if (type == FE_String) {
                FEString* s = static_cast<FEString*>(o);
                if (code == Fng::kStrText) {
                    s->SetString(WideText(p).c_str());
                } else if (code == Fng::kStrLabel) {
                    if (!Text(p)) return Fail(p.mOffset, "string label is not terminated");
                    if (mKeepObjectNames) s->SetLabel(Text(p));
                } else if (code == Fng::kStrLength || code == Fng::kStrLabelHash || code == Fng::kStrJustify ||
                           code == Fng::kStrLeading || code == Fng::kStrMaxWidth) {
                    if (!need(4)) return false;
                    const u32 v = Get32(p.mData);
                    if (code == Fng::kStrLength) {
                        // The limit comes before SetLength, which sizes the string from this word
                        // alone.
                        if (v > kMaxStringChars) return Fail(p.mOffset, "string length %u is too large", v);
                        s->mString.SetLength(v);
                        s->mMaxLength = v;
                    }
                    if (code == Fng::kStrLabelHash) s->SetLabelHash(v);
                    if (code == Fng::kStrJustify) s->mJustification = v;
                    if (code == Fng::kStrLeading) s->mLeading = s32(v);
                    if (code == Fng::kStrMaxWidth) s->mMaxWidth = s32(v);
                }
            } else if (type == FE_List) {
                // List boxes and code lists share some tag codes, so a code such as kCellColor has
                // to be read by the object's type: it sets one cell in a list box and the whole
                // grid in a code list.
                if (!ReadListTag(code, p)) return false;
            } else if (type == FE_CodeList) {
                if (!ReadCodeListTag(code, p)) return false;
            }
            break;
        }
    }
    if (bad) return Fail(tags.mOffset + at, "tag runs past the object data");
    return true;
}

// Cells arrive as a stream without coordinates. The box's current column and row act as the write
// position, and the other cell tags fill whichever cell the last colour tag moved to.
bool FEPackageReader::ReadListTag(u16 code, const Span& p) {
    FEListBox* box = static_cast<FEListBox*>(mObject);
    static constexpr struct {
        u16 mCode;
        u32 mBytes;
    } kSizes[] = {{Fng::kListSize, 8},   {Fng::kListColumn, 8}, {Fng::kListRow, 8},        {Fng::kCellColor, 4},
                  {Fng::kCellType, 4},   {Fng::kCellResource, 4}, {Fng::kCellRect, 16},    {Fng::kCellScale, 8},
                  {Fng::kListView, 8},   {Fng::kListScrollRate, 8}, {Fng::kListWrap, 4}};
    // Every size is checked here, so the cases below can read their words directly. Codes not in
    // the table, such as cell text, accept any length.
    for (const auto& s : kSizes)
        if (s.mCode == code && p.mSize < s.mBytes)
            return Fail(p.mOffset - 4, "list-box tag 0x%04X has %u bytes, needs %u", code, p.mSize, s.mBytes);
    FEListBoxCell* cell = box->GetPCellData(box->mCurrentColumn, box->mCurrentRow);
    switch (code) {
    case Fng::kListSize: {
        const u32 columns = Get32(p.mData), rows = Get32(p.mData + 4);
        // The product is taken in 64 bits, because 0x10000 x 0x10000 would wrap to 0 in 32. Each
        // side is limited as well, since 0xFFFFFFFF columns by 0 rows has a product of 0 but still
        // asks for a huge column array.
        if (columns > kMaxGridCells || rows > kMaxGridCells || u64(columns) * rows > kMaxGridCells)
            return Fail(p.mOffset, "list box of %u x %u cells is too large", columns, rows);
        box->SetNumColumns(columns);
        box->SetNumRows(rows);
        box->mCurrentColumn = box->mCurrentRow = 0;
        mListColumn = mListRow = mListCell = -1;
        break;
    }
    case Fng::kListColumn:
    case Fng::kListRow: {
        int& index = code == Fng::kListColumn ? mListColumn : mListRow;
        const u32 count = code == Fng::kListColumn ? box->mNumColumns : box->mNumRows;
        FEListEntryData* entries = code == Fng::kListColumn ? box->mColumns : box->mRows;
        // The index advances even when nothing is stored, so surplus entries are dropped without
        // shifting the ones before them. The 0 in the middle is only a start value; FinishObject
        // has the box recalculate once all entries are in.
        if (u32(++index) < count && entries) entries[index] = FEListEntryData{GetFloat(p.mData), 0.0f, Get32(p.mData + 4)};
        break;
    }
    case Fng::kCellColor:
        // A colour tag opens a cell. The first takes mListCell from -1 to 0 and stays on the first
        // cell; each later one steps on, so for every cell the colour must come before its other
        // tags.
        if (++mListCell > 0) box->IncrementCellByColumn();
        // Fetched again because the step may have moved the position since cell was looked up.
        cell = box->GetPCellData(box->mCurrentColumn, box->mCurrentRow);
        if (cell) cell->CellColor = Get32(p.mData);
        break;
    case Fng::kCellType: box->SetCellType(Get32(p.mData)); break;
    case Fng::kCellResource:
        if (cell) cell->Resource = ListBoxResource{0, 0, Get32(p.mData)};
        break;
    case Fng::kCellRect:
        if (cell) cell->UVRect = FERect{GetFloat(p.mData), GetFloat(p.mData + 4), GetFloat(p.mData + 8), GetFloat(p.mData + 12)};
        break;
    case Fng::kCellText: box->SetCellString(WideText(p).c_str()); break;
    case Fng::kCellScale:
        if (cell) cell->CellScale = FEPoint{GetFloat(p.mData), GetFloat(p.mData + 4)};
        break;
    case Fng::kListView: box->mViewSize = FEPoint{GetFloat(p.mData), GetFloat(p.mData + 4)}; break;
    case Fng::kListScrollRate: box->mScrollRired = FEPoint{GetFloat(p.mData), GetFloat(p.mData + 4)}; break;
    case Fng::kListWrap: box->SetAutoWrap(Get32(p.mData) != 0); break;
    default: break;
    }
    return true;
}

bool FEPackageReader::ReadCodeListTag(u16 code, const Span& p) {
    FECodeListBox* box = static_cast<FECodeListBox*>(mObject);
    // Codes outside these two groups need no bytes and leave a and b at 0. For scale and view size
    // the integers in a and b go unused, as those cases read the same bytes as floats.
    const u32 need = (code == Fng::kCodeInit || code == Fng::kCodeStrings || code == Fng::kCellScale || code == Fng::kListView) ? 8
                     : (code == Fng::kCodeJustify || code == Fng::kCellColor || code == Fng::kCodeFlags)                ? 4
                                                                                                                         : 0;
    if (p.mSize < need) return Fail(p.mOffset - 4, "code-list tag 0x%04X has %u bytes, needs %u", code, p.mSize, need);
    const u32 a = need ? Get32(p.mData) : 0, b = need == 8 ? Get32(p.mData + 4) : 0;
    switch (code) {
    case Fng::kCodeInit:
        if (a > kMaxGridCells || b > kMaxGridCells || u64(a) * b > kMaxGridCells)
            return Fail(p.mOffset, "code list of %u x %u cells is too large", a, b);
        // The size has to be set before the justification, colour and scale tags, which cover the
        // grid as it stands when they are read.
        box->Initialize(a, b);
        break;
    case Fng::kCodeStrings:
        if (u64(a) * b > kMaxStringChars) return Fail(p.mOffset, "code-list strings %u x %u are too large", a, b);
        box->AllocateStrings(a, b);
        break;
    case Fng::kCodeJustify: box->SetCellJustification(a, box->mFirstColumn, box->mFirstRow, box->mNumColumns, box->mNumRows); break;
    case Fng::kCellColor: box->SetCellColor(a, box->mFirstColumn, box->mFirstRow, box->mNumColumns, box->mNumRows); break;
    case Fng::kCellScale:
        box->SetCellScale(FEPoint{GetFloat(p.mData), GetFloat(p.mData + 4)}, box->mFirstColumn, box->mFirstRow, box->mNumColumns,
                          box->mNumRows);
        break;
    // Bit 0 belongs to the box and is kept; the file supplies the others. With current flags 1 and
    // a file value of 6 the result is 7, and a file value of 1 cannot turn bit 0 on.
    case Fng::kCodeFlags: box->mCodeFlags = (box->mCodeFlags & 1u) | (a & ~1u); break;
    case Fng::kListView: box->mViewSize = FEPoint{GetFloat(p.mData), GetFloat(p.mData + 4)}; break;
    default: break;
    }
    return true;
}

// Works as a small state machine: a message tag selects a response, a count tag sizes it, each
// code tag moves to the next command, and parameter, target and string tags fill that command.
// Package and object responses both come through here; instance is null unless the object was
// cloned from a library.
bool FEPackageReader::ReadMessageResponseTags(const Span& tags, FEMinList& responses, FEObject* instance) {
    u32 at = 0;
    u16 code = 0;
    bool bad = false;
    Span p;
    FEMessageResponse* response = nullptr;
    int command = -1;
    while (NextTag(tags, at, code, p, bad)) {
        if (code == Fng::kRespString) {
            if (!Text(p)) return Fail(p.mOffset, "response string is not terminated");
            // Strings before the first code tag or beyond the count are dropped, as there is no
            // command to hold them.
            if (response && command >= 0 && u32(command) < response->mCount) response->mCommands[command].SetParam(Text(p));
            continue;
        }
        if (code != Fng::kRespMessage && code != Fng::kRespCount && code != Fng::kRespCode && code != Fng::kRespParam &&
            code != Fng::kRespTarget)
            continue;
        if (p.mSize < 4) return Fail(p.mOffset - 4, "response tag 0x%04X has %u bytes, needs 4", code, p.mSize);
        const u32 v = Get32(p.mData);
        if (code == Fng::kRespMessage) {
            // Back to before the first command, so a parameter that arrives ahead of any code tag
            // is ignored and does not land in a command of this response.
            command = -1;
            response = instance ? instance->FindResponse(v) : nullptr;
            if (response) {
                response->Init();
                continue;
            }
            response = new FEMessageResponse();
            response->mMsgID = v;
            // The list owns the response from here, so a later damaged tag needs no clean-up of
            // its own.
            responses.AddTail(response);
            continue;
        }
        if (!response) continue;
        if (code == Fng::kRespCount) {
            // Each command needs at least its 8-byte code tag.
            if (v > (tags.mSize - at) / 8 + 1) return Fail(p.mOffset, "response count %u exceeds the tags left", v);
            response->SetCount(v);
        } else if (code == Fng::kRespCode) {
            // Surplus codes still advance the index, so their parameters and targets are dropped
            // with them and do not overwrite the last valid command.
            if (u32(++command) < response->mCount) response->mCommands[command].mResponseID = v;
        } else if (command >= 0 && u32(command) < response->mCount) {
            FEResponse& r = response->mCommands[command];
            // Depends on the code tag having come first. For codes that take a string, the number
            // is ignored so that it cannot replace what SetParam stored.
            if (code == Fng::kRespParam && !FEResponse::IsStringCode(r.mResponseID)) r.mParam = v;
            if (code == Fng::kRespTarget) r.mTarget = v;
        }
    }
    if (bad) return Fail(tags.mOffset + at, "tag runs past the responses");
    return true;
}

// Gives a script a track for a field it does not animate yet, described by the engine's type
// library. It returns true with track null when the type or field is unknown, and the caller then
// ignores the tags for that track.
bool FEPackageReader::InsertTypeTrack(FEScript* script, u32 index, FEKeyTrack*& track) {
    const FETypeNode* type = mEngine ? mEngine->mTypeLib.FindType(mObject->mType) : nullptr;
    const FEFieldNode* field = type ? type->GetFieldAt(index) : nullptr;
    track = nullptr;
    if (!field) return true; // nothing to animate: the track's tags are ignored
    // Tracks store offsets in 4-byte words, fields in bytes: a field at byte 16 is offset 4.
    const u32 offset = field->mFieldOffset / 4;
    // Fields past the track indices (the multi-image masks) are found by offset.
    for (u32 i = 0; i < script->mTrackCount; ++i)
        if (script->mTracks[i].GetOffset() == offset) return (track = &script->mTracks[i]), true;
    FEKeyTrack* tracks = FEngNewArray<FEKeyTrack>(script->mTrackCount + 1);
    u32 at = 0;
    while (at < script->mTrackCount && script->mTracks[at].GetOffset() < offset) ++at;
    // Leaves a gap at the insertion point and keeps the tracks sorted by offset. With tracks at 0,
    // 3 and 7, a new offset 4 gives at = 2: the first two stay and the one at 7 moves to index 3.
    for (u32 i = 0; i < script->mTrackCount; ++i) tracks[i < at ? i : i + 1] = script->mTracks[i];
    FEKeyTrack& fresh = tracks[at];
    fresh.mParamType = u8(field->mFieldType);
    fresh.mParamSize = u8(field->mFieldSize);
    fresh.mInterpType = 1;
    fresh.SetLength(u32(script->mLength));
    fresh.SetOffset(offset);
    // The base key starts with the field's default, so the track has a sensible value even if no
    // key tags follow.
    field->GetDefault(&fresh.mBaseKey.mValue);
    FEngDeleteArray(script->mTracks);
    // The array has moved, so track pointers taken before this call are dead. fresh lies in the
    // new array and stays valid.
    script->mTracks = tracks;
    ++script->mTrackCount;
    track = &fresh;
    return true;
}

// Scripts are either new or already on the object. A name tag always starts a new one, a select
// tag picks an existing one by ID, and a header tag fills the script in hand or starts one if
// there is none. Track tags apply to the last track chosen by an info or index tag.
bool FEPackageReader::ReadScriptTags(const Span& tags) {
    u32 at = 0;
    u16 code = 0;
    bool bad = false;
    Span p;
    FEScript* script = nullptr;
    FEKeyTrack* track = nullptr;
    u32 nextTrack = 0, nextOffset = 0;
    auto start = [&]() {
        script = new FEScript();
        // Attached at once so the object owns it, and a failure further on frees it along with the
        // object.
        mObject->mScripts.AddTail(script);
        track = nullptr;
        nextTrack = nextOffset = 0;
    };
    while (NextTag(tags, at, code, p, bad)) {
        if (code == Fng::kScrName) {
            if (!Text(p)) return Fail(p.mOffset, "script name is not terminated");
            start();
            if (mKeepScriptNames) script->SetName(Text(p));
            continue;
        }
        static constexpr struct {
            u16 mCode;
            u32 mBytes;
        } kSizes[] = {{Fng::kScrSelect, 4},   {Fng::kScrHeader, 16},   {Fng::kScrLength, 4}, {Fng::kScrFlags, 4},
                      {Fng::kScrChain, 4},    {Fng::kTrackInfo, 8},    {Fng::kTrackIndex, 2}, {Fng::kTrackInterp, 1},
                      {Fng::kTrackAction, 1}, {Fng::kTrackOffset, 1},  {Fng::kTrackBase, 4}};
        for (const auto& s : kSizes)
            if (s.mCode == code && p.mSize < s.mBytes)
                return Fail(p.mOffset - 4, "script tag 0x%04X has %u bytes, needs %u", code, p.mSize, s.mBytes);
        switch (code) {
        case Fng::kScrSelect:
            // If the object has no such script, script is null and tags are ignored until a name,
            // header or select tag provides one.
            script = mObject->FindScript(Get32(p.mData));
            track = nullptr;
            nextTrack = nextOffset = 0;
            break;
        case Fng::kScrHeader: {
            const s32 count = s32(Get32(p.mData + 12));
            // Each track takes at least its 12-byte "FI" tag.
            if (count < 0 || u32(count) > tags.mSize / 12) return Fail(p.mOffset, "script track count %d exceeds the script", count);
            if (!script) start();
            script->mID = Get32(p.mData);
            script->mLength = s32(Get32(p.mData + 4));
            script->mScriptFlags = Get32(p.mData + 8);
            script->SetTrackCount(u32(count));
            track = nullptr;
            nextTrack = nextOffset = 0;
            break;
        }
        default:
            if (!script) break;
            switch (code) {
            case Fng::kScrLength: script->mLength = s32(Get32(p.mData)); break;
            case Fng::kScrFlags: script->mScriptFlags = Get32(p.mData); break;
            // Kept as an ID, since the target script may not have been read yet; FinishObject
            // turns it into a pointer.
            case Fng::kScrChain: mChains.push_back(Chain{script, Get32(p.mData)}); break;
            case Fng::kScrEvents: {
                // Bytes after the last whole record are ignored.
                const u32 n = p.mSize / sizeof(Fng::EventRecord);
                script->mEvents.SetCount(n);
                for (u32 i = 0; i < n; ++i) {
                    const u8* e = p.mData + i * sizeof(Fng::EventRecord);
                    script->mEvents.mEvents[i] = FEEvent{Get32(e), Get32(e + 4), Get32(e + 8)};
                }
                break;
            }
            case Fng::kTrackInfo: {
                const u8 type = p.mData[0], size = p.mData[1];
                // The type is range-checked first because it indexes the size table. A size that
                // matches its type also guarantees that the key copies below fit the key's value.
                if (type > FEParam_Color || size != FEKeyTypeSize[type])
                    return Fail(p.mOffset, "track of value type %u and size %u", type, size);
                // Info tags beyond the header's count leave track null, so their interpolation and
                // key tags are skipped.
                track = nextTrack < script->mTrackCount ? &script->mTracks[nextTrack] : nullptr;
                ++nextTrack;
                if (!track) break;
                track->mParamType = type;
                track->mParamSize = size;
                track->mInterpType = p.mData[2];
                track->mInterpAction = p.mData[3];
                track->SetLength(Get32(p.mData + 4));
                // Offsets are not stored in this tag; they follow from the sizes of the tracks
                // before. After tracks of 12 and 4 bytes the next one starts at word 3 + 1 = 4,
                // unless an offset tag sets it explicitly.
                track->SetOffset(nextOffset);
                nextOffset += size / 4u;
                break;
            }
            case Fng::kTrackIndex: {
                s16 raw;
                std::memcpy(&raw, p.mData, 2);
                const u16 index = u16(FEngGeti16(raw));
                // Unlike info tags, which go through the tracks in order, this picks one by field
                // index and adds a track if the script has none for it.
                track = script->FindTrack(index);
                if (!track && !InsertTypeTrack(script, index, track)) return false;
                break;
            }
            case Fng::kTrackInterp: if (track) track->mInterpType = p.mData[0]; break;
            case Fng::kTrackAction: if (track) track->mInterpAction = p.mData[0]; break;
            // One byte holding a word offset, so 5 means byte 20 of the data block.
            case Fng::kTrackOffset: if (track) track->SetOffset(p.mData[0]); break;
            case Fng::kTrackBase:
                if (!track) break;
                track->mBaseKey.mTime = s32(Get32(p.mData));
                // Takes no more than the tag holds and no more than the value's size; a tag of
                // just 4 bytes changes only the time.
                std::memcpy(&track->mBaseKey.mValue, p.mData + 4, std::min<u32>(p.mSize - 4, track->mParamSize));
                break;
            case Fng::kTrackKeys: {
                if (!track) break;
                const u32 keySize = track->mParamSize + 4u;
                // Each key is a 4-byte time followed by its value. For a 12-byte value, a 50-byte
                // payload holds 3 whole keys and the last 2 bytes are ignored.
                const u32 n = p.mSize / keySize;
                // A list that only refers to another list's keys is detached first, so Purge
                // cannot free keys that belong elsewhere.
                if (track->mDeltaKeys.IsReference()) track->mDeltaKeys.ReferenceList(nullptr);
                track->mDeltaKeys.Purge();
                for (u32 i = 0; i < n; ++i) {
                    const u8* k = p.mData + i * keySize;
                    // The first key goes into the track's own base key and the others into new
                    // nodes, so 3 keys leave 2 in the list. An empty tag clears the list and keeps
                    // the base key.
                    FEKeyNode* key = i == 0 ? &track->mBaseKey : new FEKeyNode();
                    key->mTime = s32(Get32(k));
                    std::memcpy(&key->mValue, k + 4, track->mParamSize);
                    if (i) track->mDeltaKeys.AddTail(key);
                }
                // The finished mark described the old keys, so it is cleared for the new ones to
                // play.
                track->mInterpAction &= u8(~FEKeyTrack::kFinished);
                break;
            }
            default: break;
            }
        }
    }
    if (bad) return Fail(tags.mOffset + at, "tag runs past the script");
    // Every script of the object, not only this one: "SI" may have changed another.
    for (FEMinNode* node = mObject->mScripts.GetHead(); node; node = node->mNext) {
        const FEScript* s = static_cast<FEScript*>(node);
        for (u32 i = 0; i < s->mTrackCount; ++i) {
            const FEKeyTrack& t = s->mTracks[i];
            // Done after all tags, since an offset tag may move a track after its size was set. A
            // 12-byte track at offset 3 needs a block of at least 24 bytes. FinishObject evaluates
            // "Init" tracks straight into the block and relies on this check.
            if (t.mParamSize && t.GetOffset() * 4 + t.mParamSize > mObject->mDataSize)
                return Fail(tags.mOffset, "track %u of script 0x%08X writes past the %u-byte data block", i, s->mID,
                            mObject->mDataSize);
        }
    }
    return true;
}

// Relies on the count tag coming first: it sizes the array, and each list tag then fills the next
// entry. A second count tag drops the lists read so far and starts again.
bool FEPackageReader::ReadTargets(const Span& tags) {
    u32 at = 0;
    u16 code = 0;
    bool bad = false;
    Span p;
    u32 next = 0;
    while (NextTag(tags, at, code, p, bad)) {
        if (code != Fng::kTargCount && code != Fng::kTargList) continue;
        if (p.mSize < 4) return Fail(p.mOffset - 4, "target tag 0x%04X has %u bytes, needs 4", code, p.mSize);
        if (code == Fng::kTargCount) {
            const u32 n = Get32(p.mData);
            // A list takes at least 8 bytes, 4 for the tag header and 4 for the message, so an
            // 80-byte chunk can hold no more than 10.
            if (n > tags.mSize / 8) return Fail(p.mOffset, "target-list count %u exceeds the chunk", n);
            mPackage->SetNumMsgTargets(n);
            next = 0;
            continue;
        }
        if (next >= mPackage->mNumMsgTargets) continue; // beyond the count: ignored
        FEMsgTargetList& list = mPackage->mMsgTargets[next++];
        list.MsgID = Get32(p.mData);
        // The GUIDs follow the message word. One that matches no object in the package is passed
        // over, so a list can end up shorter than the file's.
        for (u32 i = 4; i + 4 <= p.mSize; i += 4)
            if (FEObject* object = mPackage->FindObjectByGUID(Get32(p.mData + i))) list.AppendTarget(object);
    }
    if (bad) return Fail(tags.mOffset + at, "tag runs past the target lists");
    return true;
}
