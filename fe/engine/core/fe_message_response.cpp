// Message-response records: their pool, command arrays and copies.
#include "fe/engine/core/fe_message_response.h"

// Keeps a message's commands in one array whose elements each own their package name, so copying
// an array duplicates the names and freeing it releases them. Assigning, resizing and purging a
// response all replace that array as a whole, and mCount has to match it after each step. The
// lookups only read it.
ObjectPool<FEMessageResponse, 64> FEMessageResponse::NodePool;

FEResponse& FEResponse::operator=(const FEResponse& other) {
    if (this == &other) return *this;
    ReleaseParam();
    mResponseID = other.mResponseID;
    mTarget = other.mTarget;
    mParam = other.mParam;
    if (other.mParamString) SetParam(other.mParamString);
    return *this;
}

void FEResponse::SetParam(const char* text) {
    // Copied before the old name is freed, so text may be the record's own mParamString.
    char* copy = FEngStrDup(text);
    FEngFree(mParamString);
    mParamString = copy;
    mParam = 0;
}

void FEResponse::ReleaseParam() {
    FEngFree(mParamString);
    mParamString = nullptr;
    mParam = 0;
}

void* FEMessageResponse::operator new(size_t) { return NodePool.AllocSingle(); }
void FEMessageResponse::operator delete(void* p) { NodePool.FreeSingle(p); }

FEMessageResponse& FEMessageResponse::operator=(const FEMessageResponse& other) {
    if (this == &other) return *this;
    mMsgID = other.mMsgID;
    // Emptied first, so that SetCount carries no old command over.
    PurgeResponses();
    SetCount(other.mCount);
    for (u32 i = 0; i < mCount; ++i) mCommands[i] = other.mCommands[i];
    return *this;
}

void FEMessageResponse::SetCount(u32 n) {
    FEResponse* commands = FEngNewArray<FEResponse>(n);
    for (u32 i = 0; i < n && i < mCount; ++i) commands[i] = mCommands[i];
    FEngDeleteArray(mCommands);
    mCommands = commands;
    mCount = n;
}

void FEMessageResponse::PurgeResponses() {
    FEngDeleteArray(mCommands);
    mCommands = nullptr;
    mCount = 0;
}

int FEMessageResponse::FindResponse(u32 code) const {
    for (u32 i = 0; i < mCount; ++i)
        if (mCommands[i].mResponseID == code) return int(i);
    return -1;
}

// depth counts the open ifs, so an inner else is passed over: for codes 768, 769, 1280, 1281, 1281
// and index 0, depth goes 1, 2, 2, 1, 0 and the result is 4.
u32 FEMessageResponse::FindConditionBranchTarget(u32 index) const {
    if (index + 1 >= mCount) return index;
    u32 depth = 1;
    u32 at = index + 1;
    for (; at < mCount; ++at) {
        const u32 code = mCommands[at].mResponseID;
        if (code == 768 || code == 769) {
            ++depth;
        } else if (code == 1280 && depth == 1) {
            break;
        } else if (code == 1281 && --depth == 0) {
            break;
        }
    }
    return at < mCount ? at : mCount - 1;
}
