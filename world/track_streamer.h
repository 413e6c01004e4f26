// Where the track streams around: the collision grid's start position and the
// track streamer's streaming positions (render space), with its service steps.
#pragma once
#include "foundation/math/bvector.h"
#include "foundation/math/umath.h"

class WGridMaker {
public:
    // The start position of the world collision grid (simulation space).
    void SetStartPos(const UMath::Vector3& position) { mStartPos = position; }
    const UMath::Vector3& GetStartPos() const { return mStartPos; }

    static WGridMaker* fgGridMaker; // null until the world makes one

private:
    UMath::Vector3 mStartPos{0.0f, 0.0f, 0.0f};
};

class TrackStreamer {
public:
    static constexpr int kMaxStreamingPositions = 2;

    void ClearStreamingPositions();
    // Index 0 or 1; another index is ignored.
    void SetStreamingPosition(int index, const bVector3* position);
    bool HasStreamingPosition(int index) const;
    const bVector3& GetStreamingPosition(int index) const { return mPositions[index]; }

    void ServiceGameState();
    void ServiceNonGameState();
    // Waits until the sections needed at the positions are loaded.
    void BlockUntilLoadingComplete();
    // Whether the loading bar should show: sections are streaming in.
    bool CheckLoadingBar() const;
    // Non-zero while the streamer is in a loading phase; the user allocations
    // of its streaming pool (none: no section streams yet).
    int mLoadingPhase = 0;
    int GetUserAllocationsInPool() const { return 0; }

private:
    bVector3 mPositions[kMaxStreamingPositions] = {};
    bool mSet[kMaxStreamingPositions] = {};
};

extern TrackStreamer TheTrackStreamer;
