// The "Game" rows about the players: which car is a local player's.
#include "script/api/script_api.h"

#include "sim/iface/player.h"

namespace GameHooks {
namespace Game {

ISimable* GetPlayerElement(int which) {
    IPlayer* player = which == 0 ? IPlayer::First(PLAYER_LOCAL) : IPlayer::Last(PLAYER_LOCAL);
    return player ? player->GetSimable() : nullptr;
}

bool PlayerIsLocal(ISimable* simable) {
    if (!simable) return false;
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
        if (p->GetSimable() == simable) return true;
    return false;
}

} // namespace Game
} // namespace GameHooks
