// The sample disc's packages of the front end's root: the soundtrack banner
// "VIBELIST.fng" and the general chyron "FeChyron.fng" (front-end bundle),
// the boot's black screen "FeBlackScreen.fng" (front-end bundle), and the
// start-up's loading packages "loading_boot.fng" to
// "loading_boot_4.fng" with the streaming bar "trackStreamerLoading.fng"
// (global bundle). Each carries the objects and scripts its screen drives.
#pragma once

namespace kltools {

extern const char* const kFngVibelist;
extern const char* const kFngChyron;
extern const char* const kFngLoadingBoot[4];
extern const char* const kFngTrackStreamerLoading;
extern const char* const kFngBlackScreen;
// The movie screen "FEAnyMovie.fng" and the subtitle screen "FESubtitler.fng"
// (front-end and movie bundles), the controller-unplugged message
// "ControllerUnplugged.fng" (global bundle).
extern const char* const kFngAnyMovie;
extern const char* const kFngSubtitler;
extern const char* const kFngControllerUnplugged;

} // namespace kltools
