// The colours of one vinyl or decal layer, on the paint package's colour
// chooser: the shoulder triggers step the vinyl's colour areas, and each
// move on the hue bar or swatch grid recolours the area on the garage car.
#pragma once
#include "fe/garage/colour_chooser.h"

class VinylSelectablePart;

class FeVinylColourChooser : public FeColourChooser {
public:
    static constexpr const char* kPackage = "FEPaint.fng";
    static constexpr u32 kVinylTitle = 0x05DD10D6u;
    // Queued when the vinyl has fewer than two areas: there is nothing to step through.
    static constexpr u32 kSingleAreaMessage = 0xF1685F42u;
    static constexpr u32 kCareerOnlyObject = 0xC35E41CFu, kApplyButton = 0x6DBAAF8Cu, kTintMessage = 0x1E7447B3u;

    explicit FeVinylColourChooser(ScreenConstructorData* data);
    ~FeVinylColourChooser() override;
    FeVinylColourChooser(const FeVinylColourChooser&) = delete;
    FeVinylColourChooser& operator=(const FeVinylColourChooser&) = delete;

    // The flow hands over the layer's part (not owned) once the screen is up.
    void SetupForLayer(VinylSelectablePart* part, bool decal);
    // The chosen colour goes into the current area, except on the first call
    // after the area changed, which only takes note of the new area.
    void UpdatePreviewColour() override;
    // The grid shows the area's stored colour, else the vinyl's own colour for it.
    void OnCategoryChanged() override;

    // The flow lets go of the part when it leaves the screen.
    void ReleasePart() { mPart = nullptr; }
    VinylSelectablePart* GetPart() const { return mPart; }
    int GetCurrentArea() const { return mCategoryToggle.GetIndex(); }
    int GetLastArea() const { return mLastArea; }

    static FeVinylColourChooser* sInstance;

private:
    int mLastArea = 0;
    VinylSelectablePart* mPart = nullptr; // the flow's top part
};
