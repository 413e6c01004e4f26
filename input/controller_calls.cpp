// Installs the controllers' answers the simulation asks through the interface tier.
#include "sim/iface/controller_calls.h"

#include "input/input_device.h"
#include "input/io_module.h"

namespace {

unsigned ControllerTypeMask(int port) {
    const InputDevice* d = IOModule::GetIOModule()->GetDevice(port);
    return d != nullptr ? d->GetControllerTypeMask() : 0u;
}

struct Installer {
    Installer() { Sim::gControllerCalls.mControllerTypeMask = &ControllerTypeMask; }
} sInstaller;

} // namespace
