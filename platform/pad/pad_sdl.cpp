// The host back end: SDL game controllers (the i-th opened on port i) and the
// keyboard on port 0, both turned into a remote with a nunchuk. The keyboard's
// state follows the key events taken here, so pushed events count as presses.
//   Keyboard: arrows or WASD tilt the remote (an eighth of a turn), Return A,
//   F12 the console's reset button,
//   Backspace B, 1 and 2, = or keypad + PLUS, - or keypad - MINUS, Escape or
//   Home HOME, keypad 8/2/4/6 the cross, IJKL the nunchuk stick, C and Z.
//   Controller: A B, X 1, Y 2, Start PLUS, Back MINUS, Guide HOME, the cross,
//   left shoulder or trigger Z, right shoulder or trigger C, the left stick the
//   nunchuk stick, the right stick tilts the remote.
#include "platform/pad/kpad.h"
#include "platform/pad/pad_internal.h"
#include "platform/host_messages.h"
#include "platform/os_power.h"

#include <SDL.h>

#include <cstring>

namespace {

bool sStarted = false;
bool sKeyboard = false; // the video subsystem runs, so key events arrive
SDL_GameController* sPorts[WPAD_MAX_CONTROLLERS] = {};
bool sKeys[SDL_NUM_SCANCODES] = {};

struct KeyButton {
    SDL_Scancode mKey;
    u32 mMask;
};
constexpr KeyButton kKeyButtons[] = {
    {SDL_SCANCODE_RETURN, WPAD_BUTTON_A},     {SDL_SCANCODE_BACKSPACE, WPAD_BUTTON_B},
    {SDL_SCANCODE_1, WPAD_BUTTON_1},          {SDL_SCANCODE_2, WPAD_BUTTON_2},
    {SDL_SCANCODE_EQUALS, WPAD_BUTTON_PLUS},  {SDL_SCANCODE_KP_PLUS, WPAD_BUTTON_PLUS},
    {SDL_SCANCODE_MINUS, WPAD_BUTTON_MINUS},  {SDL_SCANCODE_KP_MINUS, WPAD_BUTTON_MINUS},
    {SDL_SCANCODE_ESCAPE, WPAD_BUTTON_HOME},  {SDL_SCANCODE_HOME, WPAD_BUTTON_HOME},
    {SDL_SCANCODE_KP_8, WPAD_BUTTON_UP},      {SDL_SCANCODE_KP_2, WPAD_BUTTON_DOWN},
    {SDL_SCANCODE_KP_4, WPAD_BUTTON_LEFT},    {SDL_SCANCODE_KP_6, WPAD_BUTTON_RIGHT},
    {SDL_SCANCODE_C, WPAD_BUTTON_C},          {SDL_SCANCODE_Z, WPAD_BUTTON_Z},
};

struct PadButton {
    SDL_GameControllerButton mButton;
    u32 mMask;
};
constexpr PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, WPAD_BUTTON_A},
    {SDL_CONTROLLER_BUTTON_B, WPAD_BUTTON_B},
    {SDL_CONTROLLER_BUTTON_X, WPAD_BUTTON_1},
    {SDL_CONTROLLER_BUTTON_Y, WPAD_BUTTON_2},
    {SDL_CONTROLLER_BUTTON_START, WPAD_BUTTON_PLUS},
    {SDL_CONTROLLER_BUTTON_BACK, WPAD_BUTTON_MINUS},
    {SDL_CONTROLLER_BUTTON_GUIDE, WPAD_BUTTON_HOME},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, WPAD_BUTTON_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, WPAD_BUTTON_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, WPAD_BUTTON_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, WPAD_BUTTON_RIGHT},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, WPAD_BUTTON_Z},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, WPAD_BUTTON_C},
};

bool Key(SDL_Scancode a, SDL_Scancode b = SDL_SCANCODE_UNKNOWN) { return sKeys[a] || (b != SDL_SCANCODE_UNKNOWN && sKeys[b]); }

float Axis(SDL_GameController* c, SDL_GameControllerAxis axis) {
    float v = SDL_GameControllerGetAxis(c, axis) / 32767.0f;
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* c : sPorts)
        if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    for (SDL_GameController*& slot : sPorts) {
        if (slot) continue;
        slot = SDL_GameControllerOpen(deviceIndex);
        return;
    }
}

void Close(SDL_JoystickID id) {
    for (SDL_GameController*& c : sPorts) {
        if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) {
            SDL_GameControllerClose(c);
            c = nullptr;
        }
    }
}

void FromController(SDL_GameController* c, PadScriptState& s) {
    s.mPlugged = true;
    s.mAttach = WPAD_DEV_NUNCHUK;
    for (const PadButton& b : kPadButtons)
        if (SDL_GameControllerGetButton(c, b.mButton)) s.mHold |= b.mMask;
    if (Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.5f) s.mHold |= WPAD_BUTTON_Z;
    if (Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f) s.mHold |= WPAD_BUTTON_C;
    s.mStick[0] = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    s.mStick[1] = -Axis(c, SDL_CONTROLLER_AXIS_LEFTY);
    float left = -Axis(c, SDL_CONTROLLER_AXIS_RIGHTX), forward = -Axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    if (left != 0.0f || forward != 0.0f) PadTiltToAcc(left, forward, s.mAcc);
}

void FromKeyboard(PadScriptState& s) {
    s.mPlugged = true;
    s.mAttach = WPAD_DEV_NUNCHUK;
    s.mReset = sKeys[SDL_SCANCODE_F12];
    for (const KeyButton& k : kKeyButtons)
        if (sKeys[k.mKey]) s.mHold |= k.mMask;
    float left = float(Key(SDL_SCANCODE_LEFT, SDL_SCANCODE_A)) - float(Key(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D));
    float forward = float(Key(SDL_SCANCODE_UP, SDL_SCANCODE_W)) - float(Key(SDL_SCANCODE_DOWN, SDL_SCANCODE_S));
    if (left != 0.0f || forward != 0.0f) PadTiltToAcc(left, forward, s.mAcc);
    float sx = float(Key(SDL_SCANCODE_L)) - float(Key(SDL_SCANCODE_J));
    float sy = float(Key(SDL_SCANCODE_I)) - float(Key(SDL_SCANCODE_K));
    if (sx != 0.0f || sy != 0.0f) {
        s.mStick[0] = sx;
        s.mStick[1] = sy;
    }
}

} // namespace

bool PadSdlStart() {
    if (sStarted) return true;
    PlatformQuietHostMessages quiet; // the keyboard's video subsystem probes the displays aloud
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) return false;
    sKeyboard = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    memset(sKeys, 0, sizeof(sKeys));
    sStarted = true;
    return true;
}

void PadSdlStop() {
    if (!sStarted) return;
    PlatformQuietHostMessages quiet;
    for (SDL_GameController*& c : sPorts) {
        if (c) SDL_GameControllerClose(c);
        c = nullptr;
    }
    if (sKeyboard) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    sKeyboard = false;
    sStarted = false;
}

void PadSdlFrame(PadScriptState (&ports)[4]) {
    for (PadScriptState& p : ports) p = PadScriptState();
    if (!sStarted) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        // The window shares the queue: closing it is the power button.
        case SDL_QUIT: PlatformPressPowerButton(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) PlatformPressPowerButton();
            break;
        case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.keysym.scancode < SDL_NUM_SCANCODES) sKeys[e.key.keysym.scancode] = e.type == SDL_KEYDOWN;
            break;
        default: break;
        }
    }
    for (int i = 0; i < WPAD_MAX_CONTROLLERS; ++i)
        if (sPorts[i]) FromController(sPorts[i], ports[i]);
    if (!sKeyboard) return;
    // The keyboard joins port 0's controller: buttons add, its tilt and stick win while keys are held.
    FromKeyboard(ports[0]);
}

void PadSdlMotor(int port, bool on) {
    if (!sStarted || port < 0 || port >= WPAD_MAX_CONTROLLERS || !sPorts[port]) return;
    // The remote's motor is on until told otherwise; SDL's rumble runs for a set time.
    SDL_GameControllerRumble(sPorts[port], on ? 0xFFFF : 0, on ? 0xFFFF : 0, on ? 10000 : 0);
}
