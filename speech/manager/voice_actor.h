// Anything that speaks, the announcer included, as the speech manager asks it:
// who it is, how far it is, and whether it can be seen and sees.
#pragma once

namespace Speech {

class VoiceActor {
public:
    virtual ~VoiceActor() = default;
    // 0 and 1 are the voices heard always; the history records speakers 0-4.
    virtual int GetSpeakerID() const { return 0; }
    virtual float GetDistance() const { return 0.0f; } // m from the listener
    virtual bool HasLOS() const { return true; }
    // Whether the speaker's car is in view; true when its simulation object
    // offers no renderable (the rule then does not hold the line back).
    virtual bool IsInView() const { return true; }
};

} // namespace Speech
