// SceneGraph: the game's two scene graphs; here their creation and deletion.
#pragma once

class SceneGraph {
public:
    // Game start: the client scene graph with its scene root, the server scene graph with
    // its scene root, and the client's decal manager, linked into the client container and
    // attached to the client graph.
    static void createGameGraphs();
    // Exit: detaches and deletes the decal manager, both scene roots and both graphs.
    static void deleteGameGraphs();
};
