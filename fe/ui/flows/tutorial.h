// Driving tutorials: an introduction screen explains one technique of one
// race mode, a movie shows it, a try screen says what to do; a mode's summary
// pages through its lessons. Nothing in the front end offers tutorials yet: a
// flow that does creates FETutorialStateManager with the tutorial and pushes
// it as a child.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"

class FEngFont;
class FEString;

// The introduction and try screens fit their title and body into the small,
// medium or large layout, whichever is the first both fit on one measure.
class FETutorialTextScreen : public MenuScreen {
public:
    enum Layout : int { kNoLayout = -1, kSmall = 0, kMedium = 1, kLarge = 2 };
    struct Boxes {
        const char* title[3];
        const char* body[3];
    };

    Layout GetLayout() const { return mLayout; }
    float GetCapacity(Layout layout, bool body) const { return body ? mBodyCapacity[layout] : mTitleCapacity[layout]; }

protected:
    FETutorialTextScreen(ScreenConstructorData* data, int titleLines, int bodyLines, const char* titleFont,
                         const char* bodyFont, const Boxes& boxes);
    // Picks the layout for the two texts and puts them into its boxes.
    void FitText(u32 title, u32 body);

private:
    float Measure(FEngFont* font, u32 hash) const;
    const Boxes& mBoxes;
    FEngFont* mTitleFont = nullptr;
    FEngFont* mBodyFont = nullptr;
    float mTitleCapacity[2] = {};
    float mBodyCapacity[2] = {};
    Layout mLayout = kNoLayout;
};

class FETutorialIntro : public FETutorialTextScreen {
public:
    static constexpr u32 kWatchTutorialText = 0x9D957C89;
    explicit FETutorialIntro(ScreenConstructorData* data);
    ~FETutorialIntro() override;
    static FETutorialIntro* sInstance;
    void SetupText(unsigned header, unsigned pre, unsigned preBody);
};

class FETutorialTry : public FETutorialTextScreen {
public:
    static constexpr u32 kTryText = 0x8BC7E991;
    explicit FETutorialTry(ScreenConstructorData* data);
    ~FETutorialTry() override;
    static FETutorialTry* sInstance;
    void SetupText(unsigned title, unsigned body);
};

class FETutorialStateManager : public FEStateManager {
public:
    enum eTutorials : int {
        TUTORIAL_GRIP_THROTTLE = 0,
        TUTORIAL_GRIP_BRAKING = 1,
        TUTORIAL_GRIP_CORNERING = 2,
        TUTORIAL_GRIP_PUTTOGETHER = 3,
        TUTORIAL_DRAG_STAGING = 4,
        TUTORIAL_DRAG_LAUNCHING = 5,
        TUTORIAL_DRAG_SHIFTING = 6,
        TUTORIAL_DRAG_WHEELIES = 7,
        TUTORIAL_DRIFT_EBRAKE = 8,
        TUTORIAL_DRIFT_CLUTCHPOP = 9,
        TUTORIAL_DRIFT_POWEROVER = 10,
        TUTORIAL_DRIFT_LINKING = 11,
        TUTORIAL_RIRED_CONTROL = 12,
        TUTORIAL_GRIP_SUMMARY = 13,
        TUTORIAL_DRAG_SUMMARY = 14,
        TUTORIAL_DRIFT_SUMMARY = 15,
        TUTORIAL_RIRED_SUMMARY = 16,
    };
    enum : int { kStateIntro = 0, kStateTry = 1, kStateSummary = 2, kStateMovie = 3 };
    static constexpr const char* kIntroPackage = "Tutorial_Intro.fng";
    static constexpr const char* kTryPackage = "Tutorial_Try.fng";
    static constexpr const char* kSummaryPackage = "TutorialEndstate.fng";
    static constexpr const char* kMovie = "Attract";
    static constexpr int kNameSize = 32;

    FETutorialStateManager(FEStateManager* parent, int entry, eTutorials tutorial);
    ~FETutorialStateManager() override;
    static FETutorialStateManager* sInstance;
    // Told when a tutorial screen is up, so the garage scene behind it can end its camera move.
    static inline void (*sCameraMoveFinished)() = nullptr;

    const char* GetFlowName() const override { return "FETutorialStateManager"; }
    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadAccept() override;
    void HandlePadBack() override {} // a tutorial is left by accept only
    void HandlePadLeft(u32 port) override;
    void HandlePadRight(u32 port) override;
    void HandleMovieComplete() override;

    static bool IsSummary(eTutorials tutorial) { return tutorial >= TUTORIAL_GRIP_SUMMARY && tutorial <= TUTORIAL_RIRED_SUMMARY; }
    // The tutorial's text name; out is left empty for the summaries and values outside the table.
    static void GetStringName(eTutorials tutorial, char* out);
    static void GetIntroHashes(u32& header, u32& pre, u32& preBody, eTutorials tutorial);
    static void GetTryHashes(u32& post2, u32& post, eTutorials tutorial);
    eTutorials GetTutorial() const { return mTutorial; }

private:
    eTutorials mTutorial;
};

class FETutorialPost : public MenuScreen {
public:
    static constexpr int kMaxPages = 4;
    static constexpr int kPageCounts[4] = {4, 3, 2, 3}; // grip, drag, drift, speed
    static constexpr u32 kTitleString = 0x2BD9F6BD, kHeaderString = 0x7D7FFAD9, kBodyString = 0x94AF4029;

    explicit FETutorialPost(ScreenConstructorData* data);
    ~FETutorialPost() override;
    static FETutorialPost* sInstance;

    void SetupText(FETutorialStateManager::eTutorials tutorial);
    void SetupGripText();
    void SetupDragText();
    void SetupDriftText();
    void SetupRiredText();
    void SetupBodyText(const unsigned& header, const unsigned& body);
    void Highlight(int page);
    void ScrollLeft();
    void ScrollRight();

    int GetMode() const { return mMode; }
    int GetPage() const { return mPage; }
    int GetPageCount() const { return mMode < 0 ? 0 : kPageCounts[mMode]; }
    u32 GetHeader(int page) const { return mHeaders[page]; }
    u32 GetBody(int page) const { return mBodies[page]; }

private:
    void SetupModeText(int mode, const char* name);
    void ShowPage();
    int mMode = -1;
    int mPage = 0;
    u32 mHeaders[kMaxPages] = {};
    u32 mBodies[kMaxPages] = {};
};
