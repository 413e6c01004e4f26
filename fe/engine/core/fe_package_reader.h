// The package reader: turns a package file's bytes into an FEPackage with its
// objects, scripts, responses, resources, library references and target
// lists, loading the libraries it names. The bytes are untrusted: every chunk
// and tag is checked against its parent's end, and a damaged file is refused
// with a message naming the package and the offset.
#pragma once
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fng_format.h"

#include <vector>

class FEngine;
class FEGameInterface;

class FEPackageReader {
public:
    // A span of the file: data bytes and their offset in the file (for messages).
    struct Span {
        const u8* mData = nullptr;
        u32 mSize = 0;
        u32 mOffset = 0;
    };

    // The new package, or null with GetError() saying why; a failed load
    // keeps nothing (libraries it took are given back). size bounds every read.
    FEPackage* Load(const u8* bytes, u32 size, FEGameInterface* host, FEngine* engine, bool keepObjectNames,
                    bool keepScriptNames, bool isLibrary);
    // The name messages give the package before its header is read (null: "package").
    void SetSourceName(const char* name) { mSourceName = name; }
    // "name @0xOFF: fault" of the last failed load; "" after a good one.
    const char* GetError() const { return mError; }

    // The kind's object, its data block from "TypS" (zeroed); null for type 0.
    FEObject* CreateObject(u32 type);
    u32 GetTypeSize(u32 type) const;
    // The first child with that id; false when there is none (or the walk
    // met a damaged child, which sets the error).
    bool FindChild(const Span& parent, u32 id, Span& out);

private:
    bool Fail(u32 offset, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool ReadHeader(const Span& root);
    bool ReadLibraries(const Span& root);
    bool ReadResources(const Span& root);
    bool ReadObjects(const Span& root);
    bool ReadObjectChunk(const Span& chunk);
    bool ReadObjectTags(const Span& tags);
    bool ReadListTag(u16 code, const Span& payload);
    bool ReadCodeListTag(u16 code, const Span& payload);
    bool ReadScriptTags(const Span& tags);
    bool ReadMessageResponseTags(const Span& tags, FEMinList& responses, FEObject* instance);
    bool ReadTargets(const Span& tags);
    bool ResolveInstance();
    bool InsertTypeTrack(FEScript* script, u32 index, FEKeyTrack*& track);
    bool FinishObject();
    void DropObject();
    void GiveBackLibraries();

    const char* mSourceName = nullptr;
    char mError[256] = {};
    FEGameInterface* mHost = nullptr;
    FEngine* mEngine = nullptr;
    FEPackage* mPackage = nullptr;
    bool mKeepObjectNames = false;
    bool mKeepScriptNames = false;
    bool mIsLibrary = false;
    int mDepth = 0; // libraries loading libraries
    Span mTypeSizes;

    // The object being read and its state.
    FEObject* mObject = nullptr; // not yet in the tree: owned here until finished
    FEGroup* mParentGroup = nullptr;
    bool mInstance = false;
    bool mSkipping = false; // after a type 0, until the next "Ot"
    int mListColumn = -1, mListRow = -1, mListCell = -1;
    u32 mNextButton = 0;
    struct Chain {
        FEScript* mScript;
        u32 mID;
    };
    std::vector<Chain> mChains;     // "Sc" identifiers, resolved when the object ends
    std::vector<FEPackage*> mTaken; // libraries whose count this load raised
};
