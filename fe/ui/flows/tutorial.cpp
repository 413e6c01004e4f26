// The tutorial flow and its three screens.
#include "fe/ui/flows/tutorial.h"

#include "fe/engine/fe_font.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"

namespace {

// Runs one tutorial as a chain of screens: introduction, movie and try screen, or the summary
// alone. The flow pushes a package, and when a screen has been constructed it finds that screen
// through the class's static sInstance and hands it text hashes built from the tutorial's name.
// Introduction and try share one base class that fits their texts to a layout. The summary instead
// works out the hashes of its pages once and scrolls through them in a ring. This table is indexed
// by eTutorials, so its order must follow the enum's values 0 to 12.
constexpr const char* kTutorialNames[13] = {
    "TUTORIAL_GRIP_THROTTLE",  "TUTORIAL_GRIP_BRAKING",  "TUTORIAL_GRIP_CORNERING", "TUTORIAL_GRIP_PUTTOGETHER",
    "TUTORIAL_DRAG_STAGING",   "TUTORIAL_DRAG_LAUNCHING", "TUTORIAL_DRAG_SHIFTING", "TUTORIAL_DRAG_WHEELIES",
    "TUTORIAL_DRIFT_EBRAKE",   "TUTORIAL_DRIFT_CLUTCHPOP", "TUTORIAL_DRIFT_POWEROVER", "TUTORIAL_DRIFT_LINKING",
    "TUTORIAL_RIRED_CONTROL",
};

// The base class keeps a reference to this table, not a copy, so the table has to outlive the
// screen. The entries stand in Layout order, as the layout value is the index.
constexpr FETutorialTextScreen::Boxes kIntroBoxes = {{"SMALL_TITLE", "MEDIUM_TITLE", "LARGE_TITLE"},
                                                     {"SMALL_BODY", "MEDIUM_BODY", "LARGE_BODY"}};
constexpr FETutorialTextScreen::Boxes kTryBoxes = {{"SMALL_TEXT_TITLE", "MEDIUM_TEXT_TITLE", "LARGE_TEXT_TITLE"},
                                                   {"SMALL_TEXT_BODY", "MEDIUM_TEXT_BODY", "LARGE_TEXT_BODY"}};
constexpr const char* kLayoutScripts[3] = {"Small", "Medium", "Large"};

// A box's capacity: its lines times the width the package gives the box.
float BoxCapacity(const char* package, const char* box, int lines) {
    // A box that is not found gets capacity 0. FitText compares with a strict less-than, so even
    // an empty text does not fit it and that layout is passed over.
    const FEString* string = FE::String::FindString(package, FEHashUpper(box));
    return string ? float(lines) * float(string->mMaxWidth) : 0.0f;
}

} // namespace

// ---- Introduction and try screens ------------------------------------------------------------

FETutorialTextScreen::FETutorialTextScreen(ScreenConstructorData* data, int titleLines, int bodyLines,
                                           const char* titleFont, const char* bodyFont, const Boxes& boxes)
    : MenuScreen(data), mBoxes(boxes), mTitleFont(FindFont(FEHashUpper(titleFont))),
      mBodyFont(FindFont(FEHashUpper(bodyFont))) {
    // Only small and medium are measured: large is the fallback and is not tested, so the capacity
    // arrays have two entries.
    for (int layout = kSmall; layout <= kMedium; ++layout) {
        mTitleCapacity[layout] = BoxCapacity(mPackageName, boxes.title[layout], titleLines);
        mBodyCapacity[layout] = BoxCapacity(mPackageName, boxes.body[layout], bodyLines);
    }
}

// Without a font every text measures 0, which fits the first layout whose boxes have any capacity.
float FETutorialTextScreen::Measure(FEngFont* font, u32 hash) const {
    if (font == nullptr) return 0.0f;
    char16_t wide[1024];
    // The buffer starts uninitialised, so a failed lookup has to terminate it here; the text then
    // measures as empty.
    if (!Localize::GetLocalizedWideString(wide, int(sizeof wide / sizeof wide[0]), hash)) wide[0] = 0;
    return float(font->GetTextWidth(wide, 0)); // as one line
}

// Both texts must fit the same layout. With small capacities of 600 for the title and 1800 for the
// body, a body of 1500 fits, but a title of 600 does not, as the limit itself is excluded, and
// both move on to medium.
void FETutorialTextScreen::FitText(u32 title, u32 body) {
    const float titleWidth = Measure(mTitleFont, title);
    const float bodyWidth = Measure(mBodyFont, body);
    if (bodyWidth < mBodyCapacity[kSmall] && titleWidth < mTitleCapacity[kSmall])
        mLayout = kSmall;
    else if (bodyWidth < mBodyCapacity[kMedium] && titleWidth < mTitleCapacity[kMedium])
        mLayout = kMedium;
    else
        mLayout = kLarge; // however long the texts are
    // The script and both box names come from the same mLayout, so the text lands in the boxes of
    // the layout being played. The boxes of the other two are left as they were.
    FE::Object::SetScript(mPackageName, FEHashUpper("MAINGROUP"), FEHashUpper(kLayoutScripts[mLayout]), true);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper(mBoxes.title[mLayout]), title);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper(mBoxes.body[mLayout]), body);
}

FETutorialIntro* FETutorialIntro::sInstance = nullptr;

FETutorialIntro::FETutorialIntro(ScreenConstructorData* data)
    : FETutorialTextScreen(data, 3, 6, "font_zqf_title", "font_zqf_body", kIntroBoxes) {
    sInstance = this;
}

FETutorialIntro::~FETutorialIntro() {
    // A newer instance may already have registered itself when this one is destroyed; the test
    // keeps its pointer from being cleared.
    if (sInstance == this) sInstance = nullptr;
}

// Only header and preBody take part in choosing the layout; pre goes to its own string unmeasured.
void FETutorialIntro::SetupText(unsigned header, unsigned pre, unsigned preBody) {
    FitText(header, preBody);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("TITLE_DATA"), pre);
    FE::Object::SetScript(mPackageName, FEHashUpper("TITLE_MASTER"), FEHashUpper("APPEAR"), true);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("WATCH_TUTORIAL"), kWatchTutorialText);
}

FETutorialTry* FETutorialTry::sInstance = nullptr;

FETutorialTry::FETutorialTry(ScreenConstructorData* data)
    : FETutorialTextScreen(data, 4, 6, "FONT_ZQF_TITLE", "FONT_ZQF_BODY", kTryBoxes) {
    sInstance = this;
}

FETutorialTry::~FETutorialTry() {
    if (sInstance == this) sInstance = nullptr;
}

void FETutorialTry::SetupText(unsigned title, unsigned body) {
    FitText(title, body);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("TRY"), kTryText);
}

// ---- Summary ---------------------------------------------------------------------------------

FETutorialPost* FETutorialPost::sInstance = nullptr;

FETutorialPost::FETutorialPost(ScreenConstructorData* data) : MenuScreen(data) { sInstance = this; }

FETutorialPost::~FETutorialPost() {
    if (sInstance == this) sInstance = nullptr;
}

// The mode has to be set first, because the page count and the first page's hashes used below come
// from it. A tutorial that is not a summary returns early and leaves the screen untouched.
void FETutorialPost::SetupText(FETutorialStateManager::eTutorials tutorial) {
    switch (tutorial) {
    case FETutorialStateManager::TUTORIAL_GRIP_SUMMARY: SetupGripText(); break;
    case FETutorialStateManager::TUTORIAL_DRAG_SUMMARY: SetupDragText(); break;
    case FETutorialStateManager::TUTORIAL_DRIFT_SUMMARY: SetupDriftText(); break;
    case FETutorialStateManager::TUTORIAL_RIRED_SUMMARY: SetupRiredText(); break;
    default: return;
    }
    const int count = GetPageCount();
    // For the drag summary, with 3 pages, these scripts are SET_3 and 3_1, the latter being the
    // one Highlight plays on Group for page 0.
    FE::Object::SetScript(mPackageName, FEHashUpper("TABGROUP"), FE::String::HashString("SET_%d", count), true);
    FE::Object::SetScript(mPackageName, FEHashUpper("Group"), FE::String::HashString("%d_1", count), true);
    SetupBodyText(mHeaders[0], mBodies[0]);
}

void FETutorialPost::SetupGripText() { SetupModeText(0, "GRIP"); }
void FETutorialPost::SetupDragText() { SetupModeText(1, "DRAG"); }
void FETutorialPost::SetupDriftText() { SetupModeText(2, "DRIFT"); }
void FETutorialPost::SetupRiredText() { SetupModeText(3, "RIRED"); }

// mode indexes kPageCounts, so it must be 0 to 3, and name has to be the matching part of the text
// names.
void FETutorialPost::SetupModeText(int mode, const char* name) {
    mMode = mode;
    mPage = 0;
    FE::String::SetLanguageHash(mPackageName, kTitleString, FE::String::HashString("TUTORIAL_%s_FINAL", name));
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("FONT_ZQF_MENU"), FE::String::HashString("MODE_%s", name));
    // The loop covers all four slots, not just the used ones, so hashes from an earlier mode are
    // overwritten. For drift, with 2 pages, slots 0 and 1 get MODE_DRIFT_01 and MODE_DRIFT_02, and
    // slots 2 and 3 get 0.
    for (int page = 0; page < kMaxPages; ++page) {
        const bool used = page < kPageCounts[mode];
        mHeaders[page] = used ? FE::String::HashString("MODE_%s_0%d", name, page + 1) : 0;
        mBodies[page] = used ? FE::String::HashString("TUTORIAL_%s_FINAL_0%d", name, page + 1) : 0;
        // The tabs name the mode's pages; a mode with fewer pages leaves the rest empty.
        FE::String::SetLanguageHash(mPackageName, FE::String::HashString("FONT_ZQF_MENU_%d", page + 1), mHeaders[page]);
    }
}

void FETutorialPost::SetupBodyText(const unsigned& header, const unsigned& body) {
    FE::String::SetLanguageHash(mPackageName, kHeaderString, header);
    FE::String::SetLanguageHash(mPackageName, kBodyString, body);
}

// Clears every tab before lighting one, so the previous page need not be known. Pages count from
// 0, tabs from 1 and base polygons from 2: page 1 of 3 lights FONT_ZQF_MENU_2 and BASEPOLY_3 and
// plays 3_2 on Group.
void FETutorialPost::Highlight(int page) {
    for (int n = 1; n <= kMaxPages; ++n) {
        FE::Object::SetScript(mPackageName, FE::String::HashString("FONT_ZQF_MENU_%d", n), FEHashUpper("UNHIGHLIGHT"), true);
        FE::Object::SetScript(mPackageName, FE::String::HashString("BASEPOLY_%d", n + 1), FEHashUpper("UNHIGHLIGHT"), true);
    }
    FE::Object::SetScript(mPackageName, FE::String::HashString("FONT_ZQF_MENU_%d", page + 1), FEHashUpper("HIGHLIGHT"), true);
    FE::Object::SetScript(mPackageName, FE::String::HashString("BASEPOLY_%d", page + 2), FEHashUpper("HIGHLIGHT"), true);
    FE::Object::SetScript(mPackageName, FEHashUpper("Group"), FE::String::HashString("%d_%d", GetPageCount(), page + 1),
                          true);
}

void FETutorialPost::ShowPage() {
    SetupBodyText(mHeaders[mPage], mBodies[mPage]);
    Highlight(mPage);
}

void FETutorialPost::ScrollRight() {
    const int count = GetPageCount();
    // The count is 0 until SetupText has chosen a mode; there is no page to show then.
    if (count == 0) return;
    // Wraps past the end: with 3 pages the order is 0, 1, 2, 0.
    mPage = mPage + 1 >= count ? 0 : mPage + 1;
    ShowPage();
}

void FETutorialPost::ScrollLeft() {
    const int count = GetPageCount();
    if (count == 0) return;
    // Wraps the other way: from page 0 of 3 it goes to page 2.
    mPage = mPage <= 0 ? count - 1 : mPage - 1;
    ShowPage();
}

// ---- The flow --------------------------------------------------------------------------------

FETutorialStateManager* FETutorialStateManager::sInstance = nullptr;

FETutorialStateManager::FETutorialStateManager(FEStateManager* parent, int entry, eTutorials tutorial)
    : FEStateManager(parent, entry), mTutorial(tutorial) {
    sInstance = this;
}

FETutorialStateManager::~FETutorialStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

// out must hold at least kNameSize characters. It is terminated before the range check, so a
// rejected value still leaves a valid empty string. The longest name in the table has 25
// characters and fits whole.
void FETutorialStateManager::GetStringName(eTutorials tutorial, char* out) {
    out[0] = 0;
    if (tutorial < TUTORIAL_GRIP_THROTTLE || tutorial > TUTORIAL_RIRED_CONTROL) return;
    FE::String::SNPrintf(out, kNameSize, "%s", kTutorialNames[tutorial]);
}

// Appends suffixes to the name, giving for example TUTORIAL_GRIP_BRAKING_PRE_BODY. A summary has
// an empty name, so its hashes would be of the bare suffixes; Start sends summaries to their own
// screen instead.
void FETutorialStateManager::GetIntroHashes(u32& header, u32& pre, u32& preBody, eTutorials tutorial) {
    char name[kNameSize];
    GetStringName(tutorial, name);
    header = FE::String::HashString("%s_HEADER", name);
    pre = FE::String::HashString("%s_PRE", name);
    preBody = FE::String::HashString("%s_PRE_BODY", name);
}

// post2 comes first because it is the try screen's title; post is its body.
void FETutorialStateManager::GetTryHashes(u32& post2, u32& post, eTutorials tutorial) {
    char name[kNameSize];
    GetStringName(tutorial, name);
    post2 = FE::String::HashString("%s_POST2", name);
    post = FE::String::HashString("%s_POST", name);
}

void FETutorialStateManager::Start() {
    if (IsSummary(mTutorial))
        Push(kSummaryPackage, kStateSummary);
    else
        Push(kIntroPackage, kStateIntro);
}

// The state says which screen is expected, and the instance test guards against that screen not
// being registered. In the movie state no branch applies and no text is set.
void FETutorialStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState == kStateIntro && FETutorialIntro::sInstance) {
        u32 header, pre, preBody;
        GetIntroHashes(header, pre, preBody, mTutorial);
        FETutorialIntro::sInstance->SetupText(header, pre, preBody);
    } else if (mCurrentState == kStateTry && FETutorialTry::sInstance) {
        u32 post2, post;
        GetTryHashes(post2, post, mTutorial);
        FETutorialTry::sInstance->SetupText(post2, post);
    } else if (mCurrentState == kStateSummary && FETutorialPost::sInstance) {
        FETutorialPost::sInstance->SetupText(mTutorial);
    }
    // Called whichever branch ran, even none; the hook is optional and starts out null.
    if (sCameraMoveFinished) sCameraMoveFinished();
}

void FETutorialStateManager::HandlePadAccept() {
    switch (mCurrentState) {
    case kStateIntro: SwitchMovie(kMovie, kStateMovie); break;
    // Accept during the movie goes on to the try screen without waiting for the movie's end.
    case kStateMovie: SwitchForward(kTryPackage, kStateTry, 1); break;
    case kStateTry:
    case kStateSummary: Exit(true); break;
    default: break;
    }
}

// Left and right act only in a summary; the other screens have no pages.
void FETutorialStateManager::HandlePadLeft(u32) {
    if (IsSummary(mTutorial) && FETutorialPost::sInstance) FETutorialPost::sInstance->ScrollLeft();
}

void FETutorialStateManager::HandlePadRight(u32) {
    if (IsSummary(mTutorial) && FETutorialPost::sInstance) FETutorialPost::sInstance->ScrollRight();
}

// The movie screen reports its end more than once (as it ends and as it goes):
// only the first, while the movie is on, brings the try screen.
void FETutorialStateManager::HandleMovieComplete() {
    if (mCurrentState == kStateMovie) Push(kTryPackage, kStateTry);
}
