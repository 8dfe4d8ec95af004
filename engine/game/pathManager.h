// PathManager: the paths of moving objects, one manager per side.
#pragma once

class PathManager {
public:
    // The client and the server manager (game start) and their deletion (exit).
    static void createManagers();
    static void deleteManagers();
};
