// The race cinematic's watch: what the running cinematic went through.
#pragma once

// Once a frame: notes the running cinematic's state and, when it has gone,
// reports the states it went through and where the racers were handed back.
void WatchCinematic();
