// The events that open front-end screens for gameplay, the cinematics and
// the race's data: the hub's selection and screen, the results, the
// marketing screen, and the screen events nothing in the front end acts on.
// Each is on the general queue; the matchup's (main/flow/matchup_links.cpp),
// the staging waits' (main/flow/staging_links.cpp) and the crash and
// spectator views' (fe/ingame/race_request_flows.h) live with what they
// reach.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

namespace ScriptApi {

// Run: the current hub, when there is one, hears that its selection was
// entered. Fired from data.
class EEnterHubSelect : public EventSys::Event {
public:
    EEnterHubSelect() : Event(sizeof(EEnterHubSelect)) {}
    ~EEnterHubSelect() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the front end is asked for the hub screen. Fired from data.
class EShowHubScreen : public EventSys::Event {
public:
    EShowHubScreen() : Event(sizeof(EShowHubScreen)) {}
    ~EShowHubScreen() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the race's results screen of the kind (the pause kind of the result
// screen: 3 the race's, 5 the race day's), as the race scripts ask for it
// (gRaceFlowCalls.mShowResults), every player in control of a split-screen
// event's. Fired from data.
class EShowResults : public EventSys::Event {
public:
    explicit EShowResults(int kind) : Event(sizeof(EShowResults)), mKind(kind) {}
    ~EShowResults() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    int mKind;
};

// Fired: a boot loading screen in control goes, and the marketing screen's
// push is queued with the argument unless it is already in control. Fired
// from data.
class EShowMarketingScreen : public EventSys::Event {
public:
    static constexpr const char* kPackage = "Marketing1.fng";
    explicit EShowMarketingScreen(int argument);
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    int mArgument;
};

// Carries a message key and does nothing. Fired from data.
class EShowMessageScreen : public EventSys::Event {
public:
    explicit EShowMessageScreen(u32 message) : Event(sizeof(EShowMessageScreen)), mMessage(message) {}
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    u32 mMessage;
};

// Screen events nothing in the front end acts on; code only.
template <int Which>
class EInertScreen : public EventSys::Event {
public:
    EInertScreen() : Event(sizeof(EInertScreen)) {}
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
};
using EHideResults = EInertScreen<0>;
using ERaceSheetOn = EInertScreen<1>;
using ERaceSheetOff = EInertScreen<2>;
using EShowMilestones = EInertScreen<3>;
using ETips = EInertScreen<4>;
// Each one's definition is its own (screen_events.cpp).
template <> const EventSys::EventDefinition EHideResults::EventDefinition;
template <> const EventSys::EventDefinition ERaceSheetOn::EventDefinition;
template <> const EventSys::EventDefinition ERaceSheetOff::EventDefinition;
template <> const EventSys::EventDefinition EShowMilestones::EventDefinition;
template <> const EventSys::EventDefinition ETips::EventDefinition;

} // namespace ScriptApi
