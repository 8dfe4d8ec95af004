// The game connections' answers to the game objects below the session: the moves that
// drive the tick lists, the datablock transfer and the client's control object.
#pragma once

// Installs them; called by installGameHooks.
void installSessionLinks();
