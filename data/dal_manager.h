// The data-access layer as start-up and the frame reach it. No data interface
// is registered yet, so every read by id is unanswered (false) and the caller
// keeps its own value.
#pragma once

class DALManager {
public:
    // Creates every data-access interface; then ready.
    void Init() { mReady = true; }
    bool IsReady() const { return mReady; }

    // False when no interface serves the id (value is left alone).
    bool GetInt(int id, int& value, int a = -1, int b = -1, int c = -1) const;
    bool SetInt(int id, int value, int a = -1, int b = -1, int c = -1);

    // Until the layers behind an id exist, the id can be served by a plain
    // value (at most 16 ids): reads give it, writes replace it.
    void ServeInt(int id, int value);
    void StopServing(int id);

private:
    bool mReady = false;
    struct Served {
        int mId = 0;
        int mValue = 0;
        bool mUsed = false;
    };
    Served mServed[16];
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
