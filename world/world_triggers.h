// The world's per-tick work in the simulation's trigger task: trigger boxes
// tested against the bodies, and the dynamic elements of the collision grid.
#pragma once

class WTriggerManager {
public:
    // Tests the rigid and simple bodies against the trigger boxes and fires
    // their events, those fired on exit included.
    void Update(float step);

    static WTriggerManager* fgTriggerManager; // null until the world makes one
};

namespace WGridManagedDynamicElem {
// Updates every dynamic element of the world collision grid.
void UpdateElems();
} // namespace WGridManagedDynamicElem
