// The press-start screen and its flow.
#include "fe/ui/flows/press_start.h"

#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_manager.h"

// Lets a second pad claim the second player's place. The flow clears that player's port and then
// pushes the screen, which filters start, button 5 and back by the pad they came from before
// MenuScreen sees them. The flow's own pad handlers decide when it ends.
FePressStart* FePressStart::sInstance = nullptr;

FePressStart::FePressStart(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    Setup();
}

FePressStart::~FePressStart() {
    if (sInstance == this) sInstance = nullptr;
}

void FePressStart::Setup() {
    FE::String::SetLanguageHash(FE::Object::FindObject(mPackageName, FEHashUpper("START_MESSAGE")), kMessageText);
    RefreshHeader();
}

void FePressStart::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    static const u32 kStart = FEHashUpper("PAD_START"), kButton5 = FEHashUpper("PAD_BUTTON5"), kBack = FEHashUpper("PAD_BACK");
    const int port = cFEng::MapControlMaskToJoyport(param1);
    // With player 0 on port 0, start from port 1 is recorded for mPlayer, while start from port 0
    // or back from port 1 is dropped here.
    const bool first = port == FEManager::GetPlayersJoystickPort(0);
    if (message == kStart || message == kButton5) {
        if (first) return;
        FEManager::SetPlayersJoystickPort(mPlayer, port);
    } else if (message == kBack) {
        if (!first) return;
        // Undoes the flow's SetControllingPlayer(1) before the base class handles back.
        if (FEManager::mInstance) FEManager::mInstance->SetControllingPlayer(0);
    }
    MenuScreen::NotificationMessage(message, object, param1, param2);
}

void FEPressStartStateManager::Start() {
    // -1 marks the second player as having no port until a pad claims one.
    FEManager::SetPlayersJoystickPort(1, -1);
    if (FEManager::mInstance) FEManager::mInstance->SetControllingPlayer(1);
    Push(FePressStart::kPackage, 0);
}

void FEPressStartStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState != 0) return;
    if (FePressStart::sInstance) FePressStart::sInstance->mPlayer = 1;
    if (FEManager::mInstance) FEManager::mInstance->SetControllingPlayer(1);
}

void FEPressStartStateManager::HandlePadBack() {
    if (mCurrentState == 0) Exit(0, true);
}

void FEPressStartStateManager::HandlePadButton(int button) {
    // Start also claims a port in the screen, but this handler ends the flow on button 5 alone.
    if (mCurrentState == 0 && button == 5) Exit(1, true);
}
