// The fixed shot of the grid before a race: it looks at the race-start
// position from an offset turned by the start heading, all laid out by the
// "default" cameraracestart collection.
#pragma once
#include "camera/camera_mover.h"
#include "camera/movers/camera_shot_format.h"

class RaceStartCameraMover : public CameraMover {
public:
    // heading: 16-bit angle. The position drops onto the ground under it when the world has one.
    RaceStartCameraMover(int view, const bVector3& position, u16 heading);

    void Update(float dt) override;
    const bVector3& GetStartPosition() const { return mTarget; }

    // Without the collection the shot still stands: 10 m behind and 3 m above, level.
    static void ComputeShot(const Attrib::Gen::CameraRaceStartLayout& layout, float yawDegrees, const bVector3& target,
                            u16 heading, bVector3* eye, bVector3* look, bVector3* up);

private:
    Attrib::Gen::cameraracestart mAttributes;
    bVector3 mTarget;
    u16 mHeading;
};
