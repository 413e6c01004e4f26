// Anim command lists: what a cinematic scene may hold to evaluate its
// characters as a batch. Nothing fills them yet; a scene that holds a manager
// owns it, and the manager owns its tree, its ready buffers and its lists.
#pragma once

class CAnimCmd {
public:
    virtual ~CAnimCmd() = default;
};

// An owned array of T, empty until sized.
template <class T>
class CAnimCmdArray {
public:
    CAnimCmdArray() = default;
    ~CAnimCmdArray() { delete[] mItems; }
    void Resize(int count) {
        delete[] mItems;
        mItems = count > 0 ? new T[count]() : nullptr;
        mCount = count > 0 ? count : 0;
    }
    CAnimCmdArray(const CAnimCmdArray&) = delete;
    CAnimCmdArray& operator=(const CAnimCmdArray&) = delete;
    T* Items() const { return mItems; }
    int Count() const { return mCount; }

private:
    T* mItems = nullptr;
    int mCount = 0;
};

struct CAnimCmdTree {
    CAnimCmdArray<CAnimCmd*> mCommands; // not owned: the commands belong to their scene's characters
};
struct CAnimRdyBuffer {
    CAnimCmdArray<int> mReady;
    CAnimCmdArray<int> mWaiting;
};
struct CAnimGlobalMatrixList {
    CAnimCmdArray<float> mMatrices;
};
struct CAnimSqtList {
    CAnimCmdArray<float> mSqts;
};

class CAnimCmdManager {
public:
    CAnimCmdManager() = default;
    CAnimCmdManager(const CAnimCmdManager&) = delete;
    CAnimCmdManager& operator=(const CAnimCmdManager&) = delete;

    CAnimCmdTree mTree;
    CAnimRdyBuffer mReadyBuffer;
    CAnimGlobalMatrixList mGlobalMatrices;
    CAnimSqtList mSqts;
    CAnimCmdArray<unsigned char> mScratch;
};
