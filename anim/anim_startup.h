// Animation as start-up reaches it: animation controllers, world animations
// and scene-graph nodes. No anim bank is loaded yet.
#pragma once
#include "anim/scenegraph/space_node.h" // InitSpaceNodes

void InitAnimCtrls();
void InitWorldAnims();
void DeInitWorldAnims(); // the game world goes: the driver scene with it
unsigned AnimStartupDone(); // bit per call above, in that order (InitSpaceNodes: 4)
