// Vehicle physics as start-up and the frame reach it: the damage attachment
// system's start-up and frame update, and the physics tables.
#pragma once

namespace DamagePublic {
void Init();
void Update(); // once per full frame, after drawing
int GetUpdates();
} // namespace DamagePublic

namespace Physics::Info {
// The per-blueprint group definitions of tier look-ups (none until the attribute class is read).
void Init();
bool IsInitialized();
} // namespace Physics::Info
