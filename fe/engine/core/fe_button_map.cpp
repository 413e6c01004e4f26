// Pad navigation: from the current button, the button that lies closest to
// the pressed direction, optionally searching across the screen edges.
#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fe_package.h"

namespace {

constexpr float kDiagonal = 0.70711f;
// Unit vectors by direction code, in steps of 45 degrees clockwise from up, with y growing
// downwards: 0 is up, 2 right, 4 down, 6 left.
const FEVector2 kDirectionVectors[8] = {{0.0f, -1.0f},      {kDiagonal, -kDiagonal}, {1.0f, 0.0f},
                                            {kDiagonal, kDiagonal}, {0.0f, 1.0f},        {-kDiagonal, kDiagonal},
                                            {-1.0f, 0.0f},      {-kDiagonal, -kDiagonal}};
// Shifting the starting point by a screen brings the far side within reach: pressing left at x 40
// searches from 680, so a button at 600 lies 80 to the left.
const FEVector2 kPassOffsets[5] = {{0.0f, 0.0f}, {640.0f, 0.0f}, {-640.0f, 0.0f}, {0.0f, 480.0f}, {0.0f, -480.0f}};
// Wrap bits a pass needs: 1 for sideways, 2 for up and down. The first pass runs regardless.
constexpr u32 kPassWrapMode[5] = {3, 1, 1, 2, 2};
constexpr float kNoScore = 1500.0f; // more than 60 degrees off, or behind

} // namespace

FEVector2 FEButtonMap::ComputeButtonLocation(FEObject* button, FEGameInterface* host) {
    if (!button->mData || button->mDataSize < sizeof(FEObjData)) return FEVector2{0.0f, 0.0f};
    const FEVector3 position = button->mData->Pos;
    FEMatrix4 matrix;
    if (button->mRenderContext != 0 && host && host->GetContextTransform(button->mRenderContext, matrix)) {
        FEVector3 moved;
        FEMultMatrix(&moved, &matrix, &position);
        return FEVector2{moved.x, moved.y};
    }
    return FEVector2{position.x, position.y};
}

// The lowest score wins, and on a tie the button found first stays. Null means that no enabled
// button lies near enough to the direction.
FEObject* FEButtonMap::GetButtonFrom(FEObject* current, u32 direction, FEGameInterface* host, u32 wrapMode) const {
    if (!current || direction > 7) return nullptr;
    const FEVector2 from = ComputeButtonLocation(current, host);
    const FEVector2 along = kDirectionVectors[direction];
    FEObject* best = nullptr;
    float bestScore = 1.0e30f;
    for (u32 pass = 0; pass < 5; ++pass) {
        if (pass && !(wrapMode & kPassWrapMode[pass])) continue;
        const float ox = from.x + kPassOffsets[pass].x;
        const float oy = from.y + kPassOffsets[pass].y;
        for (u32 i = 0; i < Count; ++i) {
            FEObject* button = Buttons[i];
            if (!button || button == current || (button->mFlags & FEObject::kButtonDisabled)) continue;
            const FEVector2 at = ComputeButtonLocation(button, host);
            const float dx = at.x - ox;
            const float dy = at.y - oy;
            const float distance = FEngSqrt(dx * dx + dy * dy);
            // Buttons on the same spot have no direction, and the division below needs a distance
            // above zero.
            if (distance < 0.0001f) continue;
            const float c = (dx / distance) * along.x + (dy / distance) * along.y;
            // Distance plus a penalty for the angle: 100 units straight ahead scores 100, the same
            // distance 45 degrees off scores about 200.
            const float score = (c < 0.0f || c * c < 0.25f) ? kNoScore : 200.0f * (1.0f - c * c) + distance;
            if (score < bestScore) {
                bestScore = score;
                best = button;
            }
        }
    }
    return bestScore < kNoScore ? best : nullptr;
}
