// The disc-error task and its messages.
#include "main/platform/disc_error_task.h"

#include "audio/game_audio.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_services.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_home_menu.h"
#include "foundation/joylog/joylog.h"
#include "foundation/files/bfile.h"
#include "input/io_module.h"
#include "main/flow/resource_file.h"
#include "main/platform/platform_startup.h"
#include "movie/movie_player.h"
#include "platform/dvd.h"
#include "platform/gx/gx_display.h"
#include "platform/os_power.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "platform/pad/kpad.h"
#include "render/render_startup.h"
#include "save/dal_memcard.h"
#include "save/save_startup.h"
#include "world/track/track_streamer.h"

#include <time.h>

#include <cstring>

bool InDVDErrorTask = false;
bool g_discErrorOccured = false;
int g_discErrorNumber = 0;
int g_discErrorFrames = 0;
void (*gDiscErrorPassHook)(int pass) = nullptr;

namespace {

void WaitField() {
    const bool windowed = GxDisplayIsWindowed();
    GxDisplayAdvanceFrame(); // a window waits for its retrace here
    if (PlatformClockIsVirtual()) {
        if (PlatformClockIsDriver(OSGetCurrentThread())) PlatformClockAdvance(OS_TIMER_CLOCK / 60);
        // Waiting for the player to bring the disc back takes a field of the
        // host's time as well: unpaced, a headless run would count passes,
        // and input frames with them, as fast as the host can while nobody
        // has had the time to press anything. A replay's disc is there, and
        // its passes (from its log) run unpaced.
        if (!windowed && !PlatformDvdHostDiscPresent()) {
            timespec ts{0, 16666667};
            nanosleep(&ts, nullptr);
        }
    } else if (!windowed) {
        timespec ts{0, 16666667};
        nanosleep(&ts, nullptr);
    }
}

} // namespace

void (*gDiscErrorFieldWait)() = &WaitField;

void TellDriveOfHostDisc() {
    unsigned present = PlatformDvdHostDiscPresent() ? 1u : 0u;
    present = Joylog::AddOrGetData(present, 1, JOYLOG_CHANNEL_QUEUEDFILE_STATUS);
    PlatformDvdTellDiscPresent(present != 0);
}

namespace {

constexpr int kDalMemcardToMenu = 19014;
constexpr int kDalDiscErrorShown = 19015;
constexpr int kDiscErrorShownValue = 16;
constexpr int kSoundControlDiscError = 16;
constexpr int kLoadingMessage = 5;

// English, French, German, Italian, Spanish, Dutch, Swedish; '^' breaks the line.
const char16_t* const kMessages[kDiscErrorLanguages][kDiscErrorMessages] = {
    {u"Please insert the^Kerbline^Game Disc.", u"Please insert the^Kerbline^Game Disc.",
     u"Please insert the^Kerbline^Game Disc.",
     u"The Game Disc could not be read.^Please read the^Wii Operations Manual for^more information.",
     u"An error has occurred.^^Press the Eject Button, remove the Game Disc, and turn the power off.^Please read the "
     u"Wii Operations Manual for more information.",
     u"Loading..."},
    {u"Veuillez insérer le^disque de jeu^Kerbline.", u"Veuillez insérer le^disque de jeu^Kerbline.",
     u"Veuillez insérer le^disque de jeu^Kerbline.",
     u"Impossible de lire le disque de jeu.^Veuillez consulter le^mode d'emploi de la Wii pour^plus d'informations.",
     u"Une erreur est survenue.^^Appuyez sur le bouton d'éjection, retirez le disque de jeu et éteignez la "
     u"console.^Veuillez consulter le mode d'emploi de la Wii pour plus d'informations.",
     u"Chargement..."},
    {u"Bitte lege die^Kerbline-^Spiel-Disc ein.", u"Bitte lege die^Kerbline-^Spiel-Disc ein.",
     u"Bitte lege die^Kerbline-^Spiel-Disc ein.",
     u"Die Spiel-Disc konnte nicht gelesen werden.^Weitere Informationen findest du^in der^Wii-Bedienungsanleitung.",
     u"Ein Fehler ist aufgetreten.^^Drücke den Auswurfknopf, entnimm die Spiel-Disc und schalte die Konsole "
     u"aus.^Weitere Informationen findest du in der Wii-Bedienungsanleitung.",
     u"Lade..."},
    {u"Inserisci il^disco di gioco^Kerbline.", u"Inserisci il^disco di gioco^Kerbline.",
     u"Inserisci il^disco di gioco^Kerbline.",
     u"Impossibile leggere il disco di gioco.^Per ulteriori informazioni^consulta il manuale di^istruzioni della Wii.",
     u"Si è verificato un errore.^^Premi il pulsante di espulsione, rimuovi il disco di gioco e spegni la "
     u"console.^Per ulteriori informazioni consulta il manuale di istruzioni della Wii.",
     u"Caricamento..."},
    {u"Inserta el^disco de juego^de Kerbline.", u"Inserta el^disco de juego^de Kerbline.",
     u"Inserta el^disco de juego^de Kerbline.",
     u"No se ha podido leer el disco de juego.^Consulta el^manual de instrucciones de Wii^para más información.",
     u"Se ha producido un error.^^Pulsa el botón de expulsión, retira el disco de juego y apaga la consola.^Consulta "
     u"el manual de instrucciones de Wii para más información.",
     u"Cargando..."},
    {u"Plaats de^Kerbline-^speldisc.", u"Plaats de^Kerbline-^speldisc.", u"Plaats de^Kerbline-^speldisc.",
     u"De speldisc kan niet worden gelezen.^Raadpleeg de^Wii-handleiding voor^meer informatie.",
     u"Er is een fout opgetreden.^^Druk op de uitwerpknop, verwijder de speldisc en zet de console uit.^Raadpleeg de "
     u"Wii-handleiding voor meer informatie.",
     u"Laden..."},
    {u"Sätt i^Kerbline-^spelskivan.", u"Sätt i^Kerbline-^spelskivan.", u"Sätt i^Kerbline-^spelskivan.",
     u"Spelskivan kunde inte läsas.^Läs^bruksanvisningen till Wii^för mer information.",
     u"Ett fel har uppstått.^^Tryck på utmatningsknappen, ta ut spelskivan och stäng av konsolen.^Läs "
     u"bruksanvisningen till Wii för mer information.",
     u"Laddar..."},
};

// The reset bookkeeping.
int sResetMode = -1;          // -1 none, 0 restart, 2 shut down, 100 return to the system menu
bool sResetPressed = false;   // the button went down; the reset happens when it comes up
bool sPressedWhileSaving = false;
int sQueuedResets = 0;        // presses released while the memory card was busy
bool sDiscMissingSeen = false; // no disc, cover open or wrong disc seen in this task run
int sMessage = 0;
char16_t sLoadingText[64];

// Keeps the memory card going while the task holds the frame; told as the
// task's own pump, which a capture serves at the next frame's pump.
void TellErrorShown() {
    if (gTheDALManager.IsReady())
        gTheDALManager.SetInt(kDalDiscErrorShown, kDiscErrorShownValue, kDalMemcardPumpWhileWaiting);
}

void Request(int mode) {
    if (sResetMode == -1) sResetMode = mode;
}

void PauseSound(bool pause) {
    SoundPause(pause, -1);
    SetSoundControlState(pause, kSoundControlDiscError, "GC Error");
    if (g_pUqXSound) g_pUqXSound->Update(0.1f);
}

void ServeResetButton() {
    const bool down = OSGetResetButtonState();
    if (sQueuedResets == 0 && sResetMode == -1 && down) {
        sResetPressed = true;
    } else if (sQueuedResets > 0 || (sResetPressed && !down)) {
        sResetMode = 0;
        sResetPressed = false;
        sQueuedResets = 0;
    }
}

int MessageFor(s32 status) {
    switch (status) {
    case kDvdDriveFatal: return 4;
    case kDvdDriveNoDisc: sDiscMissingSeen = true; return 1;
    case kDvdDriveCoverOpen: sDiscMissingSeen = true; return 0;
    case kDvdDriveWrongDisc: sDiscMissingSeen = true; return 2;
    case kDvdDriveRetry: return 3;
    default: return sMessage;
    }
}

int Language() {
    const int language = GC_GetOSLanguage();
    return language >= 0 && language < kDiscErrorLanguages ? language : 0;
}

// "Loading..." with its last `hidden` characters shown as spaces.
const char16_t* LoadingText(int hidden) {
    const char16_t* text = DiscErrorMessage(Language(), kLoadingMessage);
    size_t n = 0;
    while (text[n] && n + 1 < sizeof(sLoadingText) / sizeof(sLoadingText[0])) {
        sLoadingText[n] = text[n];
        ++n;
    }
    sLoadingText[n] = 0;
    for (size_t i = 0; i < size_t(hidden) && i < n; ++i) sLoadingText[n - 1 - i] = u' ';
    return sLoadingText;
}

void ShowError(s32 status) {
    g_discErrorNumber = status;
    g_discErrorOccured = true;
    ++g_discErrorFrames;
    PauseSound(true);
    cFEng& engine = *cFEng::mInstance;
    if (!engine.IsPackagePushed(kDiscErrorPackage))
        engine.PushErrorPackage(kDiscErrorPackage, FEManager::GetPlayersJoystickPort(0), 0);
    FE::String::SetString(kDiscErrorPackage, kDiscErrorTextHash, DiscErrorMessage(Language(), sMessage));
}

// Returns whether the screen stays up for this pass.
bool ClearError(s32 status, int pass) {
    bool keepUp;
    if (TheTrackStreamer.GetLoadingPhase() != 0 && TheTrackStreamer.CountUserAllocations(nullptr, nullptr) <= 0) {
        ServiceResourceLoading();
        TheTrackStreamer.ServiceNonGameState();
        TheTrackStreamer.ServiceGameState();
        keepUp = true;
    } else {
        keepUp = status != kDvdDriveReady;
    }
    if (keepUp) {
        // The dots appear one by one: 3, 2, 1 and 0 of them hidden, each for 64 passes.
        const int hidden = 3 - (pass / kDiscErrorDotPasses) % 4;
        FE::String::SetString(kDiscErrorPackage, kDiscErrorTextHash, LoadingText(hidden));
        TellErrorShown();
        return true;
    }
    g_discErrorOccured = false;
    g_discErrorNumber = 0;
    PauseSound(false);
    cFEng& engine = *cFEng::mInstance;
    engine.MakeLoadedPackagesDirty();
    if (engine.IsPackagePushed(kDiscErrorPackage)) {
        engine.PopErrorPackage();
        engine.ServiceFengOnly();
        if (FEManager::mInstance) {
            FEManager::mInstance->OnRefresh();
            FEManager::mInstance->OnPauseRequest(0, false, 0); // a running race opens its pause menu
        }
    }
    if (MoviePlayer::IsMoviePlaying()) {
        MoviePlayer::Shutdown();
        FEStateManager::MovieComplete();
    }
    return false;
}

// One field of the screen: the 2-D frame shown, then the time of a field passes.
void DrawFrame(int pass) {
    cFEng::mInstance->TickSinglePackage(kDiscErrorPackage, pass);
    eSetOrthographicMatrixToHW();
    vsVtxAttrFmt(0);
    eInitGXlite();
    eBeginScene();
    if (FEManager::mInstance) FEManager::mInstance->Render();
    eEndScene();
    gDiscErrorFieldWait();
}

} // namespace

const char16_t* DiscErrorMessage(int language, int message) {
    if (language < 0 || language >= kDiscErrorLanguages) language = 0;
    if (message < 0 || message >= kDiscErrorMessages) message = 0;
    return kMessages[language][message];
}

void RunDVDErrorTask() {
    if (InDVDErrorTask) return;
    InDVDErrorTask = true;
    for (int pass = 0;; ++pass) {
        // Each pass of the screen looks for the disc again; the first keeps
        // what its frame was told, wherever in the frame the task runs.
        if (pass > 0) TellDriveOfHostDisc();
        // Input is the frame's own until the screen takes over: the task also
        // runs at sync-task times, which follow the wall clock, and input read
        // there would not come back at the same point of a replay.
        if (pass > 0 || g_discErrorOccured) {
            IOModule::GetIOModule()->Update();
            if (cFEngJoyInput::mInstance) cFEngJoyInput::mInstance->HandleJoy();
        }
        if (MemcardBusy()) {
            // A press while saving is carried out once the card is idle.
            if (OSGetResetButtonState()) {
                sPressedWhileSaving = true;
            } else if (sPressedWhileSaving) {
                sPressedWhileSaving = false;
                ++sQueuedResets;
            }
            TellErrorShown();
        } else {
            if (g_discErrorOccured) {
                bSyncTaskRun();
                TellErrorShown();
                DVDCheckDiskAsync(nullptr, nullptr);
                const u32 stop[4] = {PAD_MOTOR_STOP_HARD, PAD_MOTOR_STOP_HARD, PAD_MOTOR_STOP_HARD, PAD_MOTOR_STOP_HARD};
                PADControlAllMotors(stop);
            }
            ServeResetButton();
            if (WiiHomeMenu::mObj) {
                if (WiiHomeMenu::mObj->mReturnToMenu) Request(100);
                if (WiiHomeMenu::mObj->mReset) Request(0);
            }
            int toMenu = 0;
            if (gTheDALManager.GetInt(kDalMemcardToMenu, toMenu) && toMenu != 0) Request(100);
            if (PowerButtonPressed) sResetMode = 2;
            const s32 status = DVDGetDriveStatus();
            // The power button is honoured in every drive state: the fatal
            // screen asks for the power to be turned off.
            if (sResetMode != -1 && (status != kDvdDriveFatal || sResetMode == 2)) {
                int mode = sResetMode;
                sResetMode = -1;
                // A restart would need the disc that went missing.
                if (mode == 0 && sDiscMissingSeen) mode = 100;
                CheckReset(mode);
            }
            sMessage = MessageFor(status);
            if (MemcardBusy() || (MemcardFlowPresence::sInstance && MemcardFlowPresence::sInstance->mState != -1))
                break;
            if (ValidDVDErrorState(status) != 0) {
                ShowError(status);
            } else if (g_discErrorOccured) {
                ClearError(status, pass);
            }
        }
        if (!g_discErrorOccured) break;
        if (gDiscErrorPassHook) gDiscErrorPassHook(pass);
        DrawFrame(pass);
    }
    // A task run that ends with the screen gone forgets the missing disc.
    if (!g_discErrorOccured) sDiscMissingSeen = false;
    InDVDErrorTask = false;
}

int DiscErrorResetMode() { return sResetMode; }

void DiscErrorResetForTests() {
    sResetMode = -1;
    sResetPressed = sPressedWhileSaving = false;
    sQueuedResets = 0;
    sDiscMissingSeen = false;
    sMessage = 0;
    g_discErrorOccured = false;
    g_discErrorNumber = 0;
    g_discErrorFrames = 0;
    PowerButtonPressed = false;
}
