// The animated tree menu: a screen that shows option-tree nodes as columns.
// The last level is the current one; its highlight moves up and down, right
// or accept steps into the look-ahead preview the flow offers for the
// highlighted row, back steps out. Options levels edit a setting in place
// with a drop-down list or a slider. The menu decides nothing: it reports
// highlights, selections and value changes to the flow chain, which answers
// with previews, refreshed nodes and titles. Package objects are found by
// name hash in the menu's own package; a missing object is skipped.
#pragma once
#include "fe/ui/menu_screen.h"
#include "fe/ui/widgets/fe_tree_data.h"

class FEAnimMenu;
class FEObject;

// The saved form of a level: clones of its nodes and its highlight.
struct FEAnimMenuLevelStateData : public bTNode<FEAnimMenuLevelStateData> {
    bTList<FETreeDataNode> mNodes;
    int mHighlightedIndex = 0;
};

// The editors an options level opens on the menu's package.
class FEAnimMenuDropdown {
public:
    static constexpr int kSlots = 5;
    static constexpr u32 kGroup = 0xDF4DFD48; // DROPDOWN_GROUP_1
    explicit FEAnimMenuDropdown(const char* package) : mPackage(package) {}
    virtual ~FEAnimMenuDropdown() = default;

    // Fills and opens the list beside row (1-based); nothing for null items.
    // A value no item has opens on the first.
    void Show(int row, int value, const bTList<FETreeOptionItem>* items);
    // Closes the list; the chosen row's whole-number value.
    int Accept();
    void Cancel();
    // Up and down move the choice, the window of five scrolling with it.
    void NotificationMessage(u32 message);
    void SetSlotVisible(int slot, bool visible);
    void HideAllSlots();

    int GetIndex() const { return mIndex; }
    int GetTop() const { return mTop; }
    int GetCount() const { return mCount; }

private:
    void Refresh();
    static constexpr int kMaxItems = 32;
    const char* mPackage;
    char mTexts[kMaxItems][FETreeOptionItem::kLabelSize] = {};
    int mValues[kMaxItems] = {};
    int mCount = 0;
    int mIndex = 0; // the chosen row
    int mTop = 0;   // the first row the window shows
};

class FEAnimMenuSlider {
public:
    static constexpr u32 kGroup = 0x4322CEB6;
    static constexpr u32 kBar = 0x1DECFF80;  // SLIDER_BACKING_1
    static constexpr u32 kFill = 0x4E4963DD; // SLIDER_HANDLE_1
    explicit FEAnimMenuSlider(const char* package);
    virtual ~FEAnimMenuSlider() = default;

    void Show(int nodeId, int dataId, int row, float value, float minimum, float maximum, float step);
    // Left and right step the value and tell the flow, also at the ends.
    void NotificationMessage(u32 message);
    // Clamped to [minimum, maximum].
    void IncVal(float delta);
    // The fill from the bar's left end, as wide as the value's share of the
    // range; an empty range shows no fill.
    void Update();
    float Accept();
    void Cancel() { Hide(); }
    void Hide();
    void PushSoundTemplate();
    void PopSoundTemplate();
    float GetValue() const { return mValue; }

private:
    float mMin = 0.0f, mMax = 0.0f, mStep = 0.0f, mValue = 0.0f;
    int mNodeId = 0, mDataId = 0;
    const char* mPackage;
    FEObject* mBar;
    FEObject* mFill;
    int mTemplatesPushed = 0;
};

class FEAnimMenuLevel : public bTNode<FEAnimMenuLevel> {
public:
    static constexpr int kRows = 9; // row objects the package has
    FEAnimMenuLevel(const bTList<FETreeDataNode>* nodes, FEAnimMenu* menu);
    FEAnimMenuLevel(const FEAnimMenuLevelStateData* state, FEAnimMenu* menu);
    virtual ~FEAnimMenuLevel() = default;
    FEAnimMenuLevel(const FEAnimMenuLevel&) = delete;
    FEAnimMenuLevel& operator=(const FEAnimMenuLevel&) = delete;

    virtual void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2);
    virtual void Enter(bool appear);
    virtual void EnterPreview(int row, bool show);
    virtual void HidePreview();
    virtual void Select();
    virtual void Minimize(int) {}
    virtual void Transition();
    virtual float GetHighlightedValue() const;
    virtual void HighlightCurNode();
    virtual void ShowHighlighter() {}
    virtual void SetNodeText(int row, const char* format, const FETreeDataNode* node);
    virtual void ShowPreviewRows(bool reveal);
    virtual void UnhighlightCurNode();
    virtual bool IsOptionsLevel() const { return false; }

    FEAnimMenuLevelStateData* GetStateData() const;
    int GetHighlightedId() const { return mHighlighted ? mHighlighted->mId : -1; }
    int GetHighlightedIndex() const { return mIndex; }
    FETreeDataNode* GetHighlightedNode() const { return mHighlighted; }
    int GetCount() const { return mCount; }
    bTList<FETreeDataNode>& GetNodes() { return mNodes; }

    void SetHighlighted(int index, bool forced);
    int GetNextIndex(int direction) const;
    bool IsCurrentNodeEnabled() const;
    void RefreshHighlighted(const FETreeDataNode* node);
    bool RemoveNodesWithText(const char* text);
    void OnEnterPreview();
    void OnTransitionComplete();
    void PopulateLabels(const char* format, u32 groupA, u32 groupB, bool appear);
    void HideAllNodes();
    void ShowAllNodes();
    void HideAllPreviewNodes();

protected:
    void RevealRow(int row);
    FEObject* Row(const char* format, int row) const;
    FEObject* Obj(u32 hash) const;
    const char* Package() const;

    bTList<FETreeDataNode> mNodes; // owned clones
    FEAnimMenu* mMenu;             // not owned
    int mCount = 0;
    int mIndex = 0;
    FETreeDataNode* mHighlighted = nullptr; // into mNodes
};

class FEAnimMenuOptionsLevel : public FEAnimMenuLevel {
public:
    enum eEdit : int { kNotEditing = 0, kSliderEdit = 1, kDropdownEdit = 2 };
    FEAnimMenuOptionsLevel(const bTList<FETreeDataNode>* nodes, FEAnimMenu* menu);
    FEAnimMenuOptionsLevel(const FEAnimMenuLevelStateData* state, FEAnimMenu* menu);
    ~FEAnimMenuOptionsLevel() override;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void Enter(bool appear) override;
    void EnterPreview(int row, bool show) override;
    void HidePreview() override;
    void Select() override;
    void Minimize(int row) override;
    void Transition() override;
    float GetHighlightedValue() const override;
    void HighlightCurNode() override;
    void SetNodeText(int row, const char* format, const FETreeDataNode* node) override;
    void ShowPreviewRows(bool reveal) override;
    void UnhighlightCurNode() override;
    bool IsOptionsLevel() const override { return true; }

    void PopulateOptions(bool appear);
    void EnterEdit();
    void CancelEdit();
    void ResetEditMode();
    void SetDim(bool dim);
    int GetEditState() const { return mEdit; }
    FEAnimMenuSlider* GetSlider() const { return mSlider; }
    FEAnimMenuDropdown* GetDropdown() const { return mDropdown; }

private:
    int mEdit = kNotEditing;
    float mSavedValue = 0.0f;
    FEAnimMenuDropdown* mDropdown; // owned
    FEAnimMenuSlider* mSlider;     // owned
};

struct FEAnimMenuStateData {
    FEAnimMenuStateData() = default;
    ~FEAnimMenuStateData();
    FEAnimMenuStateData(const FEAnimMenuStateData&) = delete;
    FEAnimMenuStateData& operator=(const FEAnimMenuStateData&) = delete;
    bTList<FEAnimMenuLevelStateData> mLevels;
    FEAnimMenuLevelStateData* mPreview = nullptr; // owned
    int mDepth = 0;
    u32 mTitleHash = 0;
    char* mTitle = nullptr; // owned
    bool mPreviewEnabled = true;
    bool mTreeInputEnabled = true;
};

class FEAnimMenu : public MenuScreen {
public:
    // Objects and messages known by hash.
    static constexpr u32 kTreeFrame = 0x18AF9C2A;
    static constexpr u32 kUpDownHint = 0x780722E7;
    static constexpr u32 kTitleText = 0x0D555245;   // TITLE_TEXT
    static constexpr u32 kTitleBacking = 0x7CB4791E; // UNDER_TITLE
    static constexpr u32 kSubDelay = 0xED3D22D7;     // SUB_DELAY, object and message
    static constexpr u32 kLevelReentered = 0x5E4D9F10;
    static constexpr u32 kPreviewRows = 0xB2951167;
    static constexpr u32 kOptionsPreviewRows = 0x5DD0AA2B;
    static constexpr u32 kTransitionComplete = 0xE4C80BAB; // SUB_TRANSITION_COMPLETE
    static constexpr u32 kOptionsTransitionComplete = 0x2FDF2887;
    static constexpr u32 kRowRevealBase = 0x4E17B3CB; // "ITEM_DELAY_%d" is this + n
    static constexpr u32 kPadUp = 0x72619778, kPadDown = 0x911C0A4B, kPadRight = 0xB5971BF1, kPadLeft = 0x9120409E;
    static constexpr u32 kPadAccept = 0x406415E3, kPadBack = 0x911AB364;
    static constexpr float kTitleMargin = 10.0f;

    explicit FEAnimMenu(ScreenConstructorData* data);
    ~FEAnimMenu() override;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    void SetRootLevel(const bTList<FETreeDataNode>* nodes);
    void AddLevel(const bTList<FETreeDataNode>* nodes) { SetRootLevel(nodes); }
    // Ignored for a null or empty list, while a preview exists or while
    // previews are off (a value is being edited).
    void SetPreview(const bTList<FETreeDataNode>* nodes);
    void GoForward();
    void GoBack();
    FEAnimMenuLevel* GetCurrentLevel() const;
    FEAnimMenuLevel* GetPreview() const { return mPreview; }
    float GetCurOptionValue() const;
    int GetOptionHighlighted() const;
    void RefreshCurrentNodeData(const FETreeDataNode* node);
    void RefreshCurrentLevel(const bTList<FETreeDataNode>* nodes, bool forced);
    void ResetHighlighted();
    void RemoveNodesWithText(const char* text);
    void SetTreeInputEnabled(bool enabled) { mTreeInputEnabled = enabled; }
    void SetTitle(const char* text);
    void SetTitleHash(u32 hash);
    void UpdateNavBar(bool appear);
    FEAnimMenuStateData* GetStateData() const; // the caller owns it
    void Init(const FEAnimMenuStateData* state);
    void DeletePreviewLevel();

    int GetDepth() const { return mDepth; }
    int CountLevels() const { return mLevels.CountElements(); }
    bool IsBusy() const { return mBusy; }
    void SetBusy(bool busy) { mBusy = busy; }
    bool IsPreviewEnabled() const { return mPreviewEnabled; }
    void SetPreviewEnabled(bool enabled) { mPreviewEnabled = enabled; }
    bool IsTreeInputEnabled() const { return mTreeInputEnabled; }
    const char* GetTitle() const { return mTitle; }
    u32 GetTitleHash() const { return mTitleHash; }

    // Makes the level kind the list asks for.
    FEAnimMenuLevel* MakeLevel(const bTList<FETreeDataNode>* nodes);

private:
    void AddLevelToLevelList(FEAnimMenuLevel* level);
    FEAnimMenuLevel* RemoveLevelFromLevelList();
    void PushSoundTemplate();
    void PopSoundTemplate();
    void PopAllSoundTemplates();
    void ShowPreview();

    bTList<FEAnimMenuLevel> mLevels; // owned; first the root, last the current
    int mDepth = 0;
    u32 mTitleHash = 0;
    bool mPreviewEnabled = true;
    bool mTreeInputEnabled = true;
    bool mBusy = false;
    FEAnimMenuLevel* mPreview = nullptr; // owned
    char* mTitle = nullptr;              // owned
    int mTemplatesPushed = 0;
};
