#include "movie/movie_player.h"

namespace MoviePlayer {
namespace {
bool sPlaying = false;
int sShutdowns = 0;
bool sRefreshTrack = false;
} // namespace

bool IsMoviePlaying() { return sPlaying; }
void Shutdown() {
    sPlaying = false;
    ++sShutdowns;
}
void PlatformSetMoviePlaying(bool playing) { sPlaying = playing; }
int GetShutdowns() { return sShutdowns; }
void SetRefreshTrackWhenDone(bool refresh) { sRefreshTrack = refresh; }
bool GetRefreshTrackWhenDone() { return sRefreshTrack; }
} // namespace MoviePlayer
