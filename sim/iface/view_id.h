// The identifiers of the renderer's fixed views (entries of View::sViews).
#pragma once

enum EVIEW_ID {
    EVIEW_NONE = 0,
    EVIEW_PLAYER1 = 1, // the first player's view
    EVIEW_PLAYER2 = 2, // the second player's view (split screen)
};
