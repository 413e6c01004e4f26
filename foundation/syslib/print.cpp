// Print channels and devices, and the abort path.
#include "foundation/syslib/print.h"

#include "foundation/base/bprintf.h"
#include "platform/os_report.h"

// Routes formatted text from numbered channels to output devices, and holds the abort path.
// PRINT_vstring formats a message if its channel is enabled and hands it to the enabled devices.
// TOVI_abortmessage goes through a replaceable handler, by default SYSTEM_abortmessage, which
// prints on channel 2 and then panics.
PRINTdevice PRINTdevicelist[kPrintDeviceCount] = {
    {"print_dev_console", PRINT_console, 1},
};

// A channel's number is its row here, so the order matters: PRINT_init and the abort message use
// row 2 by number.
PRINTchannel PRINTchannellist[kPrintChannelCount] = {
    {"print_ch_all", 1, 1},      {"print_ch_tovi", 0, 1},     {"print_ch_alert", 1, 1},
    {"print_ch_debug", 0, 1},    {"print_ch_std", 0, 1},      {"print_ch_system", 0, 1},
    {"print_ch_codec", 0, 1},    {"print_ch_math", 0, 1},     {"print_ch_memory", 0, 1},
    {"print_ch_file", 0, 1},     {"print_ch_stream", 0, 1},   {"print_ch_input", 0, 1},
    {"print_ch_uqglcore", 0, 1}, {"print_ch_uqglanim", 0, 1}, {"print_ch_uqglrend", 0, 1},
};

ABORThandler abort_handler_fn = SYSTEM_abortmessage;

namespace {
bool sPrintInited = false;
// Two buffers are needed: the default handler receives AbortMsgBuffer as an argument while it
// writes SystemAbortBuffer, and would wipe its own input if they were one.
char AbortMsgBuffer[kPrintBufferSize];
char SystemAbortBuffer[kPrintBufferSize];
} // namespace

void PRINT_init() {
    // Later calls return here and keep the states set since the first.
    if (sPrintInited) return;
    sPrintInited = true;
    for (PRINTdevice& d : PRINTdevicelist) d.mEnabled = 0;
    for (PRINTchannel& c : PRINTchannellist) c.mEnabled = 0;
    for (int i = 6; i < kPrintDeviceCount; ++i) PRINTdevicelist[i] = PRINTdevice{};
    for (int i = 32; i < kPrintChannelCount; ++i) PRINTchannellist[i] = PRINTchannel{};
    PRINTchannellist[2].mEnabled = 1;
    PRINTdevicelist[0].mEnabled = 1;
}

// Channels 0 and 1 stand for groups: 0 switches every channel, 1 those with mLibraryGroup set.
// Other numbers out of range are ignored.
void PRINT_setchannelstate(int channel, bool on) {
    if (channel == 0) {
        for (PRINTchannel& c : PRINTchannellist) c.mEnabled = on;
    } else if (channel == 1) {
        for (PRINTchannel& c : PRINTchannellist) {
            if (c.mLibraryGroup) c.mEnabled = on;
        }
    } else if (channel > 1 && channel < kPrintChannelCount) {
        PRINTchannellist[channel].mEnabled = on;
    }
}

void PRINT_setdevicestate(int device, bool on) {
    if (device < 0 || device >= kPrintDeviceCount || !PRINTdevicelist[device].mPrint) return;
    PRINTdevicelist[device].mEnabled = on;
}

void PRINT_vstring(int channel, const char* format, va_list args) {
    if (channel < 0 || channel >= kPrintChannelCount || !PRINTchannellist[channel].mEnabled) return;
    char text[kPrintBufferSize];
    // Formatted once, ahead of the loop, because a va_list cannot be walked again for each device.
    bVSNPrintf(text, sizeof(text), format, args);
    for (const PRINTdevice& d : PRINTdevicelist) {
        if (d.mEnabled && d.mPrint) d.mPrint(channel, text);
    }
}

void PRINT_string(int channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PRINT_vstring(channel, format, args);
    va_end(args);
}

// The text goes in as an argument, so percent signs in it are not taken as format codes.
void PRINT_console(int, const char* text) { OSReport("%s", text); }

void TOVI_abortmessage(const char* format, ...) {
    AbortMsgBuffer[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        bVSNPrintf(AbortMsgBuffer, sizeof(AbortMsgBuffer), format, args);
        va_end(args);
    }
    // A replacement handler gets finished text behind a "%s" format; a null format arrives as an
    // empty string.
    abort_handler_fn("%s", AbortMsgBuffer);
}

void SYSTEM_abortmessage(const char* format, ...) {
    SystemAbortBuffer[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        bVSNPrintf(SystemAbortBuffer, sizeof(SystemAbortBuffer), format, args);
        va_end(args);
    }
    // With channel 2 switched off nothing is printed, but the break below still happens.
    PRINT_string(2, "ERROR: %s", SystemAbortBuffer);
    DEBUG_break();
}

void DEBUG_break() { OSPanic("", 0, "%s", ""); }
