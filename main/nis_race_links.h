// The race cinematic's start, as the scripts' EPlayRaceNIS asks for it.
#pragma once
#include "foundation/math/umath.h"

// Makes the cinematic activity, hands it the race's cars, places it at the
// marker or the players' car and loads the scene; stops without a scene,
// while a cinematic runs, for a name of no kind and for a moment the options
// or the camera refuse.
void PlayRaceNIS(unsigned markerKey, const char* scene, const char* typeName, int variant, const char* preMovie,
                 const char* postMovie);
// A facing in simulation axes as a fraction of a full turn, the cinematic's heading.
float NISHeadingOf(const UMath::Vector3& direction);
// Once a frame: notes the running cinematic's state and, when it has gone,
// reports the states it went through and where the racers were handed back.
void WatchCinematic();
