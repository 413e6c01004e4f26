// The system library's printing: formatted text routed through named
// channels to output devices, and the abort path that prints a fatal message
// and stops the console.
#pragma once
#include <cstdarg>

typedef void (*PRINTfunction)(int channel, const char* text);

struct PRINTdevice {
    const char* mName;         // null for an empty entry
    PRINTfunction mPrint;      // null for an empty entry
    unsigned char mEnabled;
};

struct PRINTchannel {
    const char* mName;
    unsigned char mEnabled;
    unsigned char mLibraryGroup;
};

constexpr int kPrintDeviceCount = 8;
constexpr int kPrintChannelCount = 64;
constexpr int kPrintBufferSize = 200; // longer text is cut to 199 characters

// Entry 0 is "print_dev_console"; channels 0..14 are named and in the library
// group; channels 0 and 2 and device 0 start enabled.
extern PRINTdevice PRINTdevicelist[kPrintDeviceCount];
extern PRINTchannel PRINTchannellist[kPrintChannelCount];

// Once: turns every device and channel off, empties devices 6-7 and channels
// 32-63, then enables channel 2 and device 0.
void PRINT_init();
// Channel 0 sets all 64 channels, channel 1 every library-group channel.
void PRINT_setchannelstate(int channel, bool on);
void PRINT_setdevicestate(int device, bool on); // only a device with a print function
void PRINT_vstring(int channel, const char* format, va_list args);
void PRINT_string(int channel, const char* format, ...);
void PRINT_console(int channel, const char* text);

// Abort messages: 200-byte buffers; a null format gives an empty text.
typedef void (*ABORThandler)(const char* format, ...);
extern ABORThandler abort_handler_fn; // initially SYSTEM_abortmessage
void TOVI_abortmessage(const char* format, ...);
// Prints "ERROR: <text>" on channel 2, then stops.
[[noreturn]] void SYSTEM_abortmessage(const char* format, ...);
[[noreturn]] void DEBUG_break();
