// The collision grid's maker as the streamer and the simulation reach it: the
// start position the grid is built around (simulation space).
#pragma once
#include "foundation/math/umath.h"

class WGridMaker {
public:
    void SetStartPos(const UMath::Vector3& position) { mStartPos = position; }
    const UMath::Vector3& GetStartPos() const { return mStartPos; }

    static WGridMaker* fgGridMaker; // null until the world makes one

private:
    UMath::Vector3 mStartPos{0.0f, 0.0f, 0.0f};
};
