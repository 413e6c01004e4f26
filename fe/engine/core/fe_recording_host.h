// Tests only: a host that overrides every slot of the engine's host
// interface and records each call in order (slot number, message, object,
// package, parameters), with answers a test can set. Shared by the front-end
// engine's tests.
#pragma once
#include "fe/engine/core/fe_game_interface.h"

#include <vector>

// Stands in for the game: each override notes its call through Record and then answers from a
// public field or with a fixed value. A test sets those fields, runs the engine, and reads mCalls
// for the order across slots or CallsOf for one slot. The log grows until the test clears it.
// Tests name slots by bare number, so a number changed here alters what they check without a
// compile error.
class FERecordingHost : public FEGameInterface {
public:
    // What the two parameters mean depends on the slot, and fields a call has no use for stay zero
    // or null.
    struct Call {
        int mSlot; // 1..26 in the interface's order
        u32 mMessage = 0;
        FEObject* mObject = nullptr;
        FEPackage* mPackage = nullptr;
        u32 mParam1 = 0;
        u32 mParam2 = 0;
    };

    virtual ~FERecordingHost() = default;

    u8* GetPackageData(const char*, u8*& buffer, bool& owned) override {
        Record(1);
        buffer = nullptr;
        // The buffer is null and not owned, so mPackageData remains the test's to free.
        owned = false;
        return mPackageData;
    }
    bool LoadResources(FEPackage* package, u32 count, FEResourceRequest*) override {
        // Only the count is kept; the requests themselves are not looked at.
        Record(2, 0, nullptr, package, count);
        return mLoadResult;
    }
    void UnloadResources(FEPackage* package, u32 count, FEResourceRequest*) override {
        Record(3, 0, nullptr, package, count);
    }
    void PackageWasLoaded(FEPackage* package) override { Record(4, 0, nullptr, package); }
    bool PackageWillUnload(FEPackage* package) override {
        Record(5, 0, nullptr, package);
        return mMayDelete;
    }
    bool UnloadUnreferencedLibrary(FEPackage* package) override {
        Record(6, 0, nullptr, package);
        return mUnloadLibraries;
    }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override {
        // The interface passes no package here, so mPackage stays null for slots 7 and 8.
        Record(7, message, object, nullptr, param1, param2);
    }
    void NotifySoundMessage(u32 message, FEObject* object, u32 param1, u32 param2) override {
        Record(8, message, object, nullptr, param1, param2);
    }
    void BeginPackageRendering(FEPackage* package) override { Record(9, 0, nullptr, package); }
    void EndPackageRendering(FEPackage* package) override { Record(10, 0, nullptr, package); }
    void GenerateRenderContext(u16 context, FEObject* group) override { Record(11, 0, group, nullptr, context); }
    bool GetContextTransform(u16 context, FEMatrix4& matrix) override {
        Record(12, 0, nullptr, nullptr, context);
        // The identity is written even when the answer is false.
        matrix.Identify();
        return mHasTransforms;
    }
    void RenderObjectList(FEObjectListEntry*, int count) override { Record(13, 0, nullptr, nullptr, u32(count)); }
    void RenderObject(FEObject* object) override { Record(14, 0, object); }
    void DrawMousePointer(FEMouse&) override { Record(15); }
    void GetViewTransformation(FEMatrix4* matrix) override {
        Record(16);
        matrix->Identify();
    }
    u32 GetJoyPadMask(u8 pad) override {
        Record(17, 0, nullptr, nullptr, pad);
        // The call is logged for any pad, but numbers past the four masks read as no buttons.
        return pad < 4 ? mPadMasks[pad] : 0;
    }
    void GetMouseInfo(FEMouseInfo& info) override {
        Record(18);
        // The same state is given every frame until the test changes it, so a button left set
        // counts as held.
        info = mMouse;
    }
    bool DoesPointTouchObject(float, float, FEObject* object) override {
        // The point is not recorded, and the one answer serves every object: two mouse-aware
        // objects are either both touched or both missed.
        Record(19, 0, object);
        return mTouches;
    }
    int SetCellData(FECodeListBox*, u32 column, u32 row) override {
        Record(20, 0, nullptr, nullptr, column, row);
        return 1;
    }
    bool IsFEObjectVisible(FEObject* object) override {
        Record(21, 0, object);
        return mVisible;
    }
    void OutputWarning(const char*, FEng_WarningLevel level) override { Record(22, 0, nullptr, nullptr, u32(level)); }
    void DebugMessageQueued(u32 message, FEObject* from, FEPackage* package, u32 target, u32 mask) override {
        Record(23, message, from, package, target, mask);
    }
    void DebugMessageProcessed(u32 message, FEObject* from, u32 target, FEPackage* package, u32 mask) override {
        // The arguments come in another order than in DebugMessageQueued, but target and mask land
        // in the same fields, so the two records of a message can be compared directly.
        Record(24, message, from, package, target, mask);
    }
    void DebugMessageBeginUpdate() override { Record(25); }
    void DebugMessageEndUpdate() override { Record(26); }

    // The calls of one slot, in order.
    std::vector<Call> CallsOf(int slot) const {
        // The result is a copy and outlives a clear of mCalls, though its object and package
        // pointers do not keep their targets alive.
        std::vector<Call> out;
        for (const Call& call : mCalls)
            if (call.mSlot == slot) out.push_back(call);
        return out;
    }

    std::vector<Call> mCalls;
    u8* mPackageData = nullptr;
    // By default loading succeeds and unloading is allowed; a test clears a flag to get the
    // refusal.
    bool mLoadResult = true;
    bool mMayDelete = true;
    bool mUnloadLibraries = true;
    bool mHasTransforms = true;
    bool mTouches = false;
    bool mVisible = true;
    u32 mPadMasks[4] = {0, 0, 0, 0};
    FEMouseInfo mMouse;

private:
    void Record(int slot, u32 message = 0, FEObject* object = nullptr, FEPackage* package = nullptr, u32 p1 = 0,
                u32 p2 = 0) {
        // The values are matched by position, so the order of Call's fields must stay in step with
        // this line.
        mCalls.push_back(Call{slot, message, object, package, p1, p2});
    }
};
