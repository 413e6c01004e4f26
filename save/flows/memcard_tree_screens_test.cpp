// The file tree's screens in the game: the hub screen's tree menu for the
// hub's saves (it registers itself while it lives), none for the career
// map's until that menu exists.
#include "fe/ui/flows/options_flow.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "save/flows/mc_state_manager.h"
#include "tools/fng/fng_menu_packages.h"

#include <gtest/gtest.h>

namespace Uq::Memcard {
namespace {

constexpr const char* kTreeHubPackage = "TreeHubMenu.fng";

class TreeHubScreen : public FEAnimMenu, public FEOptionsHubScreen {
public:
    explicit TreeHubScreen(ScreenConstructorData* data) : FEAnimMenu(data) { spInstance = this; }
    ~TreeHubScreen() override {
        if (spInstance == this) spInstance = nullptr;
    }
    FEAnimMenu* GetTreeMenu() override { return this; }
    void ShowYHelp(bool show) override { mYHelp = show; }
    void ShowDefaultsButton(bool) override {}
    bool mYHelp = true;
};

class TreeScreens : public WidgetTest::Fixture {};

TEST_F(TreeScreens, TheHubsTreeIsTheRegisteredHubMenuAndTheMapHasNone) {
    MCFlowServices& s = MCFlowServices::Get();
    EXPECT_EQ(s.GetTreeScreen(3), nullptr) << "no hub screen up";
    Load(kltools::FngAnimMenuDescription(kTreeHubPackage), kTreeHubPackage);
    ScreenConstructorData data{kTreeHubPackage, cFEng::Get().FindLoadedPackage(kTreeHubPackage), 0};
    auto* hub = new TreeHubScreen(&data);
    MCTreeScreen* tree = s.GetTreeScreen(3);
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->GetPackageName(), kTreeHubPackage);
    MCTreeLabels labels;
    labels.Add("Career 01");
    labels.Add("New slot");
    tree->SetPreview(labels);
    ASSERT_NE(hub->GetPreview(), nullptr) << "the slots reach the hub's menu";
    EXPECT_EQ(hub->GetPreview()->GetNodes().CountElements(), 2);
    tree->SetInputEnabled(false);
    EXPECT_FALSE(hub->IsTreeInputEnabled());
    tree->SetTitle("Save");
    EXPECT_STREQ(hub->GetTitle(), "Save");
    tree->ShowYHelp(false);
    EXPECT_FALSE(hub->mYHelp) << "the delete help is the hub screen's own";
    tree->ShowBHelp(true); // the hub has no back help: nothing to reach
    // The career map's tree menu is no screen of the game yet; the main menu is not up.
    EXPECT_EQ(s.GetTreeScreen(4), nullptr);
    EXPECT_EQ(s.GetTreeScreen(1), nullptr);
    delete hub;
    EXPECT_EQ(s.GetTreeScreen(3), nullptr) << "the hub screen gone";
}

} // namespace
} // namespace Uq::Memcard
