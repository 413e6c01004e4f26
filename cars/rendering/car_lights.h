// A car's lights as drawn: the cop lights' flicker, the tuning of the lights
// and the projected headlight patch, and the vehicle-flare pass over every
// drawn car (the display frame reaches it through the render hooks).
#pragma once
#include "platform/os_types.h"

class View;

// The flicker of cop light i at time t (s): between -1 and 1.
float coplightflicker(float t, int i);
// Colour 0 red, 1 blue, 2 white: red and blue strobe on and off, white follows coplightflicker.
float coplightflicker2(int colour, int i, float t);
// The alpha of the two-player headlight patch at a distance (m): 128 up to 90, to 0 at 110.
u8 HeadlightPatchAlpha(float distance);

// The flares of every drawn car in the view (filter bit 1: cop lights only, 2: brake lights only).
void RenderCarFlares(View* view, int reflection, int filter);

extern float copt, copm, copoffsetr, copoffsetb, copoffsetw, copWhitemul, cpr, cpb, cpw;
extern float hRad0x, hRad1x, hRad2x, hRad3x, hRad0y, hRad1y, hRad2y, hRad3y, hOffX, hOffY;
extern int ForceHeadlightsOn, ForceHeadlightsOff, ForceBrakelightsOn, ForceBrakelightsOff, ForceReverselightsOn,
    ForceReverselightsOff;
