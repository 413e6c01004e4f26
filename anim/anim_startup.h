// Animation as start-up reaches it: animation controllers, world animations
// and scene-graph nodes. No anim bank is loaded yet.
#pragma once

void InitAnimCtrls();
void InitWorldAnims();
void InitSpaceNodes();
unsigned AnimStartupDone(); // bit per call above, in that order
