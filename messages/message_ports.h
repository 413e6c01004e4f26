// Port keys of the catalogue besides "Gameplay" and "Frontend" (message.h):
// the damage, camera and adapter ports, and the ports that serve one kind as
// sub-channels, where a handler object registers one operation per port and
// the sender picks the operation by the port it sends on.
#pragma once
#include "sim/events/event_keys.h"

namespace Verude {

// Car damage records (MNotifyCarDamage).
inline constexpr EventSys::Hash32 kPortOverallDamage{"OverallDamage"};
// Camera requests: freezing, jump cuts, the ICE camera.
inline constexpr EventSys::Hash32 kPortCameraMessagePort{"CameraMessagePort"};
// Gameplay reporting to the message adapters. A fixed value that senders and
// handlers use as it stands: it is stringhash32("Adapter"), a text that no
// port name of the system uses, though a script can still reach the port by it.
inline constexpr EventSys::Hash32 kPortAdapter{0x353D9A44u};
// The dynamometer's results for the garage screen (MDynoResults).
inline constexpr EventSys::Hash32 kPortYo{"yo"};
// AI control (MSetTrafficRired, MJackKnife) and the cop manager (MSetCopsEnabled).
inline constexpr EventSys::Hash32 kPortAIAction{"AIAction"};
inline constexpr EventSys::Hash32 kPortAICopManager{"AICopManager"};

// MControlWayscore: interactive and licensed music control.
inline constexpr EventSys::Hash32 kPortWayscore5{"Wayscore5"};
inline constexpr EventSys::Hash32 kPortFrontendScreen{"FrontendScreen"};
inline constexpr EventSys::Hash32 kPortJuke{"Juke"};
inline constexpr EventSys::Hash32 kPortPlayerTotalled{"PlayerTotalled"};
inline constexpr EventSys::Hash32 kPortEvent{"Event"};
inline constexpr EventSys::Hash32 kPortLoadEvent{"LoadEvent"};
inline constexpr EventSys::Hash32 kPortMatchupScreen{"MatchupScreen"};
inline constexpr EventSys::Hash32 kPortSongAboutToStop{"SongAboutToStop"};
inline constexpr EventSys::Hash32 kPortPlayerLastLap{"PlayerLastLap"};
inline constexpr EventSys::Hash32 kPortNisStart{"NisStart"};
inline constexpr EventSys::Hash32 kPortForce{"Force"};
inline constexpr EventSys::Hash32 kPortControl{"Control"};
inline constexpr EventSys::Hash32 kPortDemoSplash{"DemoSplash"};
inline constexpr EventSys::Hash32 kPortWait{"Wait"};
// Both MControlWayscore and MNotifyMusicFlow travel on it.
inline constexpr EventSys::Hash32 kPortTransition{"Transition"};

// MNotifyMusicFlow: the music flow.
inline constexpr EventSys::Hash32 kPortPostRaceFlow{"PostRaceFlow"};
inline constexpr EventSys::Hash32 kPortInit{"Init"};
inline constexpr EventSys::Hash32 kPortPartUpdate{"PartUpdate"};
inline constexpr EventSys::Hash32 kPortInteractiveDone{"InteractiveDone"};
inline constexpr EventSys::Hash32 kPortTerminate{"Terminate"};
// The player's own soundtrack switched on (Part at least 1) or off.
inline constexpr EventSys::Hash32 kPortUserSoundtrack{"UserSoundtrack"};

// MMiscSound: miscellaneous sounds, tunnels, drift feedback.
inline constexpr EventSys::Hash32 kPortSnd{"Snd"};
inline constexpr EventSys::Hash32 kPortTunnelUpdate{"TunnelUpdate"};
inline constexpr EventSys::Hash32 kPortPlayerDriftProgress{"PlayerDriftProgress"};

// MAudioReflection: barrier reflections.
inline constexpr EventSys::Hash32 kPortFrontBarrierHit{"FRONT_BARRIER_HIT"};
inline constexpr EventSys::Hash32 kPortFrontBarrier{"FRONT_BARRIER"};

// MAIEngineRev: engine revving at the start line.
inline constexpr EventSys::Hash32 kPortAIRev{"AIRev"};
inline constexpr EventSys::Hash32 kPortQRev{"QRev"};
inline constexpr EventSys::Hash32 kPortRevOff{"RevOFF"};

// MNotifySpeechStatus: announcer lines starting and failing.
inline constexpr EventSys::Hash32 kPortPlayStart{"PlayStart"};
inline constexpr EventSys::Hash32 kPortNoSentence{"NoSentence"};

// MGamePlayMoment: streamed moments and blown tyres.
inline constexpr EventSys::Hash32 kPortMomentStrm{"MomentStrm"};
inline constexpr EventSys::Hash32 kPortTireBlo{"TireBlo"};

} // namespace Verude
