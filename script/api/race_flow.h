// What the race flow asks of the layers not built yet: the results screen the
// front end shows, the current hub of the game-mode root and the career's
// score keeping. An empty entry is skipped (or answers "none"), so the flow
// runs headless; tests install recorders.
#pragma once

namespace ScriptApi {

// The least a hub answers the race flow: its "HubType" and "DifficultyLevel"
// attributes and whether it runs in practice mode.
struct FlowHub {
    int mHubType = 0;
    int mDifficultyLevel = 0;
    bool mPracticeMode = false;
};

struct RaceFlowCalls {
    // EShowResults with the results screen (3: race results, 5: D-Day results).
    void (*mShowResults)(int screen) = nullptr;
    // GKerblineGame::GetCurrentHub; null when no hub is current.
    const FlowHub* (*mCurrentHub)() = nullptr;
    // GCareer::CareerRaceFinished and GRaceDatabase::UpdateEventScore(true).
    void (*mCareerRaceFinished)() = nullptr;
    void (*mUpdateEventScore)() = nullptr;
};
inline constinit RaceFlowCalls gRaceFlowCalls;

inline constexpr int kResultsScreenRace = 3;
inline constexpr int kResultsScreenDDay = 5;
inline constexpr int kHubTypeCareer = 6;

} // namespace ScriptApi
