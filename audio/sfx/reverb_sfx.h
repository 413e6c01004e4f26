// The world's reverb: the twelve effect presets, one for each reverb module,
// and the one global effect processor every car's reverb object shares. The
// player car's object switches the processor's preset in the frame its tunnel
// controller has faded the old module out; every object scales its car's
// wet sends by the mix.
#pragma once
#include "audio/sfx/bank_hold.h"
#include "audio/system/sound_classes.h"
#include "audio/system/sound_parts.h"

namespace Snd {
class GlobalFxProcessor;
}
struct TunnelSoundReadings;

class SFXObj_Reverb : public CARSFX, public SFXObj_ReverbPresets {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    // The preset file of each module's slot: ReverbPresetKeys::kFiles.
    static constexpr int kFrontEndPreset = 3; // "Garage.fx"
    static constexpr int kInGamePreset = 8;   // "Hills.fx", the module the tunnel controller starts on
    // Only entry 0 is ever made; null when none. Released by Destroy.
    static Snd::GlobalFxProcessor* m_pFXEditModule[2];

    // Takes the registration table's place of its name, for states made
    // afterwards; done at start-up, so the game hears its reverb.
    static bool Provide();

    ~SFXObj_Reverb() override { Destroy(); }
    int GetController(int i) override { return i == 0 ? 4 : -1; }
    void AttachController(SFXCTL* c) override;
    void SetupSFX(CSTATE_Base* state) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Destroy() override;
    void Detach() override { mLoadHeld = false; }

    bool IsStarted() const { return mUserByte != 0; }
    // The presets' requests wait as CarBankHold says.
    bool IsLoadHeld() const { return mLoadHeld; }
    // The slot whose image the processor was last given; -1 before the first.
    static int GetInstalledPreset() { return sInstalled; }

private:
    bool InFrontEnd() const;
    void RequestPresets();
    static void Install(int slot);

    TunnelSoundReadings* mTunnel = nullptr; // the car state's tunnel controller; not owned
    bool mLoadHeld = false;
    CarBankHold mHold;
    static int sInstalled;
};
