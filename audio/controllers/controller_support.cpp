// The controllers' clock, the cinematic questions and the small interpolators.
#include "audio/controllers/controller_support.h"

#include "sim/iface/nis.h"
#include "sim/sim/sim_system.h"

#include <cmath>

namespace SndCtl {
namespace {
unsigned SimulationTicks() { return unsigned(Sim::GetTime() * kTicksPerSecond); }
} // namespace

unsigned (*sNow)() = &SimulationTicks;

bool CinematicPlaying() { return INIS::Exists() && INIS::Get()->IsPlaying(); }
bool CinematicWithAudio() { return CinematicPlaying() && INIS::Get()->UseNISAudio(); }

} // namespace SndCtl
