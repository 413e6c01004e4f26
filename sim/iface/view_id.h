// The identifiers of the renderer's 47 fixed views (entries of View::sViews).
// The list is the only copy: it makes the enum and the views' names.
#pragma once

// Holds the view names in one list that calls the macro it is given once per name, in order. The
// enum below passes a macro that turns each name into an enumerator, so a name's position in the
// list is its value, and the static_assert then checks the count and three positions. Any other
// expansion sees the same names in the same order; a macro using #name, for example, gives strings
// that line up with the values. Every line but the last must end in its backslash, with nothing
// after it, or the definition stops there.
#define KL_EVIEW_LIST(X)                                                                                           \
    X(EVIEW_FLAILER)                                                                                               \
    X(EVIEW_PLAYER1)                                                                                               \
    X(EVIEW_PLAYER2)                                                                                               \
    X(EVIEW_PLAYER1_RVM)                                                                                           \
    X(EVIEW_SNAP)                                                                                                  \
    X(EVIEW_PLAYER1_REFLECTION)                                                                                    \
    X(EVIEW_PLAYER2_REFLECTION)                                                                                    \
    X(EVIEW_PLAYER1_GLOW)                                                                                          \
    X(EVIEW_PLAYER2_GLOW)                                                                                          \
    X(EVIEW_PLAYER1_TIREBLUR0)                                                                                     \
    X(EVIEW_PLAYER1_TIREBLUR1)                                                                                     \
    X(EVIEW_PLAYER1_TIREBLUR2)                                                                                     \
    X(EVIEW_PLAYER1_TIREBLUR3)                                                                                     \
    X(EVIEW_PLAYER1_SMOKE)                                                                                         \
    X(EVIEW_PLAYER2_SMOKE)                                                                                         \
    X(EVIEW_PLAYER1_PIP)                                                                                           \
    X(EVIEW_PLAYER1_SPECULAR)                                                                                      \
    X(EVIEW_PLAYER2_SPECULAR)                                                                                      \
    X(EVIEW_ANTI_ALIAS)                                                                                            \
    X(EVIEW_HEADLIGHT_P1)                                                                                          \
    X(EVIEW_HEADLIGHT_P2)                                                                                          \
    X(EVIEW_QUADRANT_TOP_LEFT)                                                                                     \
    X(EVIEW_QUADRANT_TOP_RIGHT)                                                                                    \
    X(EVIEW_QUADRANT_BOTTOM_LEFT)                                                                                  \
    X(EVIEW_QUADRANT_BOTTOM_RIGHT)                                                                                 \
    X(EVIEW_DEPTHTEXTURE)                                                                                          \
    X(EVIEW_HDR_SCENE)                                                                                             \
    X(EVIEW_SHADOWMAP1)                                                                                            \
    X(EVIEW_SHADOWMAP2)                                                                                            \
    X(EVIEW_SHADOWPROJ1)                                                                                           \
    X(EVIEW_SHADOWPROJ2)                                                                                           \
    X(EVIEW_LIGHTPROJ1)                                                                                            \
    X(EVIEW_LIGHTPROJ2)                                                                                            \
    X(EVIEW_SHADOWMAPCAR1)                                                                                         \
    X(EVIEW_SHADOWMAPCAR2)                                                                                         \
    X(EVIEW_SHADOWPROJCAR1)                                                                                        \
    X(EVIEW_SHADOWPROJCAR2)                                                                                        \
    X(EVIEW_LIGHTPROJCAR1)                                                                                         \
    X(EVIEW_LIGHTPROJCAR2)                                                                                         \
    X(EVIEW_LIGHTSTREAKS)                                                                                          \
    X(EVIEW_SHADOWMATTE)                                                                                           \
    X(EVIEW_ENVMAP0F)                                                                                              \
    X(EVIEW_ENVMAP0R)                                                                                              \
    X(EVIEW_ENVMAP0B)                                                                                              \
    X(EVIEW_ENVMAP0L)                                                                                              \
    X(EVIEW_ENVMAP0U)                                                                                              \
    X(EVIEW_ENVMAP0D)

// No enumerator is given a value, so they start at 0 and rise by one down the list: EVIEW_FLAILER
// is 0, EVIEW_SNAP 4, EVIEW_ANTI_ALIAS 18 and EVIEW_ENVMAP0D 46. A name inserted in the middle
// renumbers all that follow it, which matters wherever a view is picked by number. The enum is
// unscoped, so its values convert to int and can index an array directly.
enum EVIEW_ID {
// The comma belongs to this helper because the list itself has no separators: X(EVIEW_SNAP)
// becomes "EVIEW_SNAP,". The helper is undefined right after its one use, so its name does not
// leak into files that include this one.
#define KL_EVIEW_ENUM(name) name,
    // Expands to 47 enumerators, the last one followed by its comma, so NUM_RENDER_VIEWS comes
    // next and takes the value 47. It has to stay after the expansion: it is a count and not a
    // view, and the view ids run from 0 to 46.
    KL_EVIEW_LIST(KL_EVIEW_ENUM)
#undef KL_EVIEW_ENUM
    NUM_RENDER_VIEWS
};
// Stops the build when an edit to the list shifts a checked value. One name added before
// EVIEW_PLAYER1_SPECULAR moves it to 17 and the total to 48; one added after the last name changes
// only the total. Swapping two names between checked positions, such as 13 and 14, keeps all the
// conditions true, so their order rests on the list alone. A deliberate change to the list needs
// these numbers changed with it.
static_assert(NUM_RENDER_VIEWS == 47 && EVIEW_PLAYER1 == 1 && EVIEW_PLAYER1_SPECULAR == 16 && EVIEW_ENVMAP0F == 41);
