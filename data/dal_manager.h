// The data-access layer as start-up and the frame reach it. No data interface
// is registered yet: only the few options the renderer reads are answered (off
// until set); any other read by id is unanswered (false) and the caller keeps
// its own value.
#pragma once

class DALManager {
public:
    // Creates every data-access interface; then ready.
    void Init() { mReady = true; }
    bool IsReady() const { return mReady; }

    // False when no interface serves the id (value is left alone).
    bool GetInt(int id, int& value, int a = -1, int b = -1, int c = -1) const;
    bool SetInt(int id, int value, int a = -1, int b = -1, int c = -1);

private:
    bool mReady = false;
};

extern DALManager gTheDALManager;

// Pause requests made during a frame take effect at its end.
namespace DALPauseStates {
extern bool mPauseOnEndOfRender; // requests are waiting for the end of the frame
extern bool mPaused;
// Refused (false) when a pause is not possible, unless forced; nothing refuses it yet.
bool RequestPause(bool force);
void RequestUnPause();
// Applies the requests made during the frame; called after drawing when the flag is set.
void PauseOnEndOfRender();
int GetPauseRequests();
} // namespace DALPauseStates
