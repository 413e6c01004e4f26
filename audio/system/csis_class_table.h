// The module classes of game audio, as one list: name, the event system
// expected to hold the class, its class number there and the bank group
// whose handles are looked up together. Shared by the bindings and the
// sample disc's writer of event systems and banks.
#pragma once

// X(class, event-system id, class number, cache group); the group NONE is
// looked up at the first creation, DIRECT by the sound-data manager alone.
#define KL_GAME_AUDIO_CLASSES(X)                               \
    X(CAR, 0x3AF4, 0x198B, ENGINES_AEMS2)                      \
    X(CAR_SWTN, 0x3AF4, 0x7859, ENGINES_AEMS2)                 \
    X(CAR_WHINE, 0x3AF4, 0x603F, ENGINES_AEMS2)                \
    X(CAR_TRANNY, 0x3AF4, 0x6F12, ENGINES_AEMS2)               \
    X(CAR_Sputter, 0x3AF4, 0x5C79, ENGINES_AEMS2)              \
    X(CAR_SputOutput, 0x3AF4, 0x0639, ENGINES_AEMS2)           \
    X(FX_BOG, 0x3AF4, 0x4184, ENGINES_AEMS2)                   \
    X(FX_Backfire, 0x3AF4, 0x477F, ENGINES_AEMS2)              \
    X(FX_SKID, 0x574F, 0x00C4, AEMS_AUDIO_CG)                  \
    X(FX_ROLL, 0x574F, 0x43DC, AEMS_AUDIO_CG)                  \
    X(FX_BODY, 0x574F, 0x76ED, AEMS_AUDIO_CG)                  \
    X(FX_ROLL_TRANS, 0x574F, 0x0EE9, AEMS_AUDIO_CG)            \
    X(FX_RUMBLE, 0x574F, 0x3C35, AEMS_AUDIO_CG)                \
    X(FX_ROADNOISE, 0x593D, 0x2C48, ENVIRO_AEMS)               \
    X(FX_ROADNOISE_TRANS, 0x593D, 0x1B49, ENVIRO_AEMS)         \
    X(FX_WIND, 0x593D, 0x374F, ENVIRO_AEMS)                    \
    X(FX_WIND_Weather, 0x593D, 0x5A5D, ENVIRO_AEMS)            \
    X(PlayCommonSample, 0x4284, 0x295D, FE_AEMS)               \
    X(PlayFrontEndSample, 0x4284, 0x22CC, FE_AEMS)             \
    X(FX_Wind_Tunnel, 0x4284, 0x765B, FE_AEMS)                 \
    X(FX_NITROUS, 0x3095, 0x1A8B, MAIN_AEMS)                   \
    X(FX_PURGE, 0x3095, 0x439C, MAIN_AEMS)                     \
    X(FX_SHIFTING_01, 0x3095, 0x7937, MAIN_AEMS)               \
    X(FX_Weather, 0x3095, 0x5390, MAIN_AEMS)                   \
    X(FX_Camera, 0x3095, 0x23B1, MAIN_AEMS)                    \
    X(FX_UVES, 0x3095, 0x61F6, MAIN_AEMS)                      \
    X(FX_BLOWER, 0x5DBD, 0x5DBD, NONE)                         \
    X(FX_DAMAGE, 0x0EBC, 0x29FC, NONE)                         \
    X(FX_RAD, 0x0EBC, 0x119C, NONE)                            \
    X(FX_SCRAPE, 0x0EBC, 0x0280, NONE)                         \
    X(AEMS_StichCollision, 0x344F, 0x1F9A, DIRECT)             \
    X(AEMS_StichWoosh, 0x344F, 0x3512, DIRECT)                 \
    X(FX_TURBO_01, 0x5EF2, 0x5EF2, DIRECT)
