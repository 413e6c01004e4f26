/*
 * Builds the sample languages' texts in memory and turns them into language files. The tables hold
 * one "key = text" line per entry, and SampleLanguages joins them into a global, a front-end and
 * an in-game source for each language. WriteSampleLanguageFiles takes each source through parsing,
 * encoding and writing, and stops at the first failure. No state is kept between calls: the tables
 * are constant, and the joined strings are built again on each call. Since tables are joined end
 * to end with nothing between them, each must end with a newline.
 */
#include "tools/loc/loc_samples.h"

#include "tools/common/byte_writer.h"
#include "tools/loc/loc_writer.h"

#include <cstdio>
#include <string>

namespace kltools {

namespace {

// Everything between the brackets is data, so the lines that begin with # go to ParseLocSource
// with the rest, and a C++ comment placed there would become text. Backslash escapes are not
// processed in a raw literal, and the literal ends at the first closing bracket followed by a
// quote, so no text may contain that pair. A key is either a label's name or a number in hex.
// 0xE97F5CFC and 0xD6245D5C each stand here twice with the same text, so change both places
// together.
const char kEnglishGlobal[] = R"(# Shown when a label is missing from every loaded table.
DEBUG_UNLOCALIZED = ???
# The empty text screens show where they have nothing to say.
0x881F8EFA =
# The sample career's hubs, organiser, race and route, and the player as a
# record holder: the map's popup names them in the front end and the race
# day's menu in the hub's world, which has only this table and the in-game one.
HUB_NAME_001 = SAMPLE STREETS
HUB_NAME_002 = THE KING'S RUN
HUB_NAME_003 = GRIP CHALLENGE
0xD6850041 = NIGHT RUNNERS
RACE_NAME_000 = HARBOUR LOOP
TRACK_CONFIG_000 = Harbour loop, clockwise
0x44885A91 = YOU
# The sample hub's record holder, by the racer's own name.
Dart = Dart
# A new profile's name until the player gives one.
0x393CA814 = PLAYER
# The movies' subtitles, by the labels their subtitle lists name (the boot's
# bumper, which a race may play before its intro too).
MOVIE_SUB_BUMPER_01 = Kerbline: street racing on the kerb
MOVIE_SUB_BUMPER_02 = Start your engines
# Option rows the front end's options and the pause menu's share.
OPTION_VIBELIST = SOUNDTRACK
OPTION_CREDITS = CREDITS
FE_OPTIONS_MEMORY = MEMORY CARD
# The sample cars' short names, as the car lists and the race day name them.
CARNAME_SAMPLECAR_SHORT = Sample Coupe
CARNAME_OTHERCAR_SHORT = Other Coupe
# The car lot's stock cars by maker and front-end entry ("CARNAME_<maker>_<entry>",
# upper case as the label is looked up).
CARNAME_ARDEN_SAMPLECAR = Arden Coupe
CARNAME_BRISK_SAMPLECAR_FWD = Brisk Hatch
CARNAME_BRISK_SAMPLECAR_AWD = Brisk Rally
ID_COMMON_NUMBER = XXX,XXX.XX
ID_COMMON_CURRENCY = $XXX,XXX.XX
ID_COMMON_DATE_FORMAT = MM/dd/yyyy
ID_COMMON_DATE_FORMAT_EUROPE = dd/MM/yyyy
ID_COMMON_TIME_FORMAT = hh:mm:ss.ff
# The speed unit after a shown speed, by the speedometer's units: the
# event records' and the race results' speeds.
0x61279EDD = MPH
0x6127965B = KM/H
# Whether times keep their leading zero.
0xBE88E9C6 = false
ID_COMMON_YES = Yes
ID_COMMON_NO = No
ID_COMMON_OK = OK
ID_COMMON_BACK = Back
ID_COMMON_LOADING = Loading...
# The dialog's buttons, the on-screen keyboard's title and caps lock, and the
# sliders' percentage.
COMMON_OK_CAPS = OK
COMMON_CANCEL_CAPS = CANCEL
COMMON_YES_CAPS = YES
COMMON_NO_CAPS = NO
0xFD5DC341 = Enter a name
0xEE72A644 = CAPS ON
0xD83CCAE7 = caps off
0x5C9D9C7A = {0:d}%
# The memory-card flows' own dialogs (in every part of the game: the pause
# menu and the autosave reach them while racing).
0x8838942D = The saved data could not be read and was not loaded.
0x99C1B48A = The saved data belongs to another version of the game and was not loaded.
0xCDD5243D = Loading will replace the career in progress. Load anyway?
0x2FA2E96C = Loading will replace the profile in use. Load anyway?
0xB33794E9 = Turn autosave on? Your progress will then be saved automatically.
0xB04DA4AD = Autosave is off. Save from the options to keep your progress.
0x1F2BF631 = Looking for saved data...
# The options (the main menu's and the hub's): their rows, help line and
# dialogs, the controller configuration and the PC options.
OPTION_SOUND_EFFECTS_VOLUME = EFFECTS VOLUME
OPTION_CAR_VOLUME = CAR VOLUME
OPTION_SPEECH_VOLUME = SPEECH VOLUME
OPTION_MENU_MUSIC = MENU MUSIC
OPTION_INTERACTIVE_MUSIC = RACE MUSIC
FE_OPTIONS_AUTOSAVE = AUTOSAVE
OPTION_GAMEPLAY_GLOBAL_OPTIONS = GENERAL
OPTION_GAMEPLAY_MODE_OPTIONS = RACE MODES
OPTIONS_ASSISTS = DRIVING ASSISTS
OPTION_ASSIST_LEVEL = ASSIST LEVEL
OPTION_UNITS = UNITS
0xD25059BB = SPEED RACES
0xF6C84642 = GRIP RACES
0xF80AB307 = DRAG RACES
0x2719CADA = DRIFT RACES
OPTION_TRANSMISSION = TRANSMISSION
OPTION_CAR_CAMERA = CAMERA
OPTIONS_BRAKES = BRAKES
OPTION_TRACTION_CONTROL_SYSTEM = TRACTION CONTROL
OPTION_STABILITY_CONTROL = STABILITY CONTROL
0xA4DEF128 = HUD
COMMON_MINIMAP = MINI-MAP
0xE8A0F6AD = BEST LINE
OPTION_ARROW_INDICATORS = ARROWS
0xE1C053BC = LEADERBOARD
OPTION_DRIVING_STATIC_VIEW = PC OPTIONS
0x57198FFF = 1: DEFAULTS
0x25B3C0DE = Restore the default settings of these options?
0x2B01FEEC = How much should the car help you drive?
0xD18E484E = NONE
0x8B139859 = SOME
0xDD697FF5 = FULL
0x0D03C58F = Apply the new setting?
0x29D27AC7 = Keep the new setting? It is undone in 10 seconds.
0xAB6B751C = PC OPTIONS
0x6BEB01E2 = REMOTE
0x6BEB01E3 = REMOTE AND NUNCHUK
0xF8B346AE = -
CTRL_GAMEACTION_GAS = Accelerate
CTRL_GAMEACTION_BRAKE = Brake / Reverse
CTRL_GAMEACTION_NOS = Nitrous
CTRL_GAMEACTION_HANDBRAKE = Handbrake
CTRL_GAMEACTION_STEERLEFT = Steer left
CTRL_GAMEACTION_STEERRIGHT = Steer right
CTRL_GAMEACTION_SHIFTUP = Shift up
CTRL_GAMEACTION_SHIFTDOWN = Shift down
CTRL_GAMEACTION_RESET = Reset car
CTRL_HUDACTION_PAUSEREQUEST = Pause
CTRL_CAMERAACTION_CHANGE = Change camera
CTRL_HUDACTION_ENGAGE_EVENT = Enter event
CTRL_HUDACTION_TOGGLE_LEADERBOARD = Leaderboard
CTRL_HUDACTION_TOGGLE_MINIMAP = Mini-map
CTRL_HUDACTION_NEXTSONG = Next song
# The save-file tree.
0x7BFA1320 = Choose a career to load
0x0B6392FF = Choose a profile to load
0xED2BE874 = Go on without loading a career?
0xA2D012D3 = Go on without loading a profile?
0xB217E1C4 = No saved career was found.
0xA0783CFC = No saved profile was found.
0x5CEF63AF = There are more saved careers than the game can list. Only the first three are shown.
0xAE5EF241 = There is more than one saved profile. Only the first is shown.
0x21368B45 = Every save slot is in use.
0xF11632B6 = Career
0xFEE4EF9E = NEW SLOT
0x1A294DAD = CONTINUE
0x8098A54C = CANCEL
0x0F24F1A1 = DELETE
0xA65C822B = {0:d}% complete
# Making a profile or a career, and the boot load.
0xDE2F0F6F = PLAYER
0x91681B6C = Name your profile
0x9467F974 = Enter a name of 1 to 8 letters, digits or _.
0xB398C053 = Your progress is saved automatically. Do not turn the console off while the autosave icon is shown.
0x23871AE5 = Autosave is on: your progress is saved after each event.
0xEC56D63E = Autosave is off. Turn it on and save now?
0x41F38747 = There is no free slot for a new career. Delete a career first.
0xAD810259 = There is no room for a new profile. Delete the saved profile first.
0x30076B00 = More than one saved profile was found. The newest one will be loaded.
# The post-race flows and the car repair (after a race and before a restart).
0x44C4673C = Restart the race?
0x8CDDF74A = CONTINUE
0xDD729F67 = TIME LEFT
0x6505C08E = REPAIR YOUR CAR
0xBD60322E = CASH
0x8B26110A = REPAIR COST
0xEA58BE45 = Your car was damaged in the race. Repair it first?
0xE1B1F11E = You cannot pay for a repair. Go on without one?
0x9CDA7F0D = Your car is totalled. Use a totalled-car marker to repair it?
0xAED642CE = Your car is totalled and you have no totalled-car marker.
0xB47A4D43 = LEAVE
0x4363604B = USE A MARKER
0xAAB50668 = PAY CASH
0xE97F5CFC = ${0:d}
0xD6245D5C = x{0:d}
# The event matchup screen before and after a race: its car line, titles,
# separator and a result's place, and the totalled car's questions.
HUD_CAR_MATCHUP = {0:s} - {1:.0f} HP
0xB458072B = THE FIELD
0xC314B4EE = HEAT {0:d} OF {1:d}
0xBCA0A23D = CLASS A
0x311D133E = CLASS B
0xB2FF6DC3 = VS
0xCCCA8DB3 = RESULTS
0xF276BB08 = CLASS A RESULTS
0x3F70F7C9 = CLASS B RESULTS
0xBE57A5A4 = HEAT {0:d} RESULTS
# A drag racer's result in its pair: the race time, then the top speed.
0x19C4712B = {0:s} @ {1:s}
# A result in place of a figure, by how the racer left the race: crashed
# out, its engine blown, disconnected, a false start.
0x5ABE2E76 = CRASHED
0xC1447D20 = ENGINE BLOWN
0x6D83E1DC = DISCONNECTED
0x6AA125C1 = FALSE START
0x22040970 = {0:d}.
0xF6630882 = CONTINUE
0xB6CEF0C3 = Your car is totalled. Restart the race with a repair?
0x55241A56 = Your car is totalled: you leave the race.
# The post-race statistics pages: the rows' labels by kind of race, the texts
# of a racer that did not finish or has no value, and the units of the values.
0x23699915 = TOTAL TIME
0xEBC52B1E = RACE TIME
0x033DDF25 = BEST LAP
0x79D34FB7 = TOP SPEED
0x236B8FF2 = TOP SPEED
0x5229AA74 = AVERAGE SPEED
0x105F165D = TOTAL CHECKPOINT SPEED
0x049D3C57 = CHECKPOINTS WON
0xA2211C6C = TOP CHECKPOINT SPEED
0xD021646E = SECTOR POINTS
0xC144C2D0 = SECTORS CLAIMED
0xF8596C7C = BEST SECTOR POINTS
0x5DF8E5EC = REACTION TIME
0x338DCECB = 0-60 MPH
0x1ABC2914 = 0-100 MPH
0x6EF4E2BB = 60 FT
0xADF7B18E = 0-100 KM/H
0x79027FB7 = 0-160 KM/H
0x9002F77E = 18 M
0x93217273 = TOTAL POINTS
0x83EF9AC4 = DRIFTS
0xDBD14921 = DID NOT FINISH
0x9A0E1AB8 = -
0x9F1C086E = PTS
0xA33BBF05 = M
0x0AB39F12 = FT
# The race day's hub: its menu, the race-or-practice choice, the car actions,
# the cash and marker formats, the preview labels and the dialogs.
0x194E1269 = HUB PROGRESS
0x2DF74038 = EVENTS
0x5469B27C = CARS
0xA59D8F56 = REPAIR
0x19A8C0AF = OPTIONS
0xB24DE892 = SAVE
0x71A65268 = QUIT
0x8919FE88 = RETIRE
0x2DF709C0 = LEAVE
0x697571A4 = RACE
0x33B88A46 = PRACTICE
0x9E800967 = BLUEPRINT SUMMARY
0xE97F5CFC = ${0:d}
0xD6245D5C = x{0:d}
0x9140B543 = RACE DAY
0xF28340B2 = RECORD
0x8699590F = YOUR BEST
0x2C4C1D7B = CUSTOM RACE DAY
0x5C8F03FF = Your car is wrecked. Repair it before you race.
0x1DA52CC2 = Your car is damaged. Race anyway?
0xDA175BDF = This car has no blueprint to show.
0x26999559 = You have not dominated this race day. Retire anyway?
0x7644C555 = Quit this race day?
0x6CF795E4 = Leave this race day?
0x109FBF38 = You won this race day!
0x58C610E4 = You dominated this race day!
0x417B2601 = OK
0x263A6E19 = STAY
0x8E323261 = LEAVE THE RACE DAY
# The race day's celebration, reward markers, reward car and repair screen.
0x9CC0EBCE = NEW TRACK RECORD!
0xC79C30CF = RACE DAY WON!
0x19CD6D13 = Pick a marker.
0x95CF6414 = Pick another marker.
0xEAD7915D = ${0:d} CASH
0x96DC0382 = REPAIR MARKER
0x6025AC26 = TOTAL REPAIR MARKER
0x85853AB5 = FREE CAR MARKER
0x1D541FE6 = STAGE {0:d} {1:s} FOR THE {2:s}
0xB100DC17 = CHOOSE YOUR REWARD CAR
0x0F63CBE1 = USE MARKER
0xBB59947E = PAY CASH
0x62C864E4 = DAMAGE
0x52BD24C4 = Repair your cars before you leave.
0x92CA055D = Repair your car before the race.
# The split-screen race day's questions, refusals and result.
0x67519441 = Player 1: choose your driving aids.
0x53936922 = Player 2: choose your driving aids.
0x9F42C871 = AUTOMATIC
0xB9897388 = MANUAL
0x9387B61F = Player 1: choose your transmission.
0x7FC98B00 = Player 2: choose your transmission.
0x15000E28 = This event has been played in this match.
0x1149783B = Neither player has a car for this event.
0xE7F95C2C = Player 1 has no car for this event.
0xE7F95C2D = Player 2 has no car for this event.
0xEA518AF7 = The match is a draw!
0xC05D9EA8 = Player {0:d} wins the match!
0x8CD76F81 = LEAVE
0xEB3E42CB = PLAY AGAIN
# The garage's blueprint summary: its rows, the race modes' names, the
# performance bars' labels, the page toggle and the formats of its figures in
# either units; its cars-and-blueprints screen, repair choice,
# race-mode choice, car lot and my-cars screen.
0x962B4C8F = RACE MODE
0x82789E60 = OWNER
0x94E293B4 = GRIP
0x30FEBFBB = DRIFT
0x94E0ED80 = DRAG
0xA43F4555 = SPEED
0x003DF25C = ALL MODES
0x76995CCC = NO MODE
0x4F6559A5 = ACCELERATION
0xBDD79F54 = CORNERING
0xD4D2A8B9 = DRIFTING
0xE6EFE83C = LAUNCH
0x25D97F0D = TOP SPEED
0x75DD0DE2 = HANDLING
0xFED3F3B0 = SHOW RECORDS
0xE2130E11 = SHOW PERFORMANCE
0x78B9E1D8 = {0:f.0} HP @ {1:f.0} RPM
0x2B3D8945 = {0:f.0} KG
0x084A1A74 = {0:f.0} LB
0x69F82984 = WEIGHT
0xFABFB535 = {0:f.2} KG/HP
0xD71BEF84 = {0:f.2} LB/HP
0x8F13C624 = WEIGHT TO POWER
0xCF4D0EE3 = {0:f.0} NM @ {1:f.0} RPM
0x62B4B1C0 = {0:f.0} LB-FT @ {1:f.0} RPM
0xE0F0F842 = {0:f.0} RPM
0xEAA1410A = RED LINE
0xDEDF6E62 = {0:f.2} S
0xC3F016E8 = QUARTER MILE
0x7672C3C9 = 0-18 M
0xADB41110 = 0-60 FT
0x30A6B176 = {0:f.1} KM/H
0x199F9378 = {0:f.1} MPH
0x96979837 = TRAP SPEED
0x68A858A2 = {1:f.2} AT {0:d} KM/H
0x68A86124 = {1:f.2} AT {0:d} MPH
0xDC067528 = HIGH-SPEED STABILITY
0xF389B63A = LOW-SPEED STABILITY
0x2F7DF1B2 = 0-100 KM/H
0x0D33B129 = 0-60 MPH
0x3D7CE578 = 0-160 KM/H
0x2F7DFA34 = 0-100 MPH
0xEE93A843 = {0:f.1} M
0x449D8226 = {0:f.1} FT
0x88B25754 = 100-0 KM/H BRAKING
0xE1081DCB = 60-0 MPH BRAKING
0x8F415DB3 = TOP SPEED
0x10193B92 = 110-240 KM/H
0xAA8CAC29 = 70-150 MPH
0xB33CC978 = N/A
0x8E6BDEE7 = 0-160-0 KM/H
0x04E0EA23 = 0-100-0 MPH
0x76D8A40D = RACES
0xF418F5E0 = WINS
0x1141B47D = {0:f.0}%
0x8B0E1E1A = WIN PERCENTAGE
0x9926797D = TIMES TOTALLED
0xE27184C1 = BEST QUARTER MILE
0x82EA5842 = BEST 0-18 M
0x398A5109 = BEST 0-60 FT
0xD86A97A2 = BEST TRAP SPEED
0x76A976AD = {0:f.1} FT
0x9DD70B0E = LONGEST WHEELIE
0xD78F6A4D = MOST DRIFTS
0xCFEDAE10 = {0:f.0}
0xC6B617AF = BEST DRIFT SCORE
0xCAE8154B = BEST 0-100 KM/H
0x19AB45A2 = BEST 0-60 MPH
0xD8E70911 = BEST 0-160 KM/H
0xCAE81DCD = BEST 0-100 MPH
0x43AC9BBE = HIGHEST TOP SPEED
0xB29FE13A = HIGHEST RECORDED SPEED
0x514B447E = DAMAGE
0xAEE31E40 = EMPTY SLOT
0x0795BF00 = EDIT
0xC65697FF = SUMMARY
0x944FA564 = COPY TO A SLOT
0x4B4D7214 = COPY
0x187C27B8 = MAKE ACTIVE
0xC45703DB = This blueprint is locked.
0x0BDD7205 = This car is damaged.
0x8FCE1D43 = NO CAR
0x663443F5 = REPAIR CAR
0xA5C88F62 = SELL CAR
0x34AC9C95 = APPLY A BLUEPRINT
0x389E1E86 = MY GARAGE
0xC58D2B61 = REPAIR THE CAR
0x664C9A61 = REPAIR MARKERS
0xF6B3F520 = TOTAL-REPAIR MARKERS
0x8710442F = USE A REPAIR MARKER
0xAE9D7B85 = USE A TOTAL-REPAIR MARKER
0xDA99270A = PAY THE COST
0x83FA4A66 = CHOOSE A RACE MODE
0x090A1C88 = PRICE
0xDC9305E5 = FRONT-WHEEL DRIVE
0xDC9338F1 = REAR-WHEEL DRIVE
0xDC92F0A0 = ALL-WHEEL DRIVE
0xDC92EF3D = ALL CARS
0x971B8A21 = You do not have enough cash for this car.
0x1B77D8C7 = You have a free-car marker. Use it for this car?
0x0BC33EA5 = USE THE MARKER
0xFE52954D = POWER
0xDB1BC1F5 = TORQUE
0xFC746667 = TOP SPEED
0xC4607DD2 = DRIVE TRAIN
0x159D2F37 = NO CAR YET
# The car lot's help line, shown while the car shown may be bought.
CARLOT_HELP_BUY = BUY THIS CAR
# The sample car's window tints, as the tint list names them.
SAMPLE_TINT_LIGHT = LIGHT TINT
SAMPLE_TINT_DARK = DARK TINT
# The sample car's sculptable hood, as the hood list names it plain and in carbon fibre.
SAMPLE_HOOD = SCULPTED HOOD
SAMPLE_HOOD_CARBON = CARBON SCULPTED HOOD
# Its bumpers and left skirt, plain and in carbon fibre, and the sculptable
# kit, as the part and body-kit lists name them.
SAMPLE_BUMPER_FRONT = FRONT BUMPER
SAMPLE_BUMPER_FRONT_CARBON = CARBON FRONT BUMPER
SAMPLE_SPLITTER_FRONT = FRONT SPLITTER
SAMPLE_SPLITTER_FRONT_CARBON = CARBON FRONT SPLITTER
SAMPLE_BUMPER_REAR = REAR BUMPER
SAMPLE_BUMPER_REAR_CARBON = CARBON REAR BUMPER
SAMPLE_DIFFUSER_REAR = REAR DIFFUSER
SAMPLE_DIFFUSER_REAR_CARBON = CARBON REAR DIFFUSER
SAMPLE_SKIRT = SIDE SKIRTS
SAMPLE_SKIRT_CARBON = CARBON SIDE SKIRTS
SAMPLE_SCULPT_KIT = SCULPT KIT
# Its two roof scoops, as the roof-scoop list names them plain and in carbon fibre.
SAMPLE_ROOF_SCOOP = ROOF SCOOP
SAMPLE_ROOF_SCOOP_CARBON = CARBON ROOF SCOOP
SAMPLE_RAM_SCOOP = RAM SCOOP
SAMPLE_RAM_SCOOP_CARBON = CARBON RAM SCOOP
# The tuning screen, in the garage and from the pause menu: its groups, the
# sliders' names, ends and help, and the car it will not tune.
0x4C24B975 = SUSPENSION
0x2D8C4D34 = ENGINE
0x259C59D6 = DRIVETRAIN
0x683D5BF6 = BRAKES
0x3E848102 = RIDE HEIGHT
TUNING_RIDE_HEIGHT_HELP = Lower sits the car closer to the road; higher clears the kerbs.
TUNING_HANDLING = SPRINGS
TUNING_HANDLING_HELP = Softer springs soak up bumps; stiffer ones turn in sharper.
TUNING_TORQUE = TORQUE CURVE
TUNING_TORQUE_HELP = Move the engine's pull towards low or high revs.
TUNING_GEAR_1 = 1ST GEAR
TUNING_GEAR_2 = 2ND GEAR
TUNING_GEAR_3 = 3RD GEAR
TUNING_GEAR_4 = 4TH GEAR
TUNING_GEAR_5 = 5TH GEAR
TUNING_GEAR_6 = 6TH GEAR
TUNING_FINAL_DRIVE = FINAL DRIVE
TUNING_GEAR_1_HELP = Shorter gears pull harder; longer ones reach a higher speed.
TUNING_GEAR_2_HELP = Shorter gears pull harder; longer ones reach a higher speed.
TUNING_GEAR_3_HELP = Shorter gears pull harder; longer ones reach a higher speed.
TUNING_GEAR_4_HELP = Shorter gears pull harder; longer ones reach a higher speed.
TUNING_GEAR_5_HELP = Shorter gears pull harder; longer ones reach a higher speed.
TUNING_GEAR_6_HELP = Shorter gears pull harder; longer ones reach a higher speed.
TUNING_FINAL_DRIVE_HELP = A shorter final drive quickens every gear.
TUNING_BRAKES = BRAKE BALANCE
TUNING_BRAKES_HELP = Stronger brakes stop sooner but lock the wheels more readily.
TUNING_END_LOW = LOW
TUNING_END_HIGH = HIGH
0xAF0E6C81 = This car cannot be tuned.
# The customisation menu: its title, the look-ahead panel's line per
# category; the part lists: the slots' titles, a part's stage, installed and
# owned texts, the help lines and the package lists' titles.
0xCFC1136C = CUSTOMIZE
0x75EE4828 = Ready-made packages that upgrade the whole car at once.
0x69FE4E66 = Choose each part of the car yourself.
0xDF3C67BC = Packages that raise the car's power.
0x59681CF4 = Packages that sharpen the car's handling.
0xA16CC35A = More power from the engine.
0xC1D1E9FC = Put the power down: clutch, gearbox and differential.
0xEB4F5F23 = Turbochargers and superchargers.
0xC82EBE5B = Springs and dampers for a flatter car.
0x9AB2689C = Stop sooner and later into the corners.
0x0DB3146B = More grip from stickier tyres.
0x7917BAD8 = A shot of nitrous for the straights.
0xAB0B2A12 = Body kits, hoods, spoilers and wheels.
0xE0D8F0CB = Vinyls, decals, paint and window tint.
0x320B43D9 = A new body kit.
0xAB0E75AE = A new hood.
0x09EF8E42 = A spoiler on the boot.
0x9363C27D = A scoop on the roof.
0xCAFBE1AC = New rims, front, rear or all round.
0xBAC65EE5 = New exhaust tips.
0x9B58EC3F = A roll cage in the cabin.
0x0D9E8404 = Racing seats.
0xC8BE1609 = Lay vinyls over the paint.
0x0C8F1A7D = Put decals on the windows and body.
0xF1F7344D = Paint the body.
0x3255EBD4 = Paint the rims.
0x7D2A6AB7 = Tint the windows.
0xCE3EF6CC = BODY KITS
0x6756F8C1 = BRAKES
0x90FCE4C0 = EXHAUST TIPS
0xCE424268 = HOODS
0xAE07EF66 = ROLL CAGES
0x6710B2B7 = ROOF SCOOPS
0x4565FF91 = RACING SEATS
0xB485D8BC = SPOILERS
0x8A55C4E6 = WHEELS
0x9FD876FD = FORCED INDUCTION
0x79B1918A = NITROUS
0x97607865 = TIRES
0x6F1C7FA4 = UNNAMED PART
0x555558D9 = STAGE {0:d}
0x4BB5B97D = INSTALLED
0xF58D6D7A = OWNED
0x663D2A11 = Press A to sculpt this part.
0xAC258B54 = Press A to put this part in the cart.
0xD6597228 = POWER PACKAGES
0x75819800 = GRIP HANDLING PACKAGES
0xE92EEDFC = DRIFT HANDLING PACKAGES
0x86D4D5DF = DRAG HANDLING PACKAGES
0xC25C2110 = SPEED HANDLING PACKAGES
# Body sculpting: the menu's dialog without a zone to sculpt, the screen's
# regions and zones, the wind tunnel's title, help and figures, and the
# title and help a part sculpted from its list shows.
0x1E875149 = This car has nothing to sculpt.
0xF7DDE573 = FRONT BUMPER
0x3BAC06D4 = REAR BUMPER
0x9AA275CD = SIDE SKIRTS
0xD2AA033D = FRONT
0x5898FC7E = REAR
0xB10B499C = FRONT TIRES
0x0A6F9EBD = REAR TIRES
0x7F99970C = HOOD
0xA8E69AE0 = SPOILER
CUST_AUTOSCULPT_ZONE1 = ZONE 1
CUST_AUTOSCULPT_ZONE2 = ZONE 2
CUST_AUTOSCULPT_ZONE3 = ZONE 3
CUST_AUTOSCULPT_ZONE4 = ZONE 4
CUST_AUTOSCULPT_ZONE5 = ZONE 5
CUST_AUTOSCULPT_ZONE6 = ZONE 6
CUST_AUTOSCULPT_ZONE7 = ZONE 7
CUST_AUTOSCULPT_ZONE8 = ZONE 8
CUST_AUTOSCULPT_ZONE9 = ZONE 9
CUST_AUTOSCULPT_ZONE10 = ZONE 10
CUST_AUTOSCULPT_ZONE11 = ZONE 11
0x550000E4 = WIND TUNNEL
0x8CD6BD6D = Switch zones with the triggers.
SAMPLE_SCULPT_TITLE = SCULPT
SAMPLE_SCULPT_HELP = Shape each zone with its slider.
0x131E9BA6 = DRAG
0x865CAF8D = DOWNFORCE
0x917A73C4 = AIR FLOW
0x365745A8 = {0:f.2}
)";

// The first of the seven tables that make up the front-end source; SampleLanguages appends the
// other six, so all of them end up in one file. The closing bracket stands on its own line, which
// gives the table its final newline. Without it, the first key of kEnglishExtras would run on from
// the text of OPTION_CONTROLS. Some entries, such as MAIN_OPTIONS, OPTION_AUDIO and
// OPTION_CONTROLS, are repeated in kEnglishInGame, because the front-end and in-game files are
// built from separate sources. A wording changed here does not change there.
const char kEnglishFrontEnd[] = R"(ID_FE_PRESS_START = Press START
ID_FE_MAIN_MENU = Main Menu
ID_FE_CAREER = Career
ID_FE_QUICK_RACE = Quick Race
ID_FE_OPTIONS = Options
ID_FE_CASH = Cash: {0:$}
ID_FE_PLAYER_STATS = {0:s} won {1:d} of {2:d} races
# The memory card's title, banner comment, saved-data comment and save types.
0x0B9B97A1 = Kerbline
0xFAB1E830 = Kerbline
0x5DFD6218 = Street racing on the kerb
0x04D5F9E0 = data
0xAE07B73F = Profile
0x9C9DB116 = Career
# The boot's splash, the main menu's tree and its dialogs.
MENU_SPLASH_START_PROMPT_REV = Press START
MENU_SPLASH_LICENSED_BY_NINTENDO = A clean-room rebuild
MAIN_MENU_TITLE = MAIN MENU
MAIN_CAREER = CAREER
MAIN_RACE_DAY = RACE DAY
MAIN_OPTIONS = OPTIONS
MAIN_PROFILE_MANAGER = PROFILE
MAIN_NEW_CAREER = NEW CAREER
MAIN_START_CAREER = START CAREER
MAIN_LOAD = LOAD
MAIN_SAVE = SAVE
MAIN_NEW = NEW
COMMON_CONTINUE = CONTINUE
MAIN_QUIT_GAME_CONFIRM_DIALOG = Quit the game?
0xC21E4CB5 = No profile is loaded.
0x6ACFD225 = Please connect a controller.
0xDA3876DB = Player 2: press START
OPTION_AUDIO = AUDIO
OPTION_GAMEPLAY = GAMEPLAY
OPTION_CONTROLS = CONTROLS
)";

// The extras: the soundtrack's header by display mode, its class filter and
// reset question; code entry's prompts and answers.
const char kEnglishExtras[] = R"(0xEBC07EEA = SOUNDTRACK
0xFE356407 = SOUNDTRACK: FRONT END
0x93D58A0C = SOUNDTRACK: IN RACE
0x262890FE = Songs by race class: on
0x34EDA240 = Songs by race class: off
0x25B3C0DE = Put every song back in the soundtrack?
0xAF0F5DD3 = Type a code on the keyboard.
0x8926193C = UNLOCK CODE
0xCB264EAD = BONUS CODE
0x652B7151 = That code does not unlock anything.
0x71B00299 = That code is already unlocked.
0x9C982CBE = Your garage is full: sell a car before taking this one.
0x080922BA = Unlocked!
)";

// The career map: the tree menu's title and rows, the map's dialogs, the
// not-eligible notice and its race modes.
const char kEnglishCareerMap[] = R"(0x5815A2B5 = CAREER
CAREER_MAP_TITLE = CAREER MAP
0xBFD49098 = CAREER OVERVIEW
0x21043882 = GARAGE
0x72F44DBE = CAR LOT
0xF53A1C67 = CUSTOMIZE
0x3A3F28F7 = MARKERS
0x5E97A9AE = STATISTICS
0xDF63F5CB = CODE ENTRY
0x39763E7F = How many players race this day?
0xD1F1D3BD = How many players race the new day?
0x5FA7FDFC = ONE PLAYER
0xD7A787A5 = TWO PLAYERS
0x4D178195 = Load a profile to create a race day.
0xA2E6BFCE = What do you want to do with this race day?
0x6168ADEA = RACE
0x0F24F1A1 = DELETE
0x1A6A6197 = Delete this race day?
0xE6750FBC = The race day was deleted.
0x5959FD16 = Choose a race day on the map.
0x330215B9 = Welcome to the career map.
0xDACD79D0 = You need a car for each of these race modes:
0x41C65667 = GRIP
0x7A5AD8CE = DRIFT
0x41C4B033 = DRAG
0x7B691E66 = SPEED
)";

// The car choice before a race day (its step titles, filters, players, count
// and questions) and the showdown kings' intro titles and texts.
const char kEnglishCarSelect[] = R"(0xF91D79F0 = GRIP CAR
0x1C966D77 = DRIFT CAR
0xF91BD3BC = DRAG CAR
0x1DA4B30F = SPEED CAR
0xA982F5F4 = BONUS CAR
0xB04DAEDC = MY CARS
0x0D5030B0 = LOANER CARS
0x7B070984 = PLAYER 1
0x7B070985 = PLAYER 2
0x483F6065 = {0:d} OF {1:d}
0x71B289C6 = NO CAR
0x03A49DD7 = Leave the car choice?
0xACB93AD3 = Save this race day?
0x78CEA6E8 = This race day has wheelie runs. A rear-drive car lifts its front best. Race with these cars?
0xE19F0DC7 = This race day has wheelie runs, and your drag car is not rear-drive. Race with these cars?
0x37358751 = SHOWDOWN
0xF6160472 = Beat the kings' best on their own streets.
0x0847EC71 = KING OF DRIFT
0x34EA1632 = Slide past the drift king.
0xB2C55F96 = KING OF DRAG
0x56EFD117 = Beat the drag king off the line.
0x38997109 = KING OF SPEED
0x35F85BCA = Outrun the speed king.
0x8D0B064A = KING OF GRIP
0x56F1774B = Take the grip king's corners.
)";

// The career tree's side screens: the marker shop's lines and questions, the
// event records' captions, race types and row labels, and the general
// statistics' page and rows.
const char kEnglishCareerScreens[] = R"(0xF070F6B8 = {0:d} x {1:d}
0x40F7F28D = TOTAL {0:d}   CASH {1:d}
0x08E23BAD = Leave without buying the markers in the cart?
0xE0DA7A89 = Buy the markers in the cart?
0xA48915BA = Not enough cash for the markers in the cart.
0xDEB33B6C = EVENT RECORDS
0xDD0493F6 = RACE TYPE
0xE5D7AC49 = TRACK LAYOUT
0x17910C12 = SPEED TRAP
0x17910C30 = SPEED RUN
0x17910BF0 = CIRCUIT
0x17910C0A = LAP KNOCKOUT
0x17910C10 = SECTOR SHOOTOUT
0x17910C2F = TIME ATTACK
0x17910BEA = DRAG
0x17910C33 = WHEELIE
0x17910BED = DRIFT
0x6EF7F402 = BEST TRAP SPEED
0x4B3C37FF = BEST RACE TIME
0xBD1B3434 = BEST CHECKPOINT SPEED
0xBF28518F = BEST LAP
0x45B42410 = BEST POINTS
0xFDDDDBAA = SECTORS CLAIMED
0x0B59FA34 = SECTORS HELD
0xCBDF22A7 = BEST LAUNCH
0x5E50E68B = BEST 0-60 MPH
0x8AF7C5F6 = BEST WHEELIE
0xB249AA0B = LONGEST WHEELIE
0x86988658 = BEST DRIFT SCORE
0x90025010 = BEST DRIFT COMBO
0xC2F8FAE3 = LONGEST DRIFT
0xF75CEB17 = BEST TANDEM SCORE
0xD4BE8C54 = BEST TANDEM COMBO
0xEA383F96 = LONGEST TANDEM
0x87B5EABA = GENERAL
0x2BD76D76 = TIME RACED
0xD07408C9 = CARS TOTALLED
0x62567249 = RACES WON
0xF5284896 = GRIP RACES
0x8B51AD49 = GRIP WINS
0xD22DCB62 = DRAG EVENTS
0xB10C0695 = DRAG WINS
0xA04DDC7D = DRIFT EVENTS
0xCE90E050 = DRIFT WINS
0xDACFF415 = SPEED RACES
0xFEE264E8 = SPEED WINS
)";

// The race-day editor: its play modes, the slot screen's titles, rows and
// descriptions, the kinds, difficulties and repair markers, the event lines,
// the finish button, its questions, and the name a saved race day takes
// before its number ("%s %d").
const char kEnglishRaceDayEditor[] = R"(0xE1BF6641 = TWO PLAYERS
0xD6400B2E = ONLINE
0xB57FAD27 = SAVED RACE DAY
0xD47E5E06 = This slot holds a saved race day. Delete it to make a new one here.
0xF5EC47A6 = NEW RACE DAY
0xA5AA2BF7 = Choose where and how hard the new race day is.
0x159D2F37 = DEFINE EVENTS
0x273AB144 = SLOT {0:d}
0x417B25E4 = STANDARD
0x70E01038 = CHALLENGE
0x323516E3 = NO REPAIR MARKERS
RACE_DAY_DIFFICULTY_1 = EASY
RACE_DAY_DIFFICULTY_2 = MEDIUM
RACE_DAY_DIFFICULTY_3 = HARD
RACE_DAY_DIFFICULTY_4 = EXPERT
RACE_DAY_REPAIR_MARKERS_0 = NO REPAIR MARKERS
RACE_DAY_REPAIR_MARKERS_1 = 1 REPAIR MARKER
RACE_DAY_REPAIR_MARKERS_2 = 2 REPAIR MARKERS
RACE_DAY_REPAIR_MARKERS_3 = 3 REPAIR MARKERS
RACE_DAY_REPAIR_MARKERS_4 = 4 REPAIR MARKERS
RACE_DAY_REPAIR_MARKERS_5 = 5 REPAIR MARKERS
HUB_DIFFICULTY_1 = EASY
HUB_DIFFICULTY_2 = MEDIUM
HUB_DIFFICULTY_3 = HARD
HUB_DIFFICULTY_4 = EXPERT
0xF618A216 = A standard race day is saved to its slot; a challenge is raced at once.
0xB02FD4E8 = How hard the opponents drive.
0x35E04AE3 = This play mode gives no repair markers.
0xB949F32C = The repair markers the race day gives.
0x12F5E32E = Define up to eight events.
0xA35C786D = Delete the shared race day {0:s}?
0x997FA8BE = Stop making this race day?
0x16F64E40 = ADD AN EVENT
0x664C9A61 = 1 REPAIR MARKER
0x308B9FCE = {0:d} REPAIR MARKERS
0xE1F55A9C = SAVE RACE DAY
0xA20D3D80 = RACE NOW
0x1C3EA72B = HEATS
0xB1B4EFC5 = RACE DAY
)";

// Joined into the front-end source between the car choice and the career screens. The number in a
// placeholder names the argument, so a text may use its arguments out of order. In 0xCB807C71 the
// count comes first, then argument 2, then argument 1: given 3, "km" and 4.2 in that order, it
// reads "3 heats, 4.2 km". In 0x8FF0681D, argument 1 likewise comes before argument 0. When
// rewording such a line, keep each number with its own type letter, since moving a placeholder is
// harmless but renumbering it picks another argument.
const char kEnglishHubPopup[] = R"(# The career map's hub popup: the hub's state, its kind and reward, the
# event's laps or heats and length, the progress counts and the record of a
# race day two players share.
0xBC666AE6 = HIDE DETAILS
0x28A34713 = DOMINATED
0x3343C112 = WON
0x4966610D = UNLOCKED
0xEC4F3284 = LOCKED
0x61279603 = km
0x49870DB2 = mi
0xCB807C71 = {0:d} heats, {2:f.1} {1:s}
0x2B1D728C = {0:d} laps, {2:f.1} {1:s}
0x8FF0681D = {1:f.1} {0:s}
0xF5B386C6 = SHARED RACE DAY
0xD5B32AA4 = CHALLENGE
0x3034747F = REWARD
0xCAE2A442 = LOCATION
0x8626B6E2 = No race here.
0x29D67E79 = ONE PLAYER
0xD7A786DC = TAKE TURNS
0xD245F1F7 = CHALLENGE RACE DAY
0x4C231475 = CUSTOM RACE DAY
)";

// This table alone is the in-game source, and it is the same for every sample language. Several
// keys also occur in the global or front-end tables, and their texts may differ on purpose of
// place: 0x25B3C0DE asks about restoring options in the global table, about the songs in
// kEnglishExtras and about resetting options here. 0xDD729F67 is TIME LEFT in the global table and
// STAGING here. Before changing a text, look for its key in the other tables, and do not assume
// that one wording serves them all.
const char kEnglishInGame[] = R"(ID_IG_GO = GO!
ID_IG_LAST_LAP = LAST LAP
ID_IG_WRONG_WAY = WRONG WAY
ID_IG_FINAL_TIME = Final time {0:s}
ID_IG_POSITION = {0:d} of {1:d}
# The pause menu: its titles, entries, questions and help line, and the
# demonstration pause's assist question and answers. The online race's title
# key is the options entry's own (MAIN_OPTIONS), so it reads OPTIONS.
0x4B4972B2 = PAUSED
HUB_QUIT = QUIT
0x1DA94388 = RESTART
0x3948A91B = TUNING
MAIN_OPTIONS = OPTIONS
OPTIONS_MUTE_PLAYER = PLAYERS
OPTION_AUDIO = AUDIO
OPTION_GAMEPLAY = GAMEPLAY
OPTION_CONTROLS = CONTROLS
0xA4DEF128 = HUD
0x8A215978 = Restart the race?
0x0EFF7C91 = Leave the online race?
0x47103A4D = Quit the race?
0x25B3C0DE = Reset these options to their defaults?
0x57198FFF = Reset to default
0x2B01FEEC = Choose your driving assists
0xD18E484E = FULL
0x8B139859 = SOME
0xDD697FF5 = NONE
# The race information's headers: progress, laps, checkpoints, the scores of
# each kind of race, and the staging header.
0x59BB1918 = PROGRESS
0x8569A51C = LAP
0x392A2DA7 = CHECKPOINT
0xEE933D71 = TIME
0x7A6F9F0A = TIME
0xD21CE4A7 = LAP TIME
0x1B06C2CB = SPEED
0xDABFCFED = WHEELIE
0x86E726FB = SCORE
0xC0EC87F3 = TIME
0xD76E4E1F = BEST LAP
0xFE28F8A7 = BEST LAP
0xA5D46B2B = TOP SPEED
0xDF94EBCF = DISTANCE
0xDA5DE198 = TARGET
0xDD729F67 = STAGING
# "of" a total, the lap flashers' headers and the split's header.
0x3794E1F3 = / {0:d}
0xAC0A3717 = LAP TIME
0xDC6CCFE0 = NEW BEST LAP
0xBF64ACCE = LAP TIME
0x8F138CC5 = FINAL LAP
0x7771A159 = SPLIT
# The launch ratings of a drag start, worst first. The crash caption's key is
# HUD_TOTALLED's own, below.
0x363765D5 = SLOW START
0x362ECC16 = GOOD START
0x02B6ADFE = GREAT START
0x5EBBB153 = PERFECT START
# The intro's targets, its car line, and the drag and drift heats.
0xF545B4D4 = TIME TO BEAT
0xD83162D0 = LAP TO BEAT
0x7AF91F86 = {0:s} {1:d} HP
0xF497AA7A = HEAT {0:d}
0x35A66EB8 = HEAT {0:d} OF {1:d}
# The car gauges: the staging meter's labels, boost levels and warnings, the
# drag statistics' headers, the lane partner's finish, the rev counter's units,
# ready banner and launch and shift verdicts.
HUD_STAGING_GRIP = GRIP
HUD_SYMBOL_PLUS = +
HUD_SYMBOL_MINUS = -
0xB05AE747 = FULL GRIP
0x3A2FC14D = THREE QUARTER GRIP
0xA6B0DB66 = HALF GRIP
0xAD5491C8 = QUARTER GRIP
0x31589E64 = LAUNCH BEFORE TIME RUNS OUT
0x8037D02D = ENGINE OVERHEATING
0x61AB741F = ENGINE OVERHEATING
0x82D53EDF = REACTION
0x50BD8833 = 0-60 MPH
0x686E797E = 0-100 MPH
0xB1BA30C5 = 60 FT
0x1E2A787B = 1/8 MILE
0xDFDD8346 = 1/4 MILE
0x751C3445 = DISQUALIFIED
# A drag racer off the line before the go.
0x38809A24 = FALSE START
HUD_OPPONENT_FALSE_START = {0:s} JUMPED THE START
0x66C214AB = {0:s} BLEW THE ENGINE
HUD_READY = READY
COMMON_ABBREV_KPH = KM/H
COMMON_ABBREV_MPH = MPH
HUD_LAUNCHED_PERFECT = PERFECT LAUNCH
HUD_LAUNCHED_GOOD = GOOD LAUNCH
HUD_SHIFTED_PERFECT = PERFECT SHIFT
HUD_SHIFTED_GOOD = GOOD SHIFT
HUD_SHIFTED_MISSED = MISSED SHIFT
# The HUD's labels: lap and split flashers, the finish and the race-over verdicts.
DEFAULT_STRING = -
HUD_LAP_TIME_FLASHER = LAP TIME
HUD_FINAL_LAP = FINAL LAP
HUD_BEST_LAP_OWN = NEW BEST LAP {0:s}
HUD_BEST_LAP_LOST = {0:s} SETS THE BEST LAP {1:s}
HUD_CAR_AHEAD = AHEAD +{0:s}
HUD_CAR_BEHIND = BEHIND -{0:s}
HUD_FINISHED = FINISHED
HUD_TOTALLED = TOTALLED
HUD_BLOWN_ENGINE = ENGINE BLOWN
HUD_KNOCKED_OUT = KNOCKED OUT
HUD_TIME_UP = TIME UP
HUD_FINISH_FIRST = FINISHED IN TIME
HUD_FINISH_WINNER = YOU WIN
HUD_FINISH_YOU_LOST = YOU LOST
HUD_YOUR_TIME = TIME
# The drift panel's combo header, perfect-entry banner and tandem roles; the
# knockout pursuit's flashers (the second names the racer knocked out).
HUD_DRIFT_COMBO_MULTIPLIER = COMBO
HUD_DRIFT_PERFECT_ENTRY = PERFECT ENTRY
HUD_DRIFT_LEADER = YOU LEAD
HUD_DRIFT_FOLLOWER = YOU FOLLOW
HUD_PURSUIT_KNOCKOUT_KNOCKED_OUT = YOU ARE KNOCKED OUT
HUD_PURSUIT_KNOCKOUT_OUT = %s IS OUT
# The practice menu's leave button and photo mode's two controls lines.
0xC7FD2963 = LEAVE PRACTICE
0x936AA493 = Stick: orbit  Triggers: focus  B: back  START: hide controls
0xCF46ADDA = START: show controls
# The HUD's event flashers: the route guide's lost signal, the blown engine,
# the perfect launch and the crew prompt of the start line's box.
HUD_GPS_CONNECTION_LOST = GPS SIGNAL LOST
HUD_GPS_CONNECTION_LOST_RECONNECTING = GPS SIGNAL LOST - FINDING A ROUTE
0x0C569456 = ENGINE BLOWN
0xB1E2E5C2 = PERFECT LAUNCH
HUD_PROMPT_CREW = PRESS FOR YOUR CREW
# The time extension's hurry and bonus flashers and the sector race's domination points.
HUD_HURRY = HURRY
HUD_TIME_BONUS = TIME BONUS
HUD_NEXT_CHECKPOINT = TIME LEFT
HUD_SECTOR_DOMINATED = SECTORS DOMINATED +{0:f.0}
)";

// The loading screens' tips, "LOAD_TIP_001" to "LOAD_TIP_050": a title and a
// text each, the ten texts below in turn.
std::string TipTexts() {
    // Each entry is a title followed by its text. The loop below relies on there being exactly ten
    // entries: its modulus is written as a number, not taken from the array, so a different count
    // means changing both. An entry must stay on one line, because a line break inside it would
    // split the "key = text" line it is put into.
    static const char* const kTips[10][2] = {
        {"CLEAN LINES", "Brake before the corner, not in it: a car that turns and brakes at once slides wide."},
        {"KERBS", "The kerb is part of the track, but a wheel on the grass costs more than the line gains."},
        {"THE START", "Watch the lights, not the cars beside you: the green comes on the beat."},
        {"NITROUS", "Nitrous is worth most on the long straights, after the exit of a slow corner."},
        {"DRAFTING", "Sit in the car ahead's slipstream to gain speed, then pull out before the braking zone."},
        {"DRIFTING", "Hold the slide with the throttle; steering alone straightens the car."},
        {"DRAG RACES", "Shift as the needle reaches the top of the green: later costs more than earlier."},
        {"DAMAGE", "A damaged car is slower and harder to steer. Repair it between races."},
        {"TUNING", "Softer springs grip better on bumpy tracks; stiffer ones turn in sharper on smooth ones."},
        {"SPEED TRAPS", "A trap counts your speed as you pass it: carry speed through the corner before it."},
    };
    // Collects all the lines into one string that starts with a key and ends with a newline, so it
    // can stand between the global table and a language's own lines.
    std::string out;
    // Tip numbers start at 1 and run to 50 inclusive, which gives 100 entries, a title and a text
    // for each number. With ten tips, every tip appears five times.
    for (int n = 1; n <= 50; ++n) {
        // One buffer takes both entries of a tip. With three-digit numbers, the keys, the equals
        // signs and the two newlines use 38 characters, and one byte goes to the closing zero.
        // That leaves 256 - 38 - 1 = 217 bytes for a title and its text together. snprintf would
        // cut anything longer, and the cut would take the final newline with it, so the next tip's
        // key would run on from the shortened text.
        char line[256];
        // The 1 is taken off because the numbers start at 1 and the array at 0: tip 1 uses entry
        // 0, tip 10 entry 9, and tip 11 entry 0 again. The result points to a pair, so tip[0] is
        // the title and tip[1] the text.
        const char* const* tip = kTips[(n - 1) % 10];
        // The number is passed twice, once for each key, and is padded with zeros to three digits,
        // so 7 gives LOAD_TIP_007_TITLE and LOAD_TIP_007. Title and text go in as arguments and
        // not as part of the format, so a percent sign in a tip would be copied as it stands.
        std::snprintf(line, sizeof line, "LOAD_TIP_%03d_TITLE = %s\nLOAD_TIP_%03d = %s\n", n, tip[0], n, tip[1]);
        out += line;
    }
    return out;
}

// One row of kLanguages, holding only what differs between languages. SampleLanguages turns it
// into a SampleLanguage by adding the shared English tables. Both members point to string
// literals, so a row owns nothing and stays valid for the whole run.
struct Samples {
    // Becomes the start of the three file names, and the language fuzz seeds use it as a directory
    // name. It must therefore be unique among the rows and valid in a path.
    const char* mName;
    // Must not be null, because it is appended to a std::string; a language with nothing of its
    // own uses "", as English does.
    const char* mGlobal; // its own samples and translations, after the English
};

// Adding a row adds three files to what WriteSampleLanguageFiles writes. These are ordinary
// literals, unlike the tables above, so each entry needs its own \n and characters beyond ASCII
// are written as UTF-8 bytes: C2 A0 is a no-break space and E2 82 AC the euro sign. "Zur\xC3\xBC"
// is split from "ck" because the c would otherwise be read as another hex digit. Keys that a row
// leaves out keep only their English line: French and German both replace
// ID_COMMON_DATE_FORMAT_EUROPE but not ID_COMMON_DATE_FORMAT.
const Samples kLanguages[] = {
    {"ENGLISH", ""},
    {"FRENCH", "ID_COMMON_NUMBER = XXX XXX,XX\n"
               "ID_COMMON_CURRENCY = XXX XXX,XX\xC2\xA0\xE2\x82\xAC\n"
               "ID_COMMON_DATE_FORMAT_EUROPE = dd/MM/yyyy\n"
               "ID_COMMON_TIME_FORMAT = hh:mm:ss,ff\n"
               "ID_COMMON_YES = Oui\nID_COMMON_NO = Non\nID_COMMON_BACK = Retour\n"
               "ID_COMMON_LOADING = Chargement...\n"
               "COMMON_CANCEL_CAPS = ANNULER\nCOMMON_YES_CAPS = OUI\nCOMMON_NO_CAPS = NON\n"
               "0xFD5DC341 = Entrez un nom\n0xEE72A644 = MAJ\n0xD83CCAE7 = min\n0x5C9D9C7A = {0:d} %\n"},
    {"GERMAN", "ID_COMMON_NUMBER = XXX.XXX,XX\n"
               "ID_COMMON_CURRENCY = XXX.XXX,XX\xC2\xA0\xE2\x82\xAC\n"
               "ID_COMMON_DATE_FORMAT_EUROPE = dd.MM.yyyy\n"
               "ID_COMMON_TIME_FORMAT = hh:mm:ss,ff\n"
               "ID_COMMON_YES = Ja\nID_COMMON_NO = Nein\nID_COMMON_BACK = Zur\xC3\xBC" "ck\n"
               "ID_COMMON_LOADING = Wird geladen...\n"
               "COMMON_CANCEL_CAPS = ABBRECHEN\nCOMMON_YES_CAPS = JA\nCOMMON_NO_CAPS = NEIN\n"
               "0xFD5DC341 = Namen eingeben\n0xEE72A644 = GROSS\n0xD83CCAE7 = klein\n0x5C9D9C7A = {0:d} %\n"},
};

} // namespace

// Returns the languages in the order of kLanguages, each with complete sources that can be parsed
// on their own. The source strings belong to the returned vector, while each name still points to
// its literal. Every call joins the tables again, so a caller that needs the result more than once
// should keep it.
std::vector<SampleLanguage> SampleLanguages() {
    std::vector<SampleLanguage> out;
    // The braces fill the members by position: name, global, front end, in-game. The last three
    // are all text, so swapping two would still compile and put the texts in the wrong files. A
    // language's own lines come last in the global source, so in French ID_COMMON_YES stands first
    // as Yes and later as Oui; putting s.mGlobal first would reverse that. Each sum starts with a
    // std::string because two character arrays cannot be added. Front-end and in-game texts stay
    // English for every language.
    for (const Samples& s : kLanguages)
        out.push_back({s.mName, std::string(kEnglishGlobal) + TipTexts() + s.mGlobal,
                       std::string(kEnglishFrontEnd) + kEnglishExtras + kEnglishCareerMap + kEnglishCarSelect +
                           kEnglishHubPopup + kEnglishCareerScreens + kEnglishRaceDayEditor,
                       kEnglishInGame});
    return out;
}

// Writes three files for each of the three languages, nine in all, into dir. The function makes no
// directory itself. It returns false at the first failure, with the path and the cause in error,
// and the files written before that stay in place, so a failed run can leave a partial set.
// Nothing is written for a source that does not parse or encode, since its file is opened only
// after both steps.
bool WriteSampleLanguageFiles(const std::string& dir, std::string& error) {
    // The loop keeps the returned vector alive until it ends, so l and the references taken from
    // it below stay valid through every pass.
    for (const SampleLanguage& l : SampleLanguages()) {
        // Ties each file's suffix to its category and its source, so the loop below treats all
        // three alike. For ENGLISH the first row gives ENGLISH_GLOBAL.BIN, with category GLOBAL
        // and the text of mGlobal. A further kind of file would need a row here and a matching
        // source in SampleLanguage. The table is rebuilt for every language because its last
        // column refers to that language's strings.
        const struct {
            // Appended directly to the language's name, so it carries the underscore as well as
            // the extension.
            const char* mSuffix;
            // Passed to WriteLanguageFile along with the texts; it is separate from the suffix, so
            // the two must be kept in step by hand.
            const char* mCategory;
            // A reference avoids copying the long sources. It refers to a string inside l, and the
            // table lives no longer than the pass that l belongs to.
            const std::string& mSource;
        } parts[] = {{"_GLOBAL.BIN", "GLOBAL", l.mGlobal}, {"_FRONTEND.BIN", "FRONTEND", l.mFrontEnd},
                     {"_INGAME.BIN", "INGAME", l.mInGame}};
        for (const auto& p : parts) {
            // Both vectors are declared inside the loop, so each file starts from empty ones and
            // no entry can carry over from the source before it.
            std::vector<LocText> texts;
            std::vector<uint8_t> file;
            // Built before any step that can fail, because both error messages below begin with
            // it. For dir "out" and the third French part it is out/FRENCH_INGAME.BIN.
            const std::string path = dir + "/" + l.mName + p.mSuffix;
            // The order matters: texts is filled by the parser and then read by the encoder. If
            // parsing fails, the encoder is not called, so error still holds the parser's message.
            if (!ParseLocSource(p.mSource, texts, error) || !WriteLanguageFile(texts, p.mCategory, file, error)) {
                // The right side is built in full before the assignment, so the old message can be
                // part of the new one. The path is added because the same English tables go into
                // several files, and the message alone might not tell which one failed.
                error = path + ": " + error;
                return false;
            }
            // This call is not given the error string, so the message is made here from the path
            // alone. It returns at once, and the remaining parts and languages are not tried.
            if (!WriteFileBytes(path, file)) {
                error = path + ": cannot be written";
                return false;
            }
        }
    }
    // Reached only when every part of every language has been written.
    return true;
}

} // namespace kltools
