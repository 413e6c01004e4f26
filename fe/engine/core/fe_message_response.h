// Message responses as records: for one message, the commands an object or a
// package runs. Commands that push or switch screens carry an owned package
// name; the rest a 32-bit parameter. Running them builds on these.
#pragma once
#include "fe/engine/core/fe_pool.h"

class FEResponse {
public:
    // Codes whose parameter is a package name: switch screen, push screen,
    // push per pad, push with default control.
    static bool IsStringCode(u32 code) { return code == 512 || code == 513 || code == 514 || code == 516; }

    FEResponse() = default;
    FEResponse(const FEResponse&) = delete;
    ~FEResponse() { ReleaseParam(); }
    // Code and target copied; a package name duplicated, any other parameter copied.
    FEResponse& operator=(const FEResponse& other);

    // Frees the old name and keeps a copy of text.
    void SetParam(const char* text);
    // Frees the name of a string code and clears the parameter.
    void ReleaseParam();
    const char* GetParamString() const { return mParamString; }

    u32 mResponseID = 0;
    // The word parameter. On this host a package name does not fit in it: it
    // lives in mParamString instead, and mParam stays 0 for the string codes.
    u32 mParam = 0;
    char* mParamString = nullptr; // owned
    u32 mTarget = 0;
};

class FEMessageResponse : public FEMinNode {
public:
    static void* operator new(size_t size);
    static void operator delete(void* p);

    FEMessageResponse() = default;
    FEMessageResponse(const FEMessageResponse&) = delete;
    ~FEMessageResponse() override { PurgeResponses(); }
    FEMessageResponse& operator=(const FEMessageResponse& other);

    void Init() { PurgeResponses(); }
    // n commands, the first min(n, old count) kept; 0 frees them all.
    void SetCount(u32 n);
    void PurgeResponses();
    // Index of the first command with that code, else -1.
    int FindResponse(u32 code) const;
    // Where a jump from command index ends (execution goes on after it):
    // past the matching else (1280) or end-if (1281) with ifs (768, 769)
    // nesting, or the last command. From the last command, itself.
    u32 FindConditionBranchTarget(u32 index) const;

    u32 mMsgID = 0;
    u32 mCount = 0;
    FEResponse* mCommands = nullptr; // engine heap

    static ObjectPool<FEMessageResponse, 64> NodePool;
};
