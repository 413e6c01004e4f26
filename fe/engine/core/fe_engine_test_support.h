// Tests only: a recording host that hands out package files by name and keeps
// what the engine gave it to draw, and helpers that build objects, responses
// and packages in code for the engine's tests.
#pragma once
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_recording_host.h"
#include "fe/engine/core/fengine.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class FEPackageHost : public FERecordingHost {
public:
    u8* GetPackageData(const char* name, u8*& buffer, bool& owned) override {
        FERecordingHost::GetPackageData(name, buffer, owned);
        auto it = mFiles.find(name);
        return it == mFiles.end() ? nullptr : it->second.data();
    }
    void RenderObjectList(FEObjectListEntry* entries, int count) override {
        FERecordingHost::RenderObjectList(entries, count);
        mListed.emplace_back(entries, entries + count);
        FEGameInterface::RenderObjectList(entries, count); // the base draws through RenderObject
    }
    void OutputWarning(const char* text, FEng_WarningLevel level) override {
        FERecordingHost::OutputWarning(text, level);
        mWarnings.push_back(text);
    }
    // Runs first when a package is about to unload, as a screen's teardown would.
    bool PackageWillUnload(FEPackage* package) override {
        if (mOnUnload) mOnUnload(package);
        return FERecordingHost::PackageWillUnload(package);
    }
    // The messages the game heard, in order.
    std::vector<u32> Notified() const {
        std::vector<u32> out;
        for (const Call& call : CallsOf(7)) out.push_back(call.mMessage);
        return out;
    }

    std::map<std::string, std::vector<u8>> mFiles;
    std::vector<std::vector<FEObjectListEntry>> mListed;
    std::vector<std::string> mWarnings;
    std::function<void(FEPackage*)> mOnUnload;
};

struct FECommand {
    u32 mCode;
    u32 mParam = 0;
    u32 mTarget = 0;
    const char* mName = nullptr; // for the package-name codes
};

// A response to message with these commands, appended to list.
inline FEMessageResponse* FEAddResponse(FEMinList& list, u32 message, std::initializer_list<FECommand> commands) {
    FEMessageResponse* response = new FEMessageResponse();
    response->mMsgID = message;
    response->SetCount(u32(commands.size()));
    u32 i = 0;
    for (const FECommand& c : commands) {
        FEResponse& r = response->mCommands[i++];
        r.mResponseID = c.mCode;
        r.mParam = c.mParam;
        r.mTarget = c.mTarget;
        if (c.mName) r.SetParam(c.mName);
    }
    list.AddTail(response);
    return response;
}

// An object with a plain data block at (x, y, z), opaque.
template <class T = FEObject>
T* FEMakeObject(float x = 0.0f, float y = 0.0f, float z = 1.0f, u32 flags = 0) {
    T* object = new T();
    object->SetDataSize(sizeof(FEObjData));
    object->mData->Col = FEColor{};
    object->mData->Col.a = 255;
    object->mData->Pivot = FEVector3(0.0f, 0.0f, 0.0f);
    object->mData->Pos = FEVector3(x, y, z);
    object->mData->Rot = FEQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    object->mData->Size = FEVector3(1.0f, 1.0f, 1.0f);
    object->mFlags = flags;
    return object;
}

// An active package made in code, taking input from the pads of mask.
inline FEPackage* FEMakePackage(FEngine* engine, const char* name, s32 priority = 0, u32 mask = 1) {
    FEPackage* package = new FEPackage();
    package->SetName(name);
    package->mPriority = priority;
    package->mControlMask = mask;
    package->mInputEnabled = 1;
    package->mExecuting = engine->mExecuting;
    package->mEngine = engine;
    engine->mPackages.AddPackage(package);
    return package;
}
