// The sculpt screen on "FE_Autosculpt.fng": one slider per sculpt zone of
// the chosen region of a sculptable part, a region switcher on the triggers,
// and the wind-tunnel panel with the garage car's aerodynamic figures. Each
// slider step writes its zone into the part and re-poses the garage car.
#pragma once
#include "fe/garage/sculpt_part.h"
#include "fe/garage/stat_widget.h"
#include "fe/ui/widgets/widget_menu.h"

#include <memory>

class FeGarageMain;

class AS_Slider : public FESliderWidget {
public:
    // Two steps within this many seconds of each other take the held step.
    static constexpr float sRepeatTime = 0.12f;
    // The "customization" frontend record's step attributes (hundredths).
    static constexpr u32 kHeldStepAttrib = 0x2120C056u, kTapStepAttrib = 0x863A8D57u;
    static constexpr u32 kHighlightMessage = 0x5B481ED5u;

    AS_Slider(const unsigned& title, FeCust::SELECTABLE_REGION region, int zone, float value, bool enabled);
    void Show() override;
    void Act(const char* package, u32 message) override;
    // Steps 0 when the record or the attribute is missing.
    void LoadIncrementValues();
    void OnAttributeChange(u32 key);
    // The bar texture slides with the value.
    void SetSlider(float v);

    float GetValue() const { return mValue; }
    float GetHeldStep() const { return mHeldStep; }
    float GetTapStep() const { return mTapStep; }
    int GetZone() const { return mZone; }

private:
    float mValue;
    int mZone;
    FeCust::SELECTABLE_REGION mRegion;
    float mHeldStep = 0.0f;
    float mTapStep = 0.0f;
    int mLastStepTime = 0; // wall clock, 1/4000 s
};

class FE_Autosculpt : public ArrayWidgetMenu {
public:
    static constexpr const char* kPackage = "FE_Autosculpt.fng";
    static constexpr int kRows = 3;
    // Objects and strings of the package.
    static constexpr u32 kWindTunnelPanel = 0xC4F177A1u, kTitleBar = 0x26D5CA82u, kRegionSwitcher = 0xC1DE8600u,
                         kRegionTitle = 0x9A9A801Eu, kRegionTitleText = 0x21754A54u, kSliderPanel = 0x13D7DA50u,
                         kEmptyNote = 0x72BFBBC5u, kZoneLayout = 0x34102662u;
    static constexpr u32 kZoneIndicators[3] = {0xF85A401Du, 0xF85A401Eu, 0xF85A401Fu};
    // The layout scripts for one, two and three zones.
    static constexpr u32 kLayoutScripts[3] = {0x03B0111Bu, 0x03B0111Cu, 0x03B0111Du};
    static constexpr u32 kSwitcherScript = 0x001B20C3u;
    static constexpr u32 kDragText = 0x5F1268DBu, kSpeedText = 0x5F1268DCu;
    static constexpr float kMilesToKilometres = 1.60931f;

    explicit FE_Autosculpt(ScreenConstructorData* data);
    ~FE_Autosculpt() override;

    // The part is not owned; zoneText is the wind-tunnel view's title (0 from a list).
    void Setup(AutosculptSelectablePart* part, unsigned zoneText);
    void PopulateSliders();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    // The nine wind-tunnel results; the bars show the first two, the texts the fifth and seventh.
    void UpdateWindTunnelStats(float s1, float s2, float s3, float s4, float s5, float s6, float s7, float s8, float s9);
    void HideBumperButtons();
    // Switching false hides the zone-switching controls.
    void SetWindTunnelMode(bool switching);
    // The top speed as shown: kilometres per hour with the metric speedometer.
    static float ShownTopSpeed(float s7);

    AutosculptSelectablePart* GetPart() const { return mPart; }
    bool AreSlidersBuilt() const { return mSlidersBuilt; }
    int GetRegionCount() const { return mRegionCount; }
    int GetCurrentRegion() const { return mCurrentRegion; }
    FeCust::SELECTABLE_REGION GetRegion() const;
    u32 GetCameraKey() const { return mCameraKey; }
    void SetCameraKey(u32 key) { mCameraKey = key; }

    static FE_Autosculpt* sInstance;

private:
    void Script(u32 object, const char* script) const;
    void Script(u32 object, u32 script) const;

    FeGarageMain* mGarage; // not owned
    AutosculptSelectablePart* mPart = nullptr; // not owned
    std::unique_ptr<FECustomizeStatsWidget> mStats;
    bool mSlidersBuilt = false;
    int mRegionCount = 0;
    FeCust::SELECTABLE_REGION mRegions[3] = {};
    u32 mRegionTexts[3] = {};
    int mCurrentRegion = 0;
    unsigned mZoneText = 0;
    u32 mCameraKey = 0;
    bool mBuiltOnce = false;
};
