// The registration tables: every object, controller and state class with its
// class id, name and parent, in the order the choice of class relies on.
#include "audio/system/sound_classes.h"

#include "audio/system/sound_parts.h"

#include "audio/mixer/mix_shape.h"
#include "audio/system/uqx_sound.h"
#include "data/dal_manager.h"
#include "foundation/math/bmath.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/nis.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Placement new on a block from the audio allocator, labelled with the class's own name. A
// non-zero fromTop is passed on as true, and a failed allocation gives null without running a
// constructor, so whoever calls through a TypeInfo must be ready for null. T is
// default-initialised, not zeroed: a member without an initialiser starts with whatever the block
// held.
template <class T>
SndBase* CreateSnd(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) T : nullptr;
}

// The counterpart of CreateSnd for state classes, taking its label from s_StateInfo. A class that
// declares no s_StateInfo of its own would be allocated under its parent's name.
template <class T>
CSTATE_Base* CreateStateOf(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(T), T::s_StateInfo.mName, fromTop != 0);
    return place ? ::new (place) T : nullptr;
}

// The controllers a car's sound objects ask for, in their order, so that a
// car state holds the controllers its sounds will read before the sounds
// themselves are built.
struct ShellControllerList {
    // Compared by exact spelling, case included, with the name in the class's TypeInfo. Renaming
    // one side alone raises no error; the class simply asks for no controllers.
    const char* mName;
    // The numbers agree with bits 4 and up of the controller ids in the 0x0002 group: 19 is 0x13,
    // as in 0x00020130 for SFXCTL_Drivetrain, and 5 is 0x00020050 for SFXCTL_3DCarPos. Five
    // controllers and the closing -1 fill the array, as SFXOBJ_Skids does; a longer list needs a
    // larger array and a larger bound in ShellController.
    int mIndices[6]; // -1 ends the list
};
// Entries shorter than six are padded with zeros after the -1, and zero is not an end mark.
// CARSFX_Nitrous is stored as 5, -1, 0, 0, 0, 0, so a reader has to stop at the first -1.
constexpr ShellControllerList kShellControllers[] = {
    {"CARSFX_AEMSEngine", {2, 5, -1}},
    {"CARSFX_SingleQuentaEng", {2, 3, 4, 5, 19, -1}},
    {"CARSFX_DualQuentaEng", {2, 3, 4, 5, 19, -1}},
    {"SFXOBJ_Induction", {18, 5, 2, -1}},
    {"CARSFX_Nitrous", {5, -1}},
    {"SFXOBJ_Sputter", {19, 5, 2, -1}},
    {"SFXOBJ_Damage", {5, 2, -1}},
    {"SFXOBJ_Drivetrain", {19, 5, 2, -1}},
    {"SFXOBJ_Skids", {1, 12, 13, 14, 15, -1}},
    {"SFXOBJ_RollFX", {1, 10, 11, -1}},
    {"SFXOBJ_BodyFX", {1, 10, 11, -1}},
    {"SFXObj_Reverb", {4, -1}},
};

// Answers the i-th controller a class wants, so a caller counts i up from 0 until it gets -1. For
// SFXOBJ_RollFX the answers run 1, 10, 11, -1.
int ShellController(const char* name, int i) {
    if (i < 0 || i >= 6) return -1;
    // A linear search by name on each call; the lists are few and short.
    for (const ShellControllerList& l : kShellControllers)
        if (std::strcmp(l.mName, name) == 0) return l.mIndices[i];
    // A class without a list gets -1 at once, which reads the same as an empty list.
    return -1;
}

// A class whose sound comes later: it sounds nothing, and asks for the
// controllers its sound object will.
template <const SndBase::TypeInfo& Info, class Base>
class Shell final : public Base {
public:
    // Hides the s_TypeInfo inherited from Base, so that CreateSnd labels the block with the
    // shell's name and not with that of CARSFX or SFXCTL.
    static constexpr const SndBase::TypeInfo& s_TypeInfo = Info;
    const SndBase::TypeInfo* GetTypeInfo() const override { return &Info; }
    // Everything else, updates included, comes from Base. A shell built on SFXCTL_3DObjPos
    // therefore still runs the positional update.
    int GetController(int i) override { return ShellController(Info.mName, i); }
};

// A class provided from above in place of the table's entry of its name.
const SndBase::TypeInfo* Provided(const SndBase::TypeInfo* entry) {
    // Matched by name alone. The lookup is made while RegisterSFX runs, so a class has to be
    // provided before that to take the entry's place.
    const SndBase::TypeInfo* p = CSTATEMGR_Base::ProvidedClass(entry->mName);
    return p ? p : entry;
}

// Each entry and its Shell refer to each other: the class takes the object as a template argument,
// and the object holds the address of the function that creates the class. These declarations give
// the objects names ahead of the definitions, and since only addresses are involved nothing
// depends on which one is initialised first.
extern const SndBase::TypeInfo kCARSFX_PreColWoosh;
extern const SndBase::TypeInfo kSFXOBJ_Skids;
extern const SndBase::TypeInfo kSFXOBJ_RollFX;
extern const SndBase::TypeInfo kSFXOBJ_BodyFX;
extern const SndBase::TypeInfo kSFXOBJ_Induction;
extern const SndBase::TypeInfo kSFXObj_Woosh;
extern const SndBase::TypeInfo kCARSFX_SingleQuentaEng;
extern const SndBase::TypeInfo kCARSFX_DualQuentaEng;
extern const SndBase::TypeInfo kCARSFX_AEMSEngine;
extern const SndBase::TypeInfo kCARSFX_Nitrous;
extern const SndBase::TypeInfo kSFXOBJ_Sputter;
extern const SndBase::TypeInfo kSFXObj_Ambience;
extern const SndBase::TypeInfo kSFXObj_Collision;
extern const SndBase::TypeInfo kSFX_Common;
extern const SndBase::TypeInfo kSFXObj_Speech;
extern const SndBase::TypeInfo kSFXObj_FEHUD;
extern const SndBase::TypeInfo kSFXObj_Music;
extern const SndBase::TypeInfo kSFXObj_Reverb;
extern const SndBase::TypeInfo kSFXObj_WorldObject;
extern const SndBase::TypeInfo kSFXOBJ_Damage;
extern const SndBase::TypeInfo kSFXOBJ_Drivetrain;
extern const SndBase::TypeInfo kSFXOBJ_WindNoise;
extern const SndBase::TypeInfo kSFXOBJ_WindWeather;
extern const SndBase::TypeInfo kSFXOBJ_WindTunnel;
extern const SndBase::TypeInfo kSFXCTL_Music;
extern const SndBase::TypeInfo kSFXCTL_Engine;
extern const SndBase::TypeInfo kSFXCTL_HybridMotor;
extern const SndBase::TypeInfo kSFXCTL_Physics;
extern const SndBase::TypeInfo kSFXCTL_Induction;
extern const SndBase::TypeInfo kSFXCTL_Wheel;
extern const SndBase::TypeInfo kSFXCTL_Tunnel;
extern const SndBase::TypeInfo kSFXCTL_3DColPos;
extern const SndBase::TypeInfo kSFXCTL_3DScrapePos;
extern const SndBase::TypeInfo kSFXCTL_3DFountainPos;
extern const SndBase::TypeInfo kSFXCTL_3DWooshPos;
extern const SndBase::TypeInfo kSFXCTL_Drivetrain;
extern const SndBase::TypeInfo kSFXCTL_3DFrontRightWheelPos;
extern const SndBase::TypeInfo kSFXCTL_3DFrontLeftWheelPos;
extern const SndBase::TypeInfo kSFXCTL_3DRearRightWheelPos;
extern const SndBase::TypeInfo kSFXCTL_3DRearLeftWheelPos;
extern const SndBase::TypeInfo kSFXCTL_3DRightWheelPos;
extern const SndBase::TypeInfo kSFXCTL_3DLeftWheelPos;
extern const SndBase::TypeInfo kSFXCTL_3DRightWindPos;
extern const SndBase::TypeInfo kSFXCTL_3DLeftWindPos;
extern const SndBase::TypeInfo kSFXCTL_3DVoiceActorPos;
extern const SndBase::TypeInfo kSFXCTL_GameFlow;

// The upper half of an id agrees with that of a state class: 0x0002 with UqXTunerCar, 0x0006 with
// CSTATE_Collision, 0x0101 with CSTATE_Music. Objects and controllers are numbered separately, so
// 0x00020020 is both CARSFX_DualQuentaEng and SFXCTL_Engine; an id is unique only within its own
// kind.
const SndBase::TypeInfo kCARSFX_PreColWoosh{0x000200E0, "CARSFX_PreColWoosh", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kCARSFX_PreColWoosh, CARSFX>>};
const SndBase::TypeInfo kSFXOBJ_Skids{0x00020070, "SFXOBJ_Skids", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_Skids, CARSFX>>};
const SndBase::TypeInfo kSFXOBJ_RollFX{0x00020080, "SFXOBJ_RollFX", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_RollFX, CARSFX>>};
const SndBase::TypeInfo kSFXOBJ_BodyFX{0x00020120, "SFXOBJ_BodyFX", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_BodyFX, CARSFX>>};
const SndBase::TypeInfo kSFXOBJ_Induction{0x00020030, "SFXOBJ_Induction", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_Induction, CARSFX>>};
const SndBase::TypeInfo kSFXObj_Woosh{0x00070000, "SFXObj_Woosh", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFXObj_Woosh, SFX_Base>>};
const SndBase::TypeInfo kCARSFX_SingleQuentaEng{0x00020010, "CARSFX_SingleQuentaEng", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kCARSFX_SingleQuentaEng, CARSFX>>};
const SndBase::TypeInfo kCARSFX_DualQuentaEng{0x00020020, "CARSFX_DualQuentaEng", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kCARSFX_DualQuentaEng, CARSFX>>};
const SndBase::TypeInfo kCARSFX_AEMSEngine{0x00020000, "CARSFX_AEMSEngine", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kCARSFX_AEMSEngine, CARSFX>>};
const SndBase::TypeInfo kCARSFX_Nitrous{0x00020040, "CARSFX_Nitrous", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kCARSFX_Nitrous, CARSFX>>};
const SndBase::TypeInfo kSFXOBJ_Sputter{0x00020050, "SFXOBJ_Sputter", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_Sputter, CARSFX>>};
const SndBase::TypeInfo kSFXObj_Ambience{0x00000010, "SFXObj_Ambience", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFXObj_Ambience, SFX_Base>>};
const SndBase::TypeInfo kSFXObj_Collision{0x00060000, "SFXObj_Collision", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFXObj_Collision, SFX_Base>>};
const SndBase::TypeInfo kSFX_Common{0x00000030, "SFX_Common", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFX_Common, SFX_Base>>};
const SndBase::TypeInfo kSFXObj_Speech{0x00000000, "SFXObj_Speech", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFXObj_Speech, SFX_Base>>};
const SndBase::TypeInfo kSFXObj_FEHUD{0x00000060, "SFXObj_FEHUD", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFXObj_FEHUD, SFX_Base>>};
const SndBase::TypeInfo kSFXObj_Music{0x01010000, "SFXObj_Music", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFXObj_Music, SFX_Base>>};
// A CARSFX in the car group, although its name is spelled like those of the SFX_Base objects. The
// spelling matters because kShellControllers looks it up.
const SndBase::TypeInfo kSFXObj_Reverb{0x000200D0, "SFXObj_Reverb", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXObj_Reverb, CARSFX>>};
const SndBase::TypeInfo kSFXObj_WorldObject{0x00050000, "SFXObj_WorldObject", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFXObj_WorldObject, SFX_Base>>};
const SndBase::TypeInfo kSFXOBJ_Damage{0x00020110, "SFXOBJ_Damage", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_Damage, CARSFX>>};
const SndBase::TypeInfo kSFXOBJ_Drivetrain{0x00020100, "SFXOBJ_Drivetrain", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_Drivetrain, CARSFX>>};
const SndBase::TypeInfo kSFXOBJ_WindNoise{0x00020090, "SFXOBJ_WindNoise", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_WindNoise, CARSFX>>};
const SndBase::TypeInfo kSFXOBJ_WindWeather{0x000200A0, "SFXOBJ_WindWeather", &CARSFX::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_WindWeather, CARSFX>>};
// Unlike the other wind objects this one derives from SFX_Base and has 0x0000 in its upper half,
// the group of CSTATE_Main and not that of the car.
const SndBase::TypeInfo kSFXOBJ_WindTunnel{0x00000130, "SFXOBJ_WindTunnel", &SFX_Base::s_TypeInfo, &CreateSnd<Shell<kSFXOBJ_WindTunnel, SFX_Base>>};
const SndBase::TypeInfo kSFXCTL_Music{0x01010000, "SFXCTL_Music", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_Music, SFXCTL>>};
const SndBase::TypeInfo kSFXCTL_Engine{0x00020020, "SFXCTL_Engine", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_Engine, SFXCTL>>};
const SndBase::TypeInfo kSFXCTL_HybridMotor{0x00020030, "SFXCTL_HybridMotor", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_HybridMotor, SFXCTL>>};
const SndBase::TypeInfo kSFXCTL_Physics{0x00020000, "SFXCTL_Physics", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_Physics, SFXCTL>>};
const SndBase::TypeInfo kSFXCTL_Induction{0x00020120, "SFXCTL_Induction", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_Induction, SFXCTL>>};
const SndBase::TypeInfo kSFXCTL_Wheel{0x00020010, "SFXCTL_Wheel", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_Wheel, SFXCTL>>};
const SndBase::TypeInfo kSFXCTL_Tunnel{0x00020040, "SFXCTL_Tunnel", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_Tunnel, SFXCTL>>};
// From here on, the shells whose parent is SFXCTL_3DObjPos inherit its UpdateParams. While no
// position vector is assigned to them they report the "no position" values and keep their active
// flag clear.
const SndBase::TypeInfo kSFXCTL_3DColPos{0x00060000, "SFXCTL_3DColPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DColPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DScrapePos{0x00060010, "SFXCTL_3DScrapePos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DScrapePos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DFountainPos{0x00050000, "SFXCTL_3DFountainPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DFountainPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DWooshPos{0x00070000, "SFXCTL_3DWooshPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DWooshPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_Drivetrain{0x00020130, "SFXCTL_Drivetrain", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_Drivetrain, SFXCTL>>};
const SndBase::TypeInfo kSFXCTL_3DFrontRightWheelPos{0x000200D0, "SFXCTL_3DFrontRightWheelPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DFrontRightWheelPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DFrontLeftWheelPos{0x000200C0, "SFXCTL_3DFrontLeftWheelPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DFrontLeftWheelPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DRearRightWheelPos{0x000200E0, "SFXCTL_3DRearRightWheelPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DRearRightWheelPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DRearLeftWheelPos{0x000200F0, "SFXCTL_3DRearLeftWheelPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DRearLeftWheelPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DRightWheelPos{0x000200A0, "SFXCTL_3DRightWheelPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DRightWheelPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DLeftWheelPos{0x000200B0, "SFXCTL_3DLeftWheelPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DLeftWheelPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DRightWindPos{0x00020110, "SFXCTL_3DRightWindPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DRightWindPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DLeftWindPos{0x00020100, "SFXCTL_3DLeftWindPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DLeftWindPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_3DVoiceActorPos{0x00000030, "SFXCTL_3DVoiceActorPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_3DVoiceActorPos, SFXCTL_3DObjPos>>};
const SndBase::TypeInfo kSFXCTL_GameFlow{0x00000040, "SFXCTL_GameFlow", &SFXCTL::s_TypeInfo, &CreateSnd<Shell<kSFXCTL_GameFlow, SFXCTL>>};

} // namespace

// Bases that are never registered, and classes that exist but are not.
const SndBase::TypeInfo CARSFX::s_TypeInfo{SndBase::kAbstractClassID, "CARSFX", &SFX_Base::s_TypeInfo, nullptr};
// Has a create function but is absent from the list in RegisterSFX, so registration never offers
// it.
const SndBase::TypeInfo SFXObj_Movies::s_TypeInfo{0x00000020, "SFXObj_Movies", &SFX_Base::s_TypeInfo, &CreateSnd<SFXObj_Movies>};
const SndBase::TypeInfo SFXCTL_3DObjPos::s_TypeInfo{0x00020080, "SFXCTL_3DObjPos", &SFXCTL::s_TypeInfo, &CreateSnd<SFXCTL_3DObjPos>};
// Refers to the entry of SFXCTL_3DCarPos, which is defined further down. Only its address is
// taken, so the order of the definitions does no harm.
const SndBase::TypeInfo SFXCTL_3DFrontPos::s_TypeInfo{0x00020070, "SFXCTL_3DFrontPos", &SFXCTL_3DCarPos::s_TypeInfo, &CreateSnd<SFXCTL_3DFrontPos>};

const SndBase::TypeInfo SFXCTL_MasterVol::s_TypeInfo{0x00000000, "SFXCTL_MasterVol", &SFXCTL::s_TypeInfo, &CreateSnd<SFXCTL_MasterVol>};
const SndBase::TypeInfo SFXCTL_GameState::s_TypeInfo{0x00000010, "SFXCTL_GameState", &SFXCTL::s_TypeInfo, &CreateSnd<SFXCTL_GameState>};
const SndBase::TypeInfo SFXObj_NISStream::s_TypeInfo{0x00000040, "SFXObj_NISStream", &SFX_Base::s_TypeInfo, &CreateSnd<SFXObj_NISStream>};
const SndBase::TypeInfo SFXCTL_3DCarPos::s_TypeInfo{0x00020050, "SFXCTL_3DCarPos", &SFXCTL_3DObjPos::s_TypeInfo, &CreateSnd<SFXCTL_3DCarPos>};
const SndBase::TypeInfo SFXCTL_3DRearPos::s_TypeInfo{0x00020060, "SFXCTL_3DRearPos", &SFXCTL_3DCarPos::s_TypeInfo, &CreateSnd<SFXCTL_3DRearPos>};

// Shares the id 0x00020000 with UqXTunerCar and has no create function. It serves as the parent
// link for the two tuner cars and must stay out of RegisterStates, where it would compete for that
// id with nothing to create.
const CSTATE_Base::StateInfo UqXCar::s_StateInfo{0x00020000, "UqXCar", &CSTATE_Base::s_StateInfo, nullptr};
const CSTATE_Base::StateInfo UqXAITunerCar::s_StateInfo{0x00030000, "UqXAITunerCar", &UqXCar::s_StateInfo, &CreateStateOf<UqXAITunerCar>};
const CSTATE_Base::StateInfo UqXTunerCar::s_StateInfo{0x00020000, "UqXTunerCar", &UqXCar::s_StateInfo, &CreateStateOf<UqXTunerCar>};
const CSTATE_Base::StateInfo CSTATE_Collision::s_StateInfo{0x00060000, "CSTATE_Collision", &CSTATE_Base::s_StateInfo, &CreateStateOf<CSTATE_Collision>};
const CSTATE_Base::StateInfo CSTATE_Main::s_StateInfo{0x00000000, "CSTATE_Main", &CSTATE_Base::s_StateInfo, &CreateStateOf<CSTATE_Main>};
const CSTATE_Base::StateInfo CSTATE_DriveBy::s_StateInfo{0x00070000, "CSTATE_DriveBy", &CSTATE_Base::s_StateInfo, &CreateStateOf<CSTATE_DriveBy>};
const CSTATE_Base::StateInfo CSTATE_Music::s_StateInfo{0x01010000, "CSTATE_Music", &CSTATE_Base::s_StateInfo, &CreateStateOf<CSTATE_Music>};
const CSTATE_Base::StateInfo CSTATE_WorldObject::s_StateInfo{0x00050000, "CSTATE_WorldObject", &CSTATE_Base::s_StateInfo, &CreateStateOf<CSTATE_WorldObject>};

void CSTATEMGR_Base::RegisterStates() {
    // The sequence is part of the behaviour, so a new state class needs a deliberate place in it.
    // UqXAITunerCar comes before UqXTunerCar.
    for (const CSTATE_Base::StateInfo* s : {&UqXAITunerCar::s_StateInfo, &UqXTunerCar::s_StateInfo, &CSTATE_Collision::s_StateInfo, &CSTATE_Main::s_StateInfo, &CSTATE_DriveBy::s_StateInfo, &CSTATE_Music::s_StateInfo, &CSTATE_WorldObject::s_StateInfo})
        RegisterSTATE(s);
    // RegisterSFX raises the same counter, so one full registration adds two.
    ++sRegistrations;
}

// Registers the object and controller classes through the one-argument overloads. The arrays hold
// the built-in entries and are never altered; replacements are looked up afresh on each call, and
// a provided class takes the same position in the order as the entry it replaces.
void CSTATEMGR_Base::RegisterSFX() {
    static const SndBase::TypeInfo* const objects[] = {&kCARSFX_PreColWoosh, &kSFXOBJ_Skids, &kSFXOBJ_RollFX, &kSFXOBJ_BodyFX, &kSFXOBJ_Induction, &kSFXObj_Woosh, &kCARSFX_SingleQuentaEng, &kCARSFX_DualQuentaEng, &kCARSFX_AEMSEngine, &kCARSFX_Nitrous, &kSFXOBJ_Sputter, &kSFXObj_Ambience, &kSFXObj_Collision, &kSFX_Common, &kSFXObj_Speech, &kSFXObj_FEHUD, &kSFXObj_Music, &SFXObj_NISStream::s_TypeInfo, &kSFXObj_Reverb, &kSFXObj_WorldObject, &kSFXOBJ_Damage, &kSFXOBJ_Drivetrain, &kSFXOBJ_WindNoise, &kSFXOBJ_WindWeather, &kSFXOBJ_WindTunnel};
    static const SndBase::TypeInfo* const controllers[] = {&kSFXCTL_Music, &kSFXCTL_Engine, &kSFXCTL_HybridMotor, &kSFXCTL_Physics, &kSFXCTL_Induction, &kSFXCTL_Wheel, &kSFXCTL_Tunnel, &SFXCTL_MasterVol::s_TypeInfo, &SFXCTL_GameState::s_TypeInfo, &SFXCTL_3DCarPos::s_TypeInfo, &SFXCTL_3DRearPos::s_TypeInfo, &kSFXCTL_3DColPos, &kSFXCTL_3DScrapePos, &kSFXCTL_3DFountainPos, &kSFXCTL_3DWooshPos, &kSFXCTL_Drivetrain, &kSFXCTL_3DFrontRightWheelPos, &kSFXCTL_3DFrontLeftWheelPos, &kSFXCTL_3DRearRightWheelPos, &kSFXCTL_3DRearLeftWheelPos, &kSFXCTL_3DRightWheelPos, &kSFXCTL_3DLeftWheelPos, &kSFXCTL_3DRightWindPos, &kSFXCTL_3DLeftWindPos, &kSFXCTL_3DVoiceActorPos, &kSFXCTL_GameFlow};
    // Objects and controllers go through different functions because their ids overlap. Passing an
    // entry to the wrong one would bring in an id that may already belong to another class.
    for (const SndBase::TypeInfo* o : objects) RegisterSFX(Provided(o));
    for (const SndBase::TypeInfo* c : controllers) RegisterSFXCTL(Provided(c));
    ++sRegistrations;
}

// ---- The car's rear and front points --------------------------------------------------------

namespace {
// Takes the first three components of a matrix row and drops the fourth. The callers below use row
// 3 of a car's matrix as its position and row 0 as its forward direction.
bVector3 Row(const bMatrix4& m, int r) { return bVector3(m[r].x, m[r].y, m[r].z); }

// The car's distance to its listener's camera, less a metre.
float CameraDistanceLessAMetre(const SndBase& c, const bVector3& pos) {
    // The owner's state number selects the listener and is held to 0 or 1 before it indexes the
    // camera positions; state 3 reads camera 1. Without an owner the first camera is used.
    int l = c.GetOwner() ? c.GetOwner()->GetStateNumber() : 0;
    l = l < 0 ? 0 : l > 1 ? 1 : l;
    const bVector3& cam = SndCamera::m_CurCamPos[l];
    const float dx = pos.x - cam.x, dy = pos.y - cam.y, dz = pos.z - cam.z;
    // Negative when the camera is closer than a metre: 0.4 away gives -0.6. Both callers rely on
    // the sign.
    return std::sqrt(dx * dx + dy * dy + dz * dz) - 1.0f;
}

// Moves from pos along forward by offset, where a negative offset lies behind the car. The forward
// vector is used as it is, so the offset is a true distance only if that vector has unit length.
void PlaceAlong(bVector3& point, const bVector3& pos, const bVector3& forward, float offset) {
    point = bVector3(pos.x + forward.x * offset, pos.y + forward.y * offset, pos.z + forward.z * offset);
}

// Without a car state the answer is 0, which the rear and front points treat like view 1.
int POVType(const SndBase& c) { return c.GetCarState() ? c.GetCarState()->GetPOVType() : 0; }
} // namespace

// Null if either the car state or its audio state is absent, so each caller tests the result
// before reading the matrix.
UqX_CarState* SFXCTL_3DCarPos::CarAudioState() const { return GetCarState() ? GetCarState()->GetCarAudioState() : nullptr; }

// The point rests at the origin until the first update that finds a car.
void SFXCTL_3DRearPos::InitSFX() {
    SndBase::InitSFX();
    mPoint = bVector3(0.0f, 0.0f, 0.0f);
}

// Chooses how far along the car's forward axis the point sits, then leaves the placing of vectors
// and the mixer inputs to PlaceAndUpdate.
void SFXCTL_3DRearPos::UpdateParams(float dt) {
    const UqX_CarState* car = CarAudioState();
    // With no car there is no matrix to read; the base update still runs, so the mixer inputs are
    // refreshed from the vectors assigned earlier, or show "no position" if there are none.
    if (!car) return SFXCTL_3DObjPos::UpdateParams(dt);
    const bVector3 pos = Row(car->mMatrix, 3), forward = Row(car->mMatrix, 0);
    const int kind = GetRuntimeKind();
    float offset;
    if (kind == 3 || kind == 4) {
        offset = -4.0f;
    } else if (kind == 2 && (POVType(*this) == 0 || POVType(*this) == 1)) {
        offset = -2.0f;
    } else {
        const float d = CameraDistanceLessAMetre(*this, pos);
        // Never above zero, so the rear point cannot move ahead of the car's own position. A
        // camera 6 away gives d = 5 and an offset of 0; one 0.4 away gives -0.6.
        offset = d <= 0.0f ? d : 0.0f;
    }
    PlaceAlong(mPoint, pos, forward, offset);
    // PlaceAndUpdate and not SFXCTL_3DCarPos::UpdateParams, which would overwrite mPoint with the
    // car's position.
    PlaceAndUpdate(dt);
}

void SFXCTL_3DFrontPos::InitSFX() {
    SndBase::InitSFX();
    mPoint = bVector3(0.0f, 0.0f, 0.0f);
}

void SFXCTL_3DFrontPos::UpdateParams(float dt) {
    const UqX_CarState* car = CarAudioState();
    if (!car) return SFXCTL_3DObjPos::UpdateParams(dt);
    const bVector3 pos = Row(car->mMatrix, 3), forward = Row(car->mMatrix, 0);
    // The usual place is 2 ahead of the car; the camera is consulted only for runtime kind 2 in
    // views 0 and 1, the very case in which the rear point uses a fixed offset.
    float offset = 2.0f;
    if (GetRuntimeKind() == 2 && (POVType(*this) == 0 || POVType(*this) == 1)) {
        const float d = CameraDistanceLessAMetre(*this, pos);
        // Keeps the point from lying further ahead than the camera distance less a metre. A camera
        // 1.5 away gives 0.5, one 5 away gives the full 2, and one 0.4 away gives -0.6, slightly
        // behind.
        offset = d < 2.0f ? d : 2.0f;
    }
    PlaceAlong(mPoint, pos, forward, offset);
    PlaceAndUpdate(dt);
}

// ---- The main state's volume and game-state inputs ----------------------------------------

namespace {
// A write is dropped silently when the object has no mixer connection, so callers need no test of
// their own.
void SetMixInput(const SndBase& c, int slot, int value) {
    if (Velmoro::DMixIO* io = c.GetDMixIOPtr()) io->SetDMixInput(slot, value);
}
// An option no one answers counts as full volume.
float VolumeOption(int id) {
    float v = 1.0f;
    // Full volume is set again here in case the failed call wrote to v.
    if (!gTheDALManager.GetFloat(id, v)) v = 1.0f;
    // Attenuation scales these values to 32767, so a stored option outside 0 to 1 must not get
    // through.
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

SFXCTL_MasterVol::SFXCTL_MasterVol() {
    for (int& v : GameFlowSndState) v = 0;
    // The handler is bound to this object, which is why the destructor has to remove it: a message
    // arriving later would otherwise call into a destroyed controller.
    mPostRaceHandler = Verude::Handler::Create<MNotifyMusicFlow>(this, &SFXCTL_MasterVol::MessagePostRace,
                                                                 Verude::kPortPostRaceFlow, 0);
    if (mPostRaceHandler) Verude::Handler::SetIDFilter(static_cast<Verude::HHANDLER>(mPostRaceHandler), false);
}

SFXCTL_MasterVol::~SFXCTL_MasterVol() {
    if (mPostRaceHandler) Verude::Handler::Destroy(static_cast<Verude::HHANDLER>(mPostRaceHandler));
}

void SFXCTL_MasterVol::MessagePostRace(const MNotifyMusicFlow& message) {
    // Slot 9 is written here and skipped by UpdateParams, so a part stays in force until the next
    // message. Negative parts become 0.
    SetMixInput(*this, 9, std::max(0, int(message.GetPart())));
}

// The result grows as the sound gets quieter: 0 is full volume and 32767 is silence. The master
// option is bent by the mixer's curve while the channel option stays linear. With the shaped
// master at 1, a channel option of 0.5 gives 16383; a channel option of 0 gives 32767 whatever the
// master.
int SFXCTL_MasterVol::Attenuation(float masterOption, float channelOption) {
    const float master = float(ZqfMixShape::GetCurveOutput(eMIX_COS_RISE, int(32767.0f * masterOption), false)) / 32767.0f;
    return int(32767.0f * (1.0f - master * channelOption));
}

// Rewrites every slot from 0 to 14 except 9 on each update, so no flag outlives its condition.
// Yes-or-no inputs use 32767 for yes and 0 for no.
void SFXCTL_MasterVol::UpdateParams(float) {
    const float master = VolumeOption(kOptionMaster);
    int last = 0;
    for (int i = 0; i < 5; ++i) {
        last = Attenuation(master, VolumeOption(kVolumeOptions[i]));
        SetMixInput(*this, i, last);
    }
    // Slot 5 has no option of its own and repeats the fifth channel's value from slot 4.
    SetMixInput(*this, 5, last);
    SetMixInput(*this, 6, g_UqXIsPaused() ? 32767 : 0);
    // The game's calls are optional function pointers; one that is not set counts as "no".
    const bool movie = gUqXSoundGameCalls.mIsMoviePlaying && gUqXSoundGameCalls.mIsMoviePlaying();
    SetMixInput(*this, 7, movie ? 32767 : 0);
    // A tracking camera's moment may slow the simulation: its speed factor is heard.
    if (SndCamera::m_CurCamState[0] == SndCamera::kTrackCar) {
        const float speed = Sim::GetRired();
        SetMixInput(*this, 8, 32767);
        // Half speed gives 16383. Factors above 1 are capped at 32767, the value that slot 11 also
        // has at normal speed.
        SetMixInput(*this, 11, std::min(32767, int(32767.0f * speed)));
        // The margin below 1 keeps a factor that is merely rounded from counting as slow motion.
        SetMixInput(*this, 13, speed < 0.99f ? 32767 : 0);
    } else {
        // Puts the three slots back to normal speed, so that leaving the tracking camera in mid
        // slow motion does not leave the mix slowed.
        SetMixInput(*this, 8, 0);
        SetMixInput(*this, 11, 32767);
        SetMixInput(*this, 13, 0);
    }
    const bool boss = gUqXSoundGameCalls.mIsBossRace && gUqXSoundGameCalls.mIsBossRace();
    SetMixInput(*this, 10, boss ? 32767 : 0);
    // Exists is tested first, so Get is not called when there is no scene to ask.
    SetMixInput(*this, 12, INIS::Exists() && INIS::Get()->GetType() == SndCamera::kCinematicType ? 32767 : 0);
    int split = 0;
    gTheDALManager.GetInt(kOptionSplitScreen, split);
    SetMixInput(*this, 14, split != 0 ? 32767 : 0);
}

void SFXCTL_GameState::UpdateMixerOutputs() {
    // Bit i of the state mask drives slot i, for bits 0 to 14. A mask of 5 sets slots 0 and 2 to
    // 32767 and the rest to 0; higher bits have no effect here.
    for (int i = 0; i < 15; ++i) SetMixInput(*this, i, (g_ActiveSFXStates >> i) & 1u ? 32767 : 0);
}

// ---- Positional controllers ------------------------------------------------------------------

void SFXCTL_3DObjPos::SetInput(int slot, int value) const {
    if (Velmoro::DMixIO* io = GetDMixIOPtr()) io->SetDMixInput(slot, value);
}

// A measured distance is never negative, so -1 cannot be mistaken for an object at the listener's
// own position, which reads 0.
void SFXCTL_3DObjPos::NoPosition() const {
    SetInput(kInCamAzimuth, 0);
    SetInput(kInCamDistance, -1);
    SetInput(kInCarAzimuth, 0);
    SetInput(kInCarDistance, -1);
}

// The clockwise angle from ahead to the object, seen with x to the right and y up, in units of
// 65536 to a turn. ahead must have unit length, or the product handed to bASin can leave the range
// of a sine.
int SFXCTL_3DObjPos::Azimuth(const bVector2& object, const bVector2& from, const bVector2& ahead) {
    float dx = object.x - from.x, dy = object.y - from.y;
    const float l = std::sqrt(dx * dx + dy * dy);
    // With the object exactly at from there is no direction: both parts stay zero, the division is
    // avoided, and the result is a quarter turn, 16384.
    if (l > 0.0f) dx /= l, dy /= l;
    // A quarter turn less the arcsine is the arccosine, from 0 straight ahead to 32768 straight
    // behind.
    const int a = (16384 - int(bASin(dx * ahead.x + dy * ahead.y))) & 0xFFFF;
    // The arccosine cannot tell the sides apart; the sign of the cross product does. With ahead
    // (1, 0), an object towards (0, -1) gives 16384 and one towards (0, 1) gives 49151.
    // Subtracting from 65535 and not 65536 keeps the result within 16 bits when a is 0.
    return dx * ahead.y - dy * ahead.x < 0.0f ? 65535 - a : a;
}

void SFXCTL_3DObjPos::UpdateParams(float dt) {
    Velmoro::DMixIO* io = GetDMixIOPtr();
    // The flags are read back from the mixer input so that only the active bit changes here and
    // the flip bits set by DopplerStep survive.
    const u32 flags = io ? u32(io->GetDMixInput(kInFlags)) : 0u;
    if (!mPosition) {
        NoPosition();
        SetInput(kInFlags, int(flags & ~kFlagActive));
        return;
    }
    SetInput(kInFlags, int(flags | kFlagActive));
    SetInput(kInListener, mListener);
    // Has to precede DopplerStep, which measures against the listener chosen here. DopplerStep
    // also reads mPosition without a test and relies on the early return above.
    Generate3DParams(0);
    DopplerStep(dt);
}

// The argument does not affect the outcome: a single view uses listener 0, and split screen picks
// the player whose car is nearer to the object.
void SFXCTL_3DObjPos::Generate3DParams(int listener) {
    if (!mPosition) return;
    const bool split = g_pUqXSound && g_pUqXSound->GetSplitScreen() != 0;
    if (!split) {
        listener = 0;
    } else {
        const bVector2 at(mPosition->x, mPosition->y);
        // Squared distances on the ground plane are enough for a comparison and save the square
        // roots.
        auto d2 = [&](int p) {
            const float dx = at.x - SndCamera::m_WorldCarPos[p].x, dy = at.y - SndCamera::m_WorldCarPos[p].y;
            return dx * dx + dy * dy;
        };
        // A tie goes to the second player.
        listener = d2(0) < d2(1) ? 0 : 1;
    }
    mListener = listener;
    SingleListenerMix(listener, split);
}

// Expects mPosition to be set, which Generate3DParams has checked.
void SFXCTL_3DObjPos::SingleListenerMix(int l, bool split) {
    if (!SndCamera::GetCam(l)) {
        NoPosition();
        return;
    }
    const bVector2 at(mPosition->x, mPosition->y);
    auto distance = [&](const bVector2& p) {
        const float dx = at.x - p.x, dy = at.y - p.y;
        // Hundredths of a unit, height ignored: 3 across and 4 along give 500.
        return int(100.0f * std::sqrt(dx * dx + dy * dy));
    };
    const bVector2& camPos = split ? SndCamera::m_AveragedCamPos[l] : SndCamera::m_WorldCamPos[l];
    const bVector2& camDir = split ? SndCamera::m_NormCamDir[l] : SndCamera::m_AvergeCamDir[l];
    SetInput(kInCamAzimuth, Azimuth(at, camPos, camDir));
    SetInput(kInCamDistance, distance(camPos));
    SetInput(kInCarAzimuth, Azimuth(at, SndCamera::m_WorldCarPos[l], SndCamera::m_NormCarDir[l]));
    SetInput(kInCarDistance, distance(SndCamera::m_WorldCarPos[l]));
    if (!mDirection)
        for (int slot : {5, 6, 10}) SetInput(slot, 0);
}

// Works out the object's speed relative to the listener's car and camera. The time step is not
// needed, because the speeds come from velocity vectors and the distances serve only to give them
// a sign.
void SFXCTL_3DObjPos::DopplerStep(float) {
    // Stopping before the previous values are shifted keeps the last pair intact through a pause,
    // so resuming compares with the last real step.
    if (g_UqXIsPaused() || !mVelocity) return;
    const int l = mListener;
    const bVector3& v = *mVelocity;
    const bVector3& carVel = SndCamera::m_v3WorldCarVel[l];
    const bVector3& camVel = SndCamera::m_v3WorldCamVel[l];
    auto len = [](float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); };
    // The old values must be saved before the new ones are computed, or the tests for approach and
    // sign change would compare a value with itself.
    mPrevCarDistance = mCarDistance;
    mPrevCamDistance = mCamDistance;
    mPrevCarSpeed = mCarSpeed;
    mPrevCamSpeed = mCamSpeed;
    const bVector3& car = SndCamera::m_v3WorldCarPos[l];
    const bVector3& cam = SndCamera::m_CurCamPos[l];
    mCarDistance = len(mPosition->x - car.x, mPosition->y - car.y, mPosition->z - car.z);
    mCamDistance = len(mPosition->x - cam.x, mPosition->y - cam.y, mPosition->z - cam.z);
    mCarSpeed = len(v.x - carVel.x, v.y - carVel.y, v.z - carVel.z);
    mCamSpeed = len(v.x - camVel.x, v.y - camVel.y, v.z - camVel.z);
    // Negative means approaching. A relative velocity of (3, 4, 0) has length 5; if the distance
    // fell from 20 to 18 the speed becomes -5 and the mixer receives -500. An unchanged distance
    // leaves it positive.
    if (mPrevCarDistance > mCarDistance) mCarSpeed = -mCarSpeed;
    if (mPrevCamDistance > mCamDistance) mCamSpeed = -mCamSpeed;
    Velmoro::DMixIO* io = GetDMixIOPtr();
    u32 flags = io ? u32(io->GetDMixInput(kInFlags)) : 0u;
    // Both values must be non-zero, so a speed that goes from -5 through exactly 0 to 5 over two
    // steps is not reported as a flip.
    auto flipped = [](float before, float now) { return (before < 0.0f && now > 0.0f) || (before > 0.0f && now < 0.0f); };
    // Flip bits are only added here, never cleared, and the active bit written by UpdateParams is
    // carried along.
    if (flipped(mPrevCarSpeed, mCarSpeed)) flags |= kFlagCarFlip;
    if (flipped(mPrevCamSpeed, mCamSpeed)) flags |= kFlagCamFlip;
    SetInput(kInFlags, int(flags));
    SetInput(kInCarSpeed, int(100.0f * mCarSpeed));
    SetInput(kInCamSpeed, int(100.0f * mCamSpeed));
}

void SFXCTL_3DCarPos::PlaceAndUpdate(float dt) {
    const UqX_CarState* car = CarAudioState();
    if (car) {
        // Copied into a member because the base class reads its vectors through pointers, which
        // need an address that lasts beyond this call. The velocity pointer leads into the car's
        // own audio state instead, so it is valid only as long as that state is; it is assigned
        // again on each update that finds a car.
        mHeading = car->GetForward();
        AssignPositionVector(&mPoint);
        AssignDirectionVector(&mHeading);
        AssignVelocityVector(&car->mVelocity);
    }
    // The qualified name matters: a virtual call would return to the derived UpdateParams, which
    // calls PlaceAndUpdate, and never end.
    SFXCTL_3DObjPos::UpdateParams(dt);
}

void SFXCTL_3DCarPos::UpdateParams(float dt) {
    // Uses the car's position unshifted. The rear and front controllers replace this step with
    // their own offset and share the rest through PlaceAndUpdate.
    if (const UqX_CarState* car = CarAudioState()) mPoint = car->GetPosition();
    PlaceAndUpdate(dt);
}
