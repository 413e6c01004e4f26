// Vehicle physics as start-up and the frame reach it: the damage attachment
// system's start-up, frame update and the making of each car's system, and
// the physics tables.
#pragma once

class AttachmentSystemBase;
namespace UCOM {
class Object;
}

namespace DamagePublic {
void Init();   // nothing to start: each car's system is made with its behaviours
void Update(); // once per full frame, after drawing; the systems need nothing then
int GetUpdates();
// A new attachment system for the car (null for none); its interfaces join the car's list.
AttachmentSystemBase* CreateAttachmentSystem(UCOM::Object* owner);
void DeleteAttachmentSystem(AttachmentSystemBase* system); // null: nothing
} // namespace DamagePublic

namespace Physics::Info {
// The per-blueprint group definitions of tier look-ups (none until the attribute class is read).
void Init();
bool IsInitialized();
} // namespace Physics::Info
