// The type library: for each object kind, its animatable data fields in
// data-block order (name, value type, size, byte offset, default). The
// package reader gives a script a new track from the field of that number.
#pragma once
#include "fe/engine/core/fe_script.h"

class FEFieldNode : public FENode {
public:
    FEFieldNode() = default;
    FEFieldNode(const FEFieldNode&) = delete;
    FEFieldNode& operator=(const FEFieldNode&) = delete;
    ~FEFieldNode() override { FEngFree(mDefault); }

    // Keeps a copy of FieldSize bytes of value (none for a size of 0).
    void SetDefault(const void* value);
    // Copies the default into out when there is one.
    void GetDefault(void* out) const;

    u32 mFieldType = 0;   // an FEParamType
    u32 mFieldSize = 0;   // bytes, FEKeyTypeSize of the type
    u32 mFieldOffset = 0; // bytes from the start of the data block
    u8 mAnimatable = 1;
    void* mDefault = nullptr; // owned, engine heap
};

class FETypeNode : public FENode {
public:
    // Appends a field of that value type and lays the offsets out again.
    FEFieldNode* AddField(const char* name, u32 valueType);
    // Every field's offset: the sum of the sizes before it.
    void UpdateOffsets();
    u32 GetTypeSize() const;
    // The first field named so, case ignored; null when none.
    FEFieldNode* GetField(const char* name) const;
    // Field number index (from 0, in data-block order), or null.
    FEFieldNode* GetFieldAt(u32 index) const { return static_cast<FEFieldNode*>(mFields.FindNode(index)); }

    FEMinList mFields; // of FEFieldNode, owned
    u32 mTypeID = 0;   // the object kind
};

class FETypeLib : public FEList {
public:
    // Field names the engine's code refers to.
    static const char* const FESourceUL;
    static const char* const FESourceLR;
    static const char* const FEPivot; // the multi-image masks' rotation pivot

    // Builds the table of every kind (once: a second call rebuilds it).
    void Startup();
    FETypeNode* FindType(u32 kindId) const;

    u8 mReserved = 0; // never read
};

extern const char* const FEColor1Name;
extern const char* const FEColor2Name;
extern const char* const FEColor3Name;
extern const char* const FEColor4Name;
extern const char* const FEFrameNumName;
