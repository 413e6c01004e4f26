#include "movie/movie_player.h"

namespace MoviePlayer {
namespace {
bool sPlaying = false;
int sShutdowns = 0;
bool sRefreshTrackWhenDone = false;
} // namespace

bool IsMoviePlaying() { return sPlaying; }
void Shutdown() {
    sPlaying = false;
    ++sShutdowns;
}
void SetRefreshTrackWhenDone(bool refresh) { sRefreshTrackWhenDone = refresh; }
bool GetRefreshTrackWhenDone() { return sRefreshTrackWhenDone; }
void PlatformSetMoviePlaying(bool playing) { sPlaying = playing; }
int GetShutdowns() { return sShutdowns; }
} // namespace MoviePlayer
