// Gameplay as start-up reaches it: the gameplay manager over its vault pack
// and the singletons of the race database, the game-mode root, infractions
// and the career. The gameplay vault is not read yet: the manager keeps the
// pack's name and the streaming flag.
#pragma once

class GManagerBase {
public:
    static GManagerBase* mObj;
    virtual ~GManagerBase() = default;

    // Buffers for streaming transient gameplay vaults.
    void InitializeVaultStreaming() { mVaultStreaming = true; }
    bool IsVaultStreamingInitialized() const { return mVaultStreaming; }

private:
    bool mVaultStreaming = false;
};

class GManager : public GManagerBase {
public:
    static GManager* mObj;
    // Creates the manager over the gameplay vault pack (a disc name). Once.
    static void Init(const char* vaultPack);
    const char* GetVaultPackName() const { return mVaultPack; }

    // A race start waiting for its time (the value), and a warp of the players waiting to happen.
    bool mPendingStart = false;
    float mPendingStartTime = 0.0f;
    bool mWarpPending = false;

private:
    const char* mVaultPack = nullptr; // the constant name given to Init
};

class GRaceDatabase {
public:
    static GRaceDatabase* mObj;
    static void Init();
};

class GKerblineGame {
public:
    static GKerblineGame* mObj; // the game-mode root
    static void Init();
};

class GInfractionManager {
public:
    static GInfractionManager* mObj;
    static void Init();
};

class GCareer {
public:
    static GCareer* mObj;
    static void Init();
};

// The message adapters' mode: 1 offline (a race started without the front end).
namespace GIMessageAdapter {
void Set(int mode);
int Get();
} // namespace GIMessageAdapter
