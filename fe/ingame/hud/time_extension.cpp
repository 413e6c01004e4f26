// The hurry message of the last seconds and the time-bonus flashers.
#include "fe/ingame/hud/time_extension.h"

#include "data/dal_hud_source.h"
#include "fe/ingame/hud/generic_message.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/hud/race_elements.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"

#include <cstdio>

namespace {

constexpr int kTimeExDalRaceTime = 1007; // the time left, or the race time without a limit
constexpr int kTimeExFormat = 4;

// The race time of the player's racer; 0 when it cannot be read.
float TimeExRaceTime(const IPlayer* player) {
    return DALHud::ReadFloat(kTimeExDalRaceTime, 0.0f, DALHud::SettingsIndex(player));
}

} // namespace

void TimeExtension::RequestTimeExtensionMessage(IPlayer* player, float bonus) {
    // The bonus is the first local player's to see, whoever's checkpoint gave it.
    const IPlayer* first = IPlayer::First(PLAYER_LOCAL);
    if (!first) return;
    const int index = first->GetSettingsIndex();
    char time[kHudTimeTextBytes] = "", text[kTextBytes];
    HudPrintSeconds(time, bonus, kTimeExFormat);
    std::snprintf(text, sizeof text, "%s\n+%s", HudLocalisedLabel("HUD_TIME_BONUS"), time);
    Sim::Call(gHudCalls.mFlasherGeneric, index, static_cast<const char*>(text), bStringHash("FLASHER_BONUS_TIME_ICON"),
              bStringHash("ZOOMIN"), int(MESSAGE_MODE_ONESHOT), int(MESSAGE_PLACEMENT_PRIMARY), kBonusPriority);
    HudPrintSeconds(time, TimeExRaceTime(player), kTimeExFormat);
    std::snprintf(text, sizeof text, "%s\n%s", HudLocalisedLabel("HUD_NEXT_CHECKPOINT"), time);
    Sim::Call(gHudCalls.mFlasherGeneric, index, static_cast<const char*>(text), bStringHash("FLASHER_CHECKPOINT_ICON"),
              bStringHash("ZOOMIN"), int(MESSAGE_MODE_ONESHOT), int(MESSAGE_PLACEMENT_PRIMARY), kTimeLeftPriority);
}

void TimeExtension::Update(IPlayer* player) {
    const float t = TimeExRaceTime(player);
    const int index = DALHud::SettingsIndex(player);
    const bool hurry = t > 0.0f && t <= kHurrySeconds;
    if (hurry) {
        char time[kHudTimeTextBytes] = "", text[kTextBytes];
        HudPrintSeconds(time, t, kTimeExFormat);
        std::snprintf(text, sizeof text, "%s\n%s", HudLocalisedLabel("HUD_HURRY"), time);
        // Sent every update: the message element keeps the looping message of
        // equal priority in its record and lets its script run on.
        Sim::Call(gHudCalls.mFlasherGeneric, index, static_cast<const char*>(text), 0u,
                  bStringHash(t <= kHurryFastSeconds ? "PULSERED" : "PULSEBLUE"), int(MESSAGE_MODE_LOOPING),
                  int(MESSAGE_PLACEMENT_PRIMARY), kHurryPriority);
    }
    if (mHurrying && !hurry) {
        mHurrying = false;
        Sim::Call(gHudCalls.mHideLoopingFlasher, index, int(MESSAGE_PLACEMENT_PRIMARY), kHurryPriority);
    } else if (!mHurrying) {
        mHurrying = hurry;
    }
}
