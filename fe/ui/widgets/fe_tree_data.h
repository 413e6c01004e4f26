// The front end's option tree: a static table of menu rows (id, parent,
// label, kind, option) and the nodes made from it, which carry the row's
// label and, for settings, the option's current value and its text read
// through the data-access layer. The animated tree menus show them.
#pragma once
#include "foundation/base/list.h"
#include "platform/os_types.h"
#include "save/dal_options_commands.h"

class FEString;

struct FETreeDatum {
    int mId;        // an eFEStaticTreeOptionId
    int mParentId;
    u32 mLabelHash; // bStringHash of the label's language identifier
    int mNodeType;  // FETreeDataNode::eNodeType
    int mOptionId;  // the data-access option id; 0 for a standard row
};

class FETreeDataNode : public bTNode<FETreeDataNode> {
public:
    enum eNodeType : int { kStandard = 0, kSlider = 1, kList = 2 };
    static constexpr u32 kNoLabelHash = 0xFFFFFFFFu; // the label is plain text
    static constexpr int kValueStringSize = 128;

    FETreeDataNode(int id, const char* label, int optionId, eNodeType type, float value, const char* valueString,
                   u32 labelHash);
    FETreeDataNode(int id, const char* label, int optionId, u32 labelHash);
    // The label is the row's localised string.
    explicit FETreeDataNode(const FETreeDatum* datum);
    virtual ~FETreeDataNode();
    FETreeDataNode(const FETreeDataNode&) = delete;
    FETreeDataNode& operator=(const FETreeDataNode&) = delete;

    // Reads the value text again (sliders) or re-selects it from the value
    // read (lists); nothing for a standard node.
    virtual void RefreshStringVal() {}
    // The width the value text takes in s (its font and flags); 0 without a
    // value text or a measurable font.
    virtual float GetDataWidth(FEString* s);

    // A null text changes nothing.
    void CopyLabel(const char* text);
    void CopyValueStr(const char* text);

    int mId;
    char* mLabel = nullptr; // owned copy
    u32 mLabelHash;
    int mOptionId;
    char* mValueString = nullptr; // owned copy, may be null
    float mValue;
    eNodeType mNodeType;

protected:
    static float MeasureText(FEString* s, const char* text);
};

class FETreeSliderDataNode : public FETreeDataNode {
public:
    FETreeSliderDataNode(int id, const char* label, int optionId, float value, float min, float max, float step,
                         const char* valueString, u32 labelHash);
    void RefreshStringVal() override;
    float mMin, mMax, mStep;
};

class FETreeListDataNode : public FETreeDataNode {
public:
    // Copies the items (the caller keeps its list); the value text is the
    // text of the item whose value equals value, none when no item does.
    FETreeListDataNode(int id, const char* label, int optionId, float value, const bTList<FETreeOptionItem>* items,
                       u32 labelHash);
    // The value read again for the current user, and the text of the item
    // that now matches it (none when no item does).
    void RefreshStringVal() override;
    float GetDataWidth(FEString* s) override;
    bTList<FETreeOptionItem> mItems; // owned
    void SelectValueString();
};

namespace FETreeDataNodeFactory {
// By node type; null for another type.
FETreeDataNode* CreateDataNode(const FETreeDatum* datum);
FETreeDataNode* CreateStandardDataNode(const FETreeDatum* datum);
FETreeDataNode* CreateSliderDataNode(const FETreeDatum* datum);
FETreeDataNode* CreateListDataNode(const FETreeDatum* datum);
// A copy of the same kind, items and range included; null for null.
FETreeDataNode* CloneDataNode(const FETreeDataNode* node);
// The option as a float for the front end's current user; an option that
// has no float reads its integer; 0 when neither answers.
float GetOptionValue(int optionId);
} // namespace FETreeDataNodeFactory

namespace FETreeData {
inline constexpr int kRows = 204;
const FETreeDatum* GetTable();
// Appends a new node for every row under parent, in table order.
void GetChildren(int parent, bTList<FETreeDataNode>* list);
// The parent of the first row with the id; -1 when none.
int GetParentID(int id);
// A new node for the first row with the id; null when none.
FETreeDataNode* GetDataNode(int id);
// Whether any node of the list is a setting (not a standard node).
bool IsOptionsList(const bTList<FETreeDataNode>* list);
} // namespace FETreeData

// A copy of every item of from appended to to.
void CopyOptionItems(const bTList<FETreeOptionItem>& from, bTList<FETreeOptionItem>& to);
