// Start-up and per-frame services of the front-end engine.
#include "fe/engine/fe_services.h"

#include <cstring>

cFEngJoyInput* cFEngJoyInput::mInstance = nullptr;

cFEngJoyInput::cFEngJoyInput()
    : mQueue0(0, Attrib::StringToKey("fe"), "fe", false), mQueue1(1, Attrib::StringToKey("fe"), "fe", false) {}

void cFEngJoyInput::HandleJoy() {
    ++mHandled;
    for (int port = 0; port < kPorts; ++port) {
        ActionQueue& q = GetQueue(port);
        if (!q.IsEnabled()) continue;
        for (; !q.IsEmpty(); q.PopAction()) ++mActions;
    }
}

bool cFEngJoyInput::IsPortEnabled(int port) {
    if (port >= 0 && port < kPorts) return GetQueue(port).IsEnabled();
    return port == 4 && mQueue0.IsEnabled() && mQueue1.IsEnabled();
}

void cFEngJoyInput::EnableAllPorts(bool flush) {
    for (int port = 0; port < kPorts; ++port) {
        if (flush) GetQueue(port).Flush();
        GetQueue(port).Enable(true);
    }
}

void cFEngJoyInput::DisableAllPorts(bool flush) {
    for (int port = 0; port < kPorts; ++port) {
        GetQueue(port).Enable(false);
        if (flush) GetQueue(port).Flush();
    }
}

void cFEngJoyInput::FlushActions() {
    for (int port = 0; port < kPorts; ++port) GetQueue(port).Flush();
}

void DetectMacroPause(unsigned, const char*) {}

bool cFEng::IsPackageInControl(const char* name) const {
    return name != nullptr && mInControl != nullptr && std::strcmp(name, mInControl) == 0;
}
