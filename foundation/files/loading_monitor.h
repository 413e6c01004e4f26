// The loading monitor: a mask of loading requests, raised and cleared by the
// loading-screen events, read by whoever must know whether a load is on.
#pragma once

class LoadingMonitor {
public:
    enum eLOADING_REQUESTS : int {
        LOADING_REQUEST_CLEAR_ALL = 10, // unsetting it clears every request
        NUM_LOADING_REQUESTS = 32,
    };

    static void Initialize();
    static void SetLoadingFlag(int request);
    static void UnsetLoadingFlag(int request);
    static int IsLoading(); // 1 while any request is set

    static LoadingMonitor* mInstance; // null until Initialize

    unsigned mMask = 0; // bit r: request r is active
};
