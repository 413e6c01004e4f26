// Front-end objects: the record every element of a package is (image, text,
// group, movie, ...), its data block of 32-bit words that scripts animate,
// its flags, the value setters game code uses, and copies and clones (a clone
// of a library object may share its key lists; a group clone points the
// references inside it at the copies).
#pragma once
#include "fe/engine/core/fe_message_response.h"
#include "fe/engine/core/fe_object_data.h"
#include "fe/engine/core/fe_script.h"
#include "fe/engine/core/fe_wide_string.h"

class FERenderObject; // the host's cached drawing of an object
class FEObject;

// Kind ids as stored in package files.
enum FEObjType : u32 {
    FE_None = 0,
    FE_Image = 1,
    FE_String = 2,
    FE_Model = 3,
    FE_List = 4,
    FE_Group = 5,
    FE_CodeList = 6,
    FE_Movie = 7,
    FE_Effect = 8,
    FE_ColoredImage = 9,
    FE_AnimImage = 10,
    FE_SimpleImage = 11,
    FE_MultiImage = 12,
};

// Visits objects; returning false stops the walk.
class FEObjectCallback {
public:
    virtual ~FEObjectCallback() = default;
    virtual bool Callback(FEObject* object) = 0;
};

class FEObject : public FEMinNode {
public:
    // Flag bits the engine sets or tests (the host may use others).
    static constexpr u32 kMouseAware = 0x00020000;
    static constexpr u32 kNoPadNavigation = 0x00080000;
    static constexpr u32 kLibraryInstance = 0x00100000;
    static constexpr u32 kValueChanged = 0x00400000;
    static constexpr u32 kColorAnimating = 0x00800000;
    static constexpr u32 kTrackAnimating = 0x01000000;
    static constexpr u32 kNeedsRedraw = 0x02000000;
    static constexpr u32 kButtonDisabled = 0x04000000;
    static constexpr u32 kButton = 0x10000000;
    static constexpr u32 kGroupHiddenWhenIdle = 0x80000000;
    static constexpr u32 kAllDirty = 0x03C00000;
    // Setters leave objects of these kinds alone.
    static constexpr u32 kFirstUnsettableType = 256;

    // The C++ class an object was made as, set by its constructor. mType
    // comes from the package and may name another kind; the per-frame walks
    // branch on this where a dynamic_cast would compare type names.
    enum class Class : u8 { kPlain, kGroup, kListBox, kCodeListBox, kMovie };
    Class GetClass() const { return mClass; }

    FEObject();
    // A fresh GUID; everything else copied, the data block afresh. Response
    // and script-event references to the source become references to the
    // copy; with reference, scripts share the source's delta-key lists.
    FEObject(const FEObject& source, bool reference);
    FEObject(const FEObject&) = delete;
    FEObject& operator=(const FEObject&) = delete;
    ~FEObject() override;

    // A new object of the same kind on the engine heap.
    virtual FEObject* Clone(bool reference);

    // A copy and its FEHashUpper; null: no name, hash 0xFFFFFFFF.
    void SetName(const char* name);
    // A new data block of bytes from ObjDataPool; contents undefined until written.
    void SetDataSize(u32 bytes);
    FEObjData* GetObjData() const { return mData; }

    FEScript* FindScript(u32 hash) const;
    FEMessageResponse* FindResponse(u32 messageHash) const;
    void SetCurrentScript(FEScript* script);
    // When forced or another script: it becomes current, its time 0. The hash
    // form does nothing when no script has that identifier.
    void SetScript(u32 hash, bool force);
    void SetScript(FEScript* script, bool force);
    // Clears the tracks' finished bits; move-to tracks start from where the object stands.
    void SetupMoveToTracks();

    // Every script's track of that index gets the value as its base (added
    // when relative); then the data-block field likewise.
    void SetTrackValue(int index, const FEVector3& value, bool relative);
    void SetTrackValue(int index, const FEColor& value, bool relative);
    // kValueChanged only when the value moves by more than 0.000001 (vectors)
    // or 1 (colour channels); rotation always sets it.
    void SetPosition(const FEVector3& position, bool relative);
    void SetSize(const FEVector3& size, bool relative);
    void SetColor(const FEColor& color, bool relative);
    void SetRotation(const FEQuaternion& rotation, bool relative);

    u32 mGUID;
    u32 mNameHash = 0xFFFFFFFFu;
    char* mName = nullptr; // owned, engine heap
    u32 mType = FE_None;
    u32 mFlags = 0;
    u16 mRenderContext = 0;
    u16 mResourceIndex = 0xFFFF; // 0xFFFF: none
    u32 mHandle = 0;
    u32 mUserParam = 0;
    FEObjData* mData = nullptr; // owned, from ObjDataPool
    u32 mDataSize = 0;          // bytes
    FEMinList mResponses;       // of FEMessageResponse
    FEMinList mScripts;         // of FEScript
    FEScript* mCurrentScript = nullptr;
    FERenderObject* mCached = nullptr; // owned; the host builds it

    // The host's way to delete a cached render object (set where render
    // objects are made; while null no object holds one).
    static void (*DeleteCached)(FERenderObject* cached);
    // Tests: the host's render-object pools went with the heap.
    static void (*ForgetCachedPoolsForTests)();

protected:
    // Points response and script-event targets that name a source object at
    // its copy (objects matched by walking both trees in parallel).
    void RetargetCopies(const FEObject* sourceRoot, const FEObject* copyRoot);
    Class mClass = Class::kPlain; // each subclass's constructors set their own; a copy starts plain

private:
    template <class V>
    bool WriteField(int index, const V& value, bool relative);
};

class FEImage : public FEObject {
public:
    FEImage() { mType = FE_Image; }
    FEImage(const FEImage& source, bool reference) : FEObject(source, reference), mImageFlags(source.mImageFlags) {}
    FEObject* Clone(bool reference) override;

    u32 mImageFlags = 0; // read from the file; not interpreted by the engine
};

class FEColoredImage : public FEImage {
public:
    FEColoredImage() { mType = FE_ColoredImage; }
    FEColoredImage(const FEColoredImage& source, bool reference) : FEImage(source, reference) {}
    FEObject* Clone(bool reference) override;
};

class FEAnimImage : public FEImage {
public:
    FEAnimImage() { mType = FE_AnimImage; }
    FEAnimImage(const FEAnimImage& source, bool reference) : FEImage(source, reference) {}
    FEObject* Clone(bool reference) override;
};

class FEMultiImage : public FEImage {
public:
    static constexpr u32 kMasks = 3;
    FEMultiImage() { mType = FE_MultiImage; }
    FEMultiImage(const FEMultiImage& source, bool reference);
    FEObject* Clone(bool reference) override;

    // 0xFFFFFFFF past the third.
    u32 GetTexture(u32 i) const { return i < kMasks ? mTextures[i] : 0xFFFFFFFFu; }
    // Mask i's corners (i 0..2; others do nothing).
    void SetUVs(u32 i, const FEVector2& upperLeft, const FEVector2& lowerRight);
    void GetUVs(u32 i, FEVector2& upperLeft, FEVector2& lowerRight) const;

    u32 mTextures[kMasks] = {0, 0, 0};
    u32 mTextureFlags[kMasks] = {1, 1, 1};
};

class FESimpleImage : public FEObject {
public:
    FESimpleImage() { mType = FE_SimpleImage; }
    FESimpleImage(const FESimpleImage& source, bool reference) : FEObject(source, reference) {}
    FEObject* Clone(bool reference) override;
};

class FEString : public FEObject {
public:
    FEString() { mType = FE_String; }
    FEString(const FEString& source, bool reference);
    ~FEString() override;
    FEObject* Clone(bool reference) override;

    // A copy and its FEHashUpper; sets kValueChanged.
    void SetLabel(const char* text);
    // kValueChanged only when the hash changes.
    void SetLabelHash(u32 hash);
    // kValueChanged only when the text changes.
    void SetString(const char16_t* text);
    void SetString(const char* text);

    char* mLabel = nullptr; // owned
    u32 mLabelHash = 0xFFFFFFFFu;
    FEWideString mString;
    u32 mJustification = 0; // justification and wrap bits, read by the host
    s32 mLeading = 0;
    s32 mMaxWidth = 0;
    u32 mMaxLength = 0; // the text buffer's length in characters as the package gives it; 0: none given
};

class FEMovie : public FEObject {
public:
    FEMovie() {
        mType = FE_Movie;
        mClass = Class::kMovie;
    }
    FEMovie(const FEMovie& source, bool reference) : FEObject(source, reference), mMovieTime(source.mMovieTime) {
        mClass = Class::kMovie;
    }
    FEObject* Clone(bool reference) override;

    u32 mMovieTime = 0; // advanced by the frame time while the package runs
};

class FEGroup : public FEObject {
public:
    FEGroup() {
        mType = FE_Group;
        mClass = Class::kGroup;
    }
    // The group alone (children are cloned by Clone).
    FEGroup(const FEGroup& source, bool reference) : FEObject(source, reference) { mClass = Class::kGroup; }
    // deep: every child cloned too, in order; references inside the copy to
    // objects of the source subtree then name their copies.
    FEObject* Clone(bool deep) override;

    // Depth first, in list order; false as soon as the callback says false.
    bool ForAllChildren(FEObjectCallback* callback);
    void AddObject(FEObject* child) { mChildren.AddTail(child); }
    FEObject* GetFirstChild() const { return static_cast<FEObject*>(mChildren.GetHead()); }

    FEMinList mChildren; // of FEObject, owned
};

// Tests only: the engine's pools forget their blocks (the heap was reset under
// them) and the engine pool is chosen afresh.
void FEngPoolsResetForTests();

// Null unless the object was made as a group.
inline FEGroup* AsGroup(FEObject* object) {
    return object->GetClass() == FEObject::Class::kGroup ? static_cast<FEGroup*>(object) : nullptr;
}
