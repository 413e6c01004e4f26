// The front end's wrist-strap notice over the sample disc's package: its
// image and logo bound to the streamed textures, accept ignored for its
// first second after it entered, and leaving by itself after 15 s.
#include "fe/ui/flows/strap_screen.h"

#include "fe/engine/fe_object_api.h"
#include "fe/ui/flows/flows_test_support.h"
#include "foundation/base/name_hash.h"
#include "tools/fng/fng_menu_packages.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The package as the sample disc carries it.
const std::string& StrapPackage() {
    static const std::string package = kltools::FngStrapScreenDescription();
    return package;
}

class StrapTest : public FlowsTest::Fixture {
protected:
    void SetUp() override {
        mExtraPackages = {StrapPackage().c_str()};
        Fixture::SetUp();
        M().Push(FEWiiStrapScreen::kPackage, 7);
        Pump(2);
        mScreen = ScreenOf<FEWiiStrapScreen>(FEWiiStrapScreen::kPackage);
        ASSERT_NE(mScreen, nullptr);
        mNotice = FE::Object::FindObject(FEWiiStrapScreen::kPackage, FEHashUpper("NOTICE"));
        ASSERT_NE(mNotice, nullptr);
    }
    void Send(const char* message) { mScreen->NotificationMessage(FEHashUpper(message), nullptr, 1, 0); }
    bool Leaving() const { return FE::Object::IsScriptSet(mNotice, FEHashUpper("LEAVE")); }
    FEWiiStrapScreen* mScreen = nullptr;
    FEObject* mNotice = nullptr;
};

TEST_F(StrapTest, TheNoticeTakesItsRegionsAndLanguagesTextureAndAppears) {
    EXPECT_EQ(std::strncmp(FEWiiStrapScreen::GetTextureName(), "WII_STRAP_NOTICE_NA_", 20), 0)
        << FEWiiStrapScreen::GetTextureName();
    EXPECT_EQ(FEWiiStrapScreen::sStrapTextureNameHash, bStringHash(FEWiiStrapScreen::GetTextureName()));
    EXPECT_EQ(mNotice->mHandle, FEWiiStrapScreen::sStrapTextureNameHash) << "the image shows the streamed notice";
    EXPECT_TRUE(FE::Object::IsScriptSet(mNotice, FEHashUpper("APPEAR")));
    EXPECT_TRUE(FEWiiStrapScreen::sDoneLoadingLogo);
    FEObject* logo = FE::Object::FindObject(FEWiiStrapScreen::kPackage, FEHashUpper("LOGO"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->mHandle, FEWiiStrapScreen::sLogoHash) << "the logo's resource is the streamed logo";
}

TEST_F(StrapTest, AcceptIsIgnoredForOneSecondAfterItEntered) {
    Send("ENTER_COMPLETE");
    Tick(0.5f);
    Send("PAD_ACCEPT");
    EXPECT_FALSE(Leaving()) << "0.5 s after it entered";
    Tick(0.6f);
    EXPECT_TRUE(mScreen->CanLeave());
    Send("PAD_ACCEPT");
    EXPECT_TRUE(Leaving());
}

TEST_F(StrapTest, ItLeavesByItselfAfterFifteenSeconds) {
    for (int i = 0; i < 149; ++i) Tick(0.1f);
    EXPECT_FALSE(Leaving()) << "14.9 s";
    Tick(0.2f);
    EXPECT_TRUE(Leaving()) << "15.1 s";
}

std::vector<std::string> sUnloaded;

// Its leave run to the end, the screen says it has left; popped, it gives
// both streamed textures back: the notice and the logo.
TEST_F(StrapTest, ItHasLeftOnceItsLeaveHasRunAndGivesItsTexturesBackWhenPopped) {
    sUnloaded.clear();
    gFEWiiStrapScreenCalls.mUnloadStreamingTexture = [](const char* name) { sUnloaded.push_back(name); };
    const std::string notice = FEWiiStrapScreen::GetTextureName();
    Send("ENTER_COMPLETE");
    Tick(1.1f);
    EXPECT_FALSE(mScreen->HasLeft());
    Send("PAD_ACCEPT");
    Pump(2);
    EXPECT_TRUE(mScreen->HasLeft());
    EXPECT_TRUE(sUnloaded.empty()) << "nothing given back while it is up";
    cFEng::Get().QueuePackagePop(1);
    Pump(2);
    EXPECT_EQ(ScreenOf<FEWiiStrapScreen>(FEWiiStrapScreen::kPackage), nullptr);
    EXPECT_EQ(sUnloaded, (std::vector<std::string>{FEWiiStrapScreen::kLogo, notice}));
    gFEWiiStrapScreenCalls.mUnloadStreamingTexture = nullptr;
}

} // namespace
