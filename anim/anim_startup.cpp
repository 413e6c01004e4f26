// Start-up of the animation subsystem.
#include "anim/anim_startup.h"

namespace {
unsigned sDone = 0;
}

void InitAnimCtrls() { sDone |= 1; }
void InitWorldAnims() { sDone |= 2; }
void InitSpaceNodes() { sDone |= 4; }
unsigned AnimStartupDone() { return sDone; }
