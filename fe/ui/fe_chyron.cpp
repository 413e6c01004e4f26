// The chyrons' shared tick logic and the general chyron.
#include "fe/ui/fe_chyron.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Shows queued messages one at a time and cycles status icons while none is showing. QueueMessage
// fills the queue; on each screen tick NotificationMessage decides whether to call Show, which
// takes the head and sends its text, icon, size and position to the package, or to slide the
// chyron out. The show time, summon time and showing flag carry the state from tick to tick. The
// general chyron lives in one static buffer, so Initialize must come before Create and a second
// Create fails while the first screen lives.
struct ChyronObjectNames {
    u32 mHide = FEHashUpper("HIDE"), mActive = FEHashUpper("ACTIVE");
    u32 mGroup = FEHashUpper("Group");
    u32 mShowHelp = FEHashUpper("SHOW_HELP_BUTTON"), mHideHelp = FEHashUpper("HIDE_HELP_BUTTON");
    u32 mPos1 = FEHashUpper("VIBELIST_POS_1"), mPos2 = FEHashUpper("VIBELIST_POS_2");
    u32 mWide = FEHashUpper("WIDESCREEN_MODE"), mNormal = FEHashUpper("NORMAL_MODE");
    u32 mWideHud = FEHashUpper("WIDESCREEN_MODEHUD"), mNormalHud = FEHashUpper("NORMAL_MODEHUD");
    // By icon bit 1, 2, 4 ... 64.
    u32 mIcons[7] = {FEHashUpper("Chyron_Connection_Icon"), FEHashUpper("Chyron_noConnection_Icon"),
                     FEHashUpper("Chyron_Message_Icon"),    FEHashUpper("Chyron_Game_Icon"),
                     FEHashUpper("Chyron_Chat_Icon"),       FEHashUpper("Chyron_NoChat_Icon"),
                     FEHashUpper("Chyron_Reward_Icon")};
};
const ChyronObjectNames& ChyronNameTable() {
    static const ChyronObjectNames sNames;
    return sNames;
}

// Only a single icon bit has an index: 8 gives 3, while 0 or a combination such as 5 gives -1.
int ChyronIconIndex(int bit) {
    for (int i = 0; i < 7; ++i)
        if (bit == 1 << i) return i;
    return -1;
}

// Raw memory with the class's size and alignment; Create builds the screen in it with placement
// new, so nothing is taken from the heap.
alignas(FeChyron) unsigned char sChyronStorage[sizeof(FeChyron)];

} // namespace

// ---- FeChyronBase ----------------------------------------------------------------

int FeChyronBase::Now() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

bool FeChyronBase::InFrontEnd() {
    return gFEManagerCalls.mGameFlowState && gFEManagerCalls.mGameFlowState() == FEManager::kGameFlowInFrontEnd;
}

FeChyronBase::FeChyronBase(ScreenConstructorData* data, float firstMessageDelay)
    : MenuScreen(data), mFirstMessageDelay(firstMessageDelay) {
    const int now = Now();
    mSummonTime = now;
    // Twenty seconds ago: the first message never waits for an earlier one.
    mShowTime = now - int(20.0f / kSecondsPerTick);
    // Holding an icon from the start gives the first SetIcon something to hide.
    mIcon = Find(ChyronNameTable().mIcons[0]);
}

FeChyronBase::~FeChyronBase() = default;

FEObject* FeChyronBase::Find(u32 hash) const { return FE::Object::FindObject(mPackageName, hash); }

void FeChyronBase::QueueToPackage(u32 message, FEObject* target) const {
    cFEng::Get().QueuePackageMessage(message, mPackageName, target);
}

void FeChyronBase::QueueHelpButton() const {
    const ChyronObjectNames& n = ChyronNameTable();
    // The hint needs both the message's own flag and a screen that leaves room for it; otherwise
    // the hide message is sent.
    QueueToPackage(mButtonHint && CanShowButtonHint() ? n.mShowHelp : n.mHideHelp, nullptr);
}

void FeChyronBase::QueueMessage(const char* text, eChyronType type, int timeScale, bool showButtonHint) {
    // A full queue drops its oldest waiting message to make room for the new one.
    if (mQueue.CountElements() >= kMaxMessages) delete mQueue.RemoveHead();
    auto* m = new FeChyronMessage;
    // strncpy leaves the last byte untouched, so the terminator of a long text, and the empty text
    // when null is passed, depend on a new message starting zeroed.
    if (text) std::strncpy(m->mText, text, FeChyronMessage::kTextSize - 1);
    // The time grows with the length after any cut: 20 characters at scale 2 give 40 times
    // kSecondsPerCharacter, and an empty text gives 0.
    m->mDisplayTime = kSecondsPerCharacter * float(timeScale) * float(std::strlen(m->mText));
    m->mType = type;
    m->mShowButtonHint = showButtonHint;
    mQueue.AddTail(m);
    mSummonTime = Now();
}

void FeChyronBase::NotificationMessage(u32 message, FEObject*, u32, u32) {
    if (message != FEPackageManager::kScreenTick) return;
    const ChyronObjectNames& n = ChyronNameTable();
    if (!mQueue.IsEmpty()) {
        const FeChyronMessage* head = mQueue.GetHead();
        bool may = !mShowing || Since(mShowTime) >= head->mDisplayTime;
        // In a race a message waits its delay after it was queued.
        if (may && !InFrontEnd()) may = mSummonTime != 0 && Since(mSummonTime) >= mFirstMessageDelay;
        if (may) Show();
    } else if (mShowing && Since(mShowTime) >= GetDisplayLength()) {
        // Reached only with an empty queue, so a waiting message replaces the shown one in place
        // and the slide-out follows the last.
        QueueToPackage(kMsgSlideOut, Find(kSlideOutTarget));
        mShowing = false;
        // Cleared so that the idle step below can hide the group on this same tick when no icons
        // cycle.
        mIdleHidden = false;
        SignalChyronTransitionOut();
    }
    if (!mShowing) {
        if (mCyclingIcons == 0) {
            // The flag makes this slide-out go once per idle spell rather than on every tick.
            if (!mIdleHidden) {
                QueueToPackage(kMsgSlideOut, Find(n.mGroup));
                mIdleHidden = true;
            }
        } else if (mIconCycleTime == 0 || Since(mIconCycleTime) >= kIconCycleSeconds) {
            CycleIcon();
            mIconCycleTime = Now();
            // With an icon up again, the group must be slid out anew once the last cycling icon is
            // removed.
            mIdleHidden = false;
        }
    }
    // Sent on every tick because the answer can change under a message: the button goes when a
    // dialog opens and comes back when it closes.
    QueueHelpButton();
}

void FeChyronBase::Show() {
    const ChyronObjectNames& n = ChyronNameTable();
    mShowing = true;
    if (mSummonTime) mSummonTime = 0;
    FeChyronMessage* m = mQueue.RemoveHead();
    mShowTime = Now();
    // With nothing queued the old text, icon and length stay, though the chyron is already marked
    // as showing and its time restarted.
    if (m == nullptr) return;
    SetIcon(m->mType);
    FEObject* title = Find(kTitleString);
    // The cast is made only for a string object; for anything else the title's width counts as 0.
    FEString* titleString = title && title->mType == FE_String ? static_cast<FEString*>(title) : nullptr;
    int i = 0;
    // Going through u8 keeps bytes above 127 from being sign-extended: 0xE9 becomes 0x00E9, not
    // 0xFFE9.
    for (; m->mText[i] && i < FeChyronMessage::kTextSize - 1; ++i) mTitleText[i] = char16_t(u8(m->mText[i]));
    mTitleText[i] = 0;
    // The widest line decides the size, so a long secondary message widens the chyron even under a
    // short title.
    const float width = std::max(GetLongestSecondaryMessageLength(), GetStringLength(titleString, mTitleText));
    if (title) FE::String::SetString(title, mTitleText);
    // Both limits are inclusive: 188 is still small, 200 is medium and anything over 238 is large.
    QueueToPackage(width <= 188.0f ? kSizeSmall : width <= 238.0f ? kSizeMedium : kSizeLarge, nullptr);
    const bool frontEnd = InFrontEnd();
    QueueToPackage(frontEnd ? n.mPos2 : n.mPos1, nullptr);
    int wide = 0;
    gTheDALManager.GetInt(kWidescreenOption, wide);
    const u32 framing = frontEnd ? (wide ? n.mWide : n.mNormal) : (wide ? n.mWideHud : n.mNormalHud);
    cFEng::Get().QueuePackageMessage(framing, nullptr, nullptr);
    mDisplayLength = m->mDisplayTime;
    mButtonHint = m->mShowButtonHint;
    // Queued after the help message SetIcon sent, and after mButtonHint is set, so the message's
    // own flag is what the package hears last.
    QueueHelpButton();
    delete m;
}

// The old icon is hidden before the new one is activated. If the type has no index or the package
// lacks its object, mIcon is unchanged and the same icon is started again.
void FeChyronBase::SetIcon(eChyronType type) {
    const ChyronObjectNames& n = ChyronNameTable();
    if (mIcon) FE::Object::SetScript(mIcon, n.mHide, true);
    const int index = ChyronIconIndex(type);
    if (index >= 0) {
        if (FEObject* icon = Find(n.mIcons[index])) mIcon = icon;
        QueueToPackage(type == kChyronReward ? n.mHideHelp : n.mShowHelp, nullptr);
    }
    if (mIcon) FE::Object::SetScript(mIcon, n.mActive, true);
}

void FeChyronBase::CycleIcon() {
    // Only the seven icon bits cycle: a set of other bits would never stop.
    if ((mCyclingIcons & 0x7F) == 0) return;
    while (true) {
        // With 1 and 4 in the set and 1 current, 2 is skipped and 4 is shown; the next call climbs
        // past kBitLimit and wraps to 1. The current bit must not be 0, since shifting would leave
        // it there and the loop would not end.
        mCurrentIconBit <<= 1;
        if (mCurrentIconBit > kBitLimit) mCurrentIconBit = 1;
        if (mCyclingIcons & mCurrentIconBit) {
            SetIcon(eChyronType(mCurrentIconBit));
            return;
        }
    }
}

void FeChyronBase::RemoveCyclingIcon(eChyronType type) {
    // Type 0 clears the whole set, any other only its own bits. Once the set is empty, the next
    // idle tick slides the group out.
    if (type == 0) mCyclingIcons = 0;
    else mCyclingIcons &= ~int(type);
}

bool FeChyronBase::CanShowButtonHint() const {
    FEPackageManager* m = FEPackageManager::mInstance;
    // Without a package manager there is no dialog to find, so the hint is allowed.
    return !m || (!m->FindScreen("FeDialog.fng") && !m->FindScreen("FeBlueprint_Summary.fng"));
}

float FeChyronBase::GetStringLength(FEString* string, const char16_t* text) {
    if (string == nullptr || text == nullptr) return 0.0f;
    const FEngFont* font = FindFont(string->mHandle);
    // A missing font measures as 0, which leads Show to the small size unless a secondary message
    // is wider.
    return font ? float(font->GetTextWidth(text, string->mJustification)) : 0.0f;
}

float FeChyronBase::GetStringLength(FEString* string, const char* text) {
    if (text == nullptr) return 0.0f;
    char16_t wide[FeChyronMessage::kTextSize];
    int i = 0;
    // Text beyond the buffer is cut off, so the width covers at most kTextSize - 1 characters.
    for (; text[i] && i < FeChyronMessage::kTextSize - 1; ++i) wide[i] = char16_t(u8(text[i]));
    wide[i] = 0;
    return GetStringLength(string, wide);
}

// ---- FeChyron --------------------------------------------------------------------

void* FeChyron::ChyronScreenPtr = nullptr;
FeChyron* FeChyron::sInstance = nullptr;
int FeChyron::sDismissCount = 0;

void FeChyron::Initialize() {
    if (!ChyronScreenPtr) ChyronScreenPtr = sChyronStorage;
}

MenuScreen* FeChyron::Create(ScreenConstructorData* data) {
    if (!ChyronScreenPtr || sInstance) return nullptr; // one screen in the one storage
    sInstance = ::new (ChyronScreenPtr) FeChyron(data);
    return sInstance;
}

FeChyron::~FeChyron() {
    // Clearing the pointer is what lets Create use the storage again.
    if (sInstance == this) sInstance = nullptr;
}

void FeChyron::Show() {
    FESound::Play("SOUND_CHYRON_NOTIFICATION");
    FeChyronBase::Show();
}

void FeChyron::SignalChyronTransitionOut() { FESound::Play("SOUND_CHYRON_OUT"); }

void FeChyron::Dismiss() {
    // Counts every request, even when the package is not pushed and there is nothing to pop.
    ++sDismissCount;
    cFEng& host = cFEng::Get();
    if (host.IsPackagePushed(kPackage)) host.PopNoControlPackage(kPackage);
}

void FeChyron::DismissIcon(eChyronType type) {
    // With no chyron alive the request is dropped, not kept for the next one.
    if (sInstance) sInstance->RemoveCyclingIcon(type);
}
