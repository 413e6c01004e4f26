// The development settings the cars read, reachable by --set: the driver-aid
// levels a skip-fe start gives the player's car (-1 leaves the car's own
// level) and the dynamometer switch.
#pragma once

extern int SkipFETractionControlLevel;  // -1
extern int SkipFEAntiLockBrakesLevel;   // -1
extern int SkipFEStabilityControlLevel; // -1
extern int SkipFEDriftAssistLevel;      // -1
extern int SkipFERacelineAssistLevel;   // -1
extern int SkipFEBrakingAssistLevel;    // -1
extern bool Tweak_RunDyno;              // false
extern bool Tweak_SimulateSurfaceTypes; // true: the surfaces' grip, rolling resistance, bumps and rollover chance reach the tyres
