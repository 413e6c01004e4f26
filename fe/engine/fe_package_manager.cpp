// Resident package chunks and the screens of active packages.
#include "fe/engine/fe_package_manager.h"

#include "fe/engine/core/fengine.h"
#include "fe/engine/core/fng_format.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/codec/compressed_block.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Keeps one record for each accepted package chunk and ties it to the engine package and screen
// made from it. Loader checks a chunk and lists it, GetPackageData hands out its bytes (unpacked
// first when compressed), PackageWasLoaded creates the screen and PackageWillBeUnloaded removes
// it. UnLoader closes the package before it drops the record. Records point into the chunk's
// memory, so that memory must stay until the record is gone. Lookups by name reorder the list, so
// a position in it does not last, while pointers to records do.
constexpr u32 kNameOffset = 40; // of the package name in a plain payload
constexpr u32 kHashBytes = 4;   // before the compressed block
// UnActivate leaves packages of this priority and above out of the screen flow.
constexpr u32 kHighPriority = 100;
constexpr int kMainMenuAllocFlags = 0x47; // the track streamer's pool, low end
constexpr int kLoadingAllocFlags = 0x40;

// Copied out first because p may lie off a word boundary. Callers must have made sure that four
// bytes are there.
u32 Word(const u8* p) {
    u32 w;
    std::memcpy(&w, p, 4);
    return FEngGetu32(w);
}

// Valid for compressed chunks only: a plain payload has no hash in front.
u8* Block(bChunk* chunk) { return reinterpret_cast<u8*>(chunk->GetData()) + kHashBytes; }

// Read and written by copy: a chunk's payload need not be word-aligned.
LZHeader ReadHeader(bChunk* chunk) {
    LZHeader h;
    std::memcpy(&h, Block(chunk), sizeof h);
    return h;
}

void Report(const std::string& bundle, const bChunk* chunk, const DataFault& fault) {
    OSReport("%s: front-end package chunk 0x%08X (package 0x%08X) refused @0x%llX: %s\n",
             bundle.empty() ? "(unnamed bundle)" : bundle.c_str(), chunk->GetID(), FEPackageChunk::GetNameHash(chunk),
             static_cast<unsigned long long>(fault.mOffset), fault.mText);
}

// Whether a package file of size bytes holds its root chunk.
bool CheckFile(const u8* file, u32 size, DataFault& fault, u64 at) {
    if (size < sizeof(Fng::ChunkHeader)) return fault.Set(at, "package file of %u bytes has no root chunk", size);
    const u32 root = Word(file + 4);
    // Written as a subtraction because adding the header size to a huge root could wrap round and
    // pass. The size test above keeps the subtraction itself from going below zero. A root smaller
    // than the file is accepted.
    if (root > size - sizeof(Fng::ChunkHeader))
        return fault.Set(at + 4, "root chunk of %u bytes overruns the file's %u", root, size);
    return true;
}

} // namespace

// Looks only at headers and sizes and unpacks nothing, so it is cheap at load time. What a
// compressed block really contains is tested in GetDataChunk.
bool FEPackageChunk::Check(const bChunk* chunk, DataFault& fault) {
    const u8* payload = reinterpret_cast<const u8*>(chunk->GetData());
    const u32 size = chunk->GetSize();
    if (chunk->GetID() == kPlain) return CheckFile(payload, size, fault, 0);
    if (chunk->GetID() != kCompressed) return fault.Set(0, "not a package chunk");
    if (size < kHashBytes + sizeof(LZHeader)) return fault.Set(0, "compressed package of %u bytes has no block header", size);
    LZHeader header;
    std::memcpy(&header, payload + kHashBytes, sizeof header);
    if (!LZValidHeader(&header)) return fault.Set(kHashBytes, "no compressed block");
    // The lower bound leaves room for a root chunk header, the upper one limits what GetDataChunk
    // will allocate on the word of the file.
    if (header.mUncompressedSize < sizeof(Fng::ChunkHeader) || header.mUncompressedSize > kMaxPackageBytes)
        return fault.Set(kHashBytes + 8, "uncompressed size %u out of range", header.mUncompressedSize);
    return true;
}

// A compressed chunk carries the hash in front of its block, so nothing has to be unpacked; for a
// plain one it is worked out from the name in the payload. Zero means that no name could be read.
u32 FEPackageChunk::GetNameHash(const bChunk* chunk) {
    const u8* payload = reinterpret_cast<const u8*>(chunk->GetData());
    const u32 size = chunk->GetSize();
    if (chunk->GetID() == kCompressed) return size >= kHashBytes ? Word(payload) : 0;
    // Being longer than 40 bytes also covers the words read at 0, 8 and 16 below.
    if (chunk->GetID() != kPlain || size <= kNameOffset) return 0;
    if (Word(payload) != Fng::kRoot || Word(payload + 8) != Fng::kPackageHeader || Word(payload + 16) < Fng::kMinVersion)
        return 0;
    const char* name = reinterpret_cast<const char*>(payload + kNameOffset);
    // The search stops at the payload's end, so the hash function cannot run past it.
    if (!std::memchr(name, '\0', size - kNameOffset)) return 0; // unterminated: not a name
    // The same hash that FindFEPackageData takes of a requested name, which is how the two meet.
    return FEHashUpper(name);
}

// Above zero while the factory is building a screen. It is a count rather than a flag, so that a
// package activated from within a screen's constructor does not end the state of the outer one.
int FEPackageData::mInScreenConstructor = 0;

FEPackageData::FEPackageData(bChunk* chunk, const char* bundle)
    : mChunk(chunk), mNameHash(FEPackageChunk::GetNameHash(chunk)), mBundle(bundle ? bundle : "") {
    if (chunk->GetID() == FEPackageChunk::kPlain)
        mData = reinterpret_cast<u8*>(chunk->GetData());
    else {
        LZHeader h = ReadHeader(chunk);
        LZByteSwapHeader(&h); // the file is little-endian, as the host is
        // Written back into the chunk because GetDataChunk and the decoder read the header from
        // there.
        std::memcpy(Block(chunk), &h, sizeof h);
    }
    // Looked up once by hash and kept for Activate, which may run many times for one record.
    if (gFEScreenFactory.mFindScreenCreateData) mScreenCreateData = gFEScreenFactory.mFindScreenCreateData(mNameHash);
}

FEPackageData::~FEPackageData() {
    // Only an unpacked block belongs to the record. For a plain chunk mData points into the chunk
    // itself and must not be freed.
    if (mChunk->GetID() == FEPackageChunk::kCompressed) bFree(mData);
}

// The result stays the record's property. For a compressed chunk it lasts until the next call,
// UnActivate or the record's end, and is null when the block cannot be unpacked. The name serves
// only to choose the memory pool.
u8* FEPackageData::GetDataChunk(const char* name) {
    if (mChunk->GetID() == FEPackageChunk::kPlain) return mData;
    // The engine copies what it reads, so the block of an earlier ask is not in use.
    bFree(mData);
    // Cleared at once, so that a failure below leaves no pointer to freed memory for the
    // destructor or the next call.
    mData = nullptr;
    const u32 size = ReadHeader(mChunk).mUncompressedSize;
    const u32 blockSize = mChunk->GetSize() - kHashBytes;
    int flags = 0;
    const char* base = FEPackageManager::GetBasePkgName(name ? name : "");
    // The length must match as well, so a longer name that merely begins this way does not count.
    if (FEStricmp(base, "FeMainMenu.fng") == 0 && std::strlen(base) == std::strlen("FeMainMenu.fng")) {
        // The special pool is used only if the host says it made room. Without the hook, or if it
        // refuses, the flags stay 0 and the block comes from the default heap.
        if (gFEngSystems.mMakeSpaceInPool && gFEngSystems.mMakeSpaceInPool(int(size))) flags = kMainMenuAllocFlags;
    } else if (FEStricmp(base, "Loading.fng") == 0 && std::strlen(base) == std::strlen("Loading.fng")) {
        flags = kLoadingAllocFlags;
    }
    u8* block = static_cast<u8*>(bMalloc(int(size), flags));
    // The decoders read the header in place: a block off a word boundary is
    // decoded from an aligned copy.
    const u8* source = Block(mChunk);
    u8* copy = nullptr;
    if (reinterpret_cast<uintptr_t>(source) % alignof(LZHeader)) {
        copy = static_cast<u8*>(bMalloc(int(blockSize), 0));
        std::memcpy(copy, source, blockSize);
        source = copy;
    }
    const LZStatus status = LZDecompressChecked(source, blockSize, block, size);
    // The aligned copy is needed for decoding only, so it goes before the result is judged, on
    // success and failure alike.
    bFree(copy);
    // Three outcomes follow: a block that decodes to the wrong length, one that decodes fully and
    // has its root chunk checked, and one the decoder refused. The decoder counts offsets from the
    // block, so 4 is added to count from the payload: a fault at 16 is reported at 20.
    DataFault fault = status.mFault;
    if (status.Ok() && status.mSize != size)
        fault.Set(kHashBytes, "block gives %u bytes of the %u its header says", status.mSize, size);
    else if (status.Ok())
        CheckFile(block, size, fault, kHashBytes + sizeof(LZHeader));
    else
        fault.mOffset += kHashBytes;
    if (fault.Failed()) {
        Report(mBundle, mChunk, fault);
        // mData is still null here, so a later request tries the block again.
        bFree(block);
        return nullptr;
    }
    mData = block;
    return mData;
}

void FEPackageData::Activate(FEPackage* package, int argument) {
    // Set before the factory runs, so that a screen looking up its own package while it is being
    // built finds it.
    mPackage = package;
    ++mInScreenConstructor;
    if (gFEScreenFactory.mScreenFactory)
        mScreen = gFEScreenFactory.mScreenFactory(mScreenCreateData, mNameHash, package, argument);
    // Read after the factory, which takes in a mask the screen's constructor has set on the
    // package.
    mControlMask = package->mControlMask;
    --mInScreenConstructor;
}

void FEPackageData::UnActivate() {
    // Without a screen the state manager is not told anything. The priority is compared as
    // unsigned, so a negative one would become a very large number and count as an overlay.
    if (mScreen) {
        delete mScreen;
        mScreen = nullptr;
        // Error packages and overlays are not screens of a flow.
        const bool screenOfFlow = mPackage && !mPackage->mIsErrorPackage && u32(mPackage->mPriority) < kHighPriority;
        // Told only once the screen is gone and mScreen is null.
        if (screenOfFlow && FEStateManager::GetRoot()) FEStateManager::GetRoot()->OnScreenDestructed();
    }
    mPackage = nullptr;
    // The unpacked bytes are dropped with the package and made anew on the next request. A plain
    // chunk keeps its pointer, as it costs nothing.
    if (mChunk->GetID() == FEPackageChunk::kCompressed) {
        bFree(mData);
        mData = nullptr;
    }
}

void FEPackageData::Close() {
    if (!mPackage) return;
    // Must come before the unload, while the package and its objects still exist.
    HackClearCache(mPackage);
    if (FEngine* engine = FEPackageManager::GetEngine()) engine->UnloadPackage(mPackage);
    // Unloading normally comes back through PackageWillBeUnloaded, which has already cleared
    // mPackage. This covers the case where no engine is set or no callback arrived.
    if (mPackage) UnActivate();
}

FEPackageManager* FEPackageManager::mInstance = nullptr;
// Not owned: Shutdown leaves it alone, and users here test it for null first.
FEngine* FEPackageManager::sEngine = nullptr;

void FEPackageManager::Init() {
    if (!mInstance) mInstance = new FEPackageManager();
}

void FEPackageManager::Shutdown() {
    delete mInstance;
    // Unloading and the checksum function test this pointer, and a later Init can then make a new
    // manager.
    mInstance = nullptr;
}

// Returns 0 for chunks of another kind and 1 for those dealt with here, refused ones included.
int FEPackageManager::Loader(bChunk* chunk, bool) {
    const u32 id = chunk->GetID();
    if (id != FEPackageChunk::kPlain && id != FEPackageChunk::kCompressed) return 0;
    // Made with the first package chunk, so bundles may be loaded before anyone has called Init.
    Init();
    DataFault fault;
    if (!FEPackageChunk::Check(chunk, fault)) {
        // Handled, but not resident: pushes of the package fail and lookups give null.
        Report(bChunkLoadingBundleName(), chunk, fault);
        return 1;
    }
    // A second chunk of the same name is accepted too. Find then gives the one nearer the front,
    // and the other takes over when that one is unloaded.
    mInstance->mRecords.push_back(std::make_unique<FEPackageData>(chunk, bChunkLoadingBundleName()));
    return 1;
}

int FEPackageManager::UnLoader(bChunk* chunk, bool) {
    const u32 id = chunk->GetID();
    if (id != FEPackageChunk::kPlain && id != FEPackageChunk::kCompressed) return 0;
    if (!mInstance) return 1;
    // Done before the record is searched for, since running the queued commands can reorder the
    // list.
    if (sEngine) sEngine->Update(0); // queued package commands first
    auto& records = mInstance->mRecords;
    auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r->mChunk == chunk; });
    if (it == records.end()) return 1; // refused at load
    // Closed while still listed: the engine's unload callback finds it and deactivates it.
    (*it)->mCleared = 0;
    (*it)->Close();
    // Searched for again because a lookup by name during Close moves records about, and the
    // earlier iterator could then stand at a different one.
    records.erase(std::find_if(records.begin(), records.end(), [&](const auto& r) { return r->mChunk == chunk; }));
    return 1;
}

// "A\\B.fng" in source form gives "B.fng"; a forward slash does not count as a separator. The
// result points into the name passed in, which must not be null and has to outlive it.
const char* FEPackageManager::GetBasePkgName(const char* name) {
    const char* slash = std::strrchr(name, '\\');
    return slash ? slash + 1 : name;
}

FEPackageData* FEPackageManager::Find(u32 nameHash) {
    for (auto it = mRecords.begin(); it != mRecords.end(); ++it)
        if ((*it)->GetNameHash() == nameHash) {
            // Moves the hit to the front and shifts those before it back by one: finding C in A B
            // C leaves C A B. Packages asked for repeatedly are thus found early.
            std::rotate(mRecords.begin(), it, it + 1);
            return mRecords.front().get();
        }
    return nullptr;
}

FEPackageData* FEPackageManager::FindFEPackageData(const char* name) {
    if (!name) return nullptr;
    return Find(FEHashUpper(GetBasePkgName(name)));
}

// Goes by address and leaves the order alone, so it also tells apart two records of the same name.
FEPackageData* FEPackageManager::FindFEPackageData(const bChunk* chunk) {
    for (const auto& r : mRecords)
        if (r->mChunk == chunk) return r.get();
    return nullptr;
}

// The package must not be null, as records with no active package hold null and would match.
FEPackageData* FEPackageManager::FindActive(const FEPackage* package) {
    for (const auto& r : mRecords)
        if (r->mPackage == package) return r.get();
    return nullptr;
}

// Null both for an unknown name and for a resident package that is not active at the moment.
FEPackage* FEPackageManager::FindPackage(const char* name) {
    FEPackageData* r = FindFEPackageData(name);
    return r ? r->mPackage : nullptr;
}

FEPackageScreen* FEPackageManager::FindScreen(const char* name) {
    FEPackageData* r = FindFEPackageData(name);
    return r ? r->mScreen : nullptr;
}

bool FEPackageManager::GetVisibility(const char* name) {
    FEPackageData* r = FindFEPackageData(name);
    return r && r->mVisibility != 0;
}

u8* FEPackageManager::GetPackageData(const char* name) {
    FEPackageData* r = FindFEPackageData(name);
    return r ? r->GetDataChunk(name) : nullptr;
}

// The argument waits on the record until PackageWasLoaded passes it to the screen factory, so it
// has to be set before the package is loaded.
bool FEPackageManager::SetPackageDataArg(const char* name, int argument) {
    FEPackageData* r = FindFEPackageData(name);
    if (!r) return false;
    r->mDataArg = argument;
    return true;
}

void FEPackageManager::PackageWasLoaded(FEPackage* package) {
    // Found by name because no record holds this package pointer yet; the unload below can go by
    // pointer.
    if (FEPackageData* r = FindFEPackageData(package->GetName())) r->Activate(package, r->mDataArg);
}

void FEPackageManager::PackageWillBeUnloaded(FEPackage* package) {
    if (FEPackageData* r = FindActive(package)) r->UnActivate();
}

void FEPackageManager::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    for (const auto& r : mRecords)
        if (r->mPackage && r->mScreen && r->mPackage->AsWord() == param2)
            r->mScreen->BaseNotify(message, object, param1, param2, r->mPackage);
}

void FEPackageManager::NotifySoundMessage(u32 message, FEObject*, u32, u32 param2) {
    for (const auto& r : mRecords)
        if (r->mPackage && r->mScreen && r->mPackage->AsWord() == param2) r->mScreen->BaseNotifySound(message);
}

void FEPackageManager::BroadcastMessage(u32 message) {
    // Collected first: a screen may push or pop packages while it handles the message.
    FEPackageData* collected[kMaxBroadcast];
    int count = 0;
    for (const auto& r : mRecords) {
        // Packages beyond the array's size do not get the message.
        if (count == kMaxBroadcast) break;
        if (!r->mPackage) continue;
        // Control messages pass over packages whose input is switched off; other messages reach
        // them as well.
        if (message == kPackageControl && !r->mPackage->mInputEnabled) continue;
        collected[count++] = r.get();
    }
    for (int i = 0; i < count; ++i) {
        FEPackageData* r = collected[i];
        if (FindFEPackageData(r->mChunk) != r) continue; // its bundle went meanwhile
        // Tested again, as a screen that handled the message earlier may have ended this package.
        if (r->mPackage && r->mScreen) r->mScreen->BaseNotify(message, nullptr, 0, 0, r->mPackage);
    }
}

u32 FEPackageManager::GetActiveScreensChecksum() const {
    u32 sum = 0;
    for (const auto& r : mRecords) {
        if (!r->mPackage) continue;
        const char* name = r->mPackage->GetName();
        if (!name || (FEStricmp(name, "VIBELIST.fng") == 0 && std::strlen(name) == std::strlen("VIBELIST.fng")))
            continue;
        // A plain sum does not depend on the order of the records, which lookups keep changing.
        // Overflow simply wraps.
        sum += bStringHash(name);
    }
    return sum;
}

// With all false, packages marked to stay open only lose their cached render objects. The records
// remain in either case, so the packages can be loaded again.
void FEPackageManager::CloseAllPackages(bool all) {
    for (const auto& r : mRecords) {
        if (all || r->mKeepOpen == 0)
            r->Close();
        else if (r->mPackage)
            HackClearCache(r->mPackage);
    }
}

unsigned FEngGetActiveScreensChecksum() {
    // Zero without a manager, which is also the sum when no package is active.
    return FEPackageManager::mInstance ? FEPackageManager::mInstance->GetActiveScreensChecksum() : 0;
}
