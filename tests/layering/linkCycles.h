// The link cycles of the engine libraries: the groups of libraries that link each other
// round a cycle in the build, against the groups docs/ARCHITECTURE.md draws.
//
// The program's own library (the top row of the rules, which starts every subsystem and
// implements the platform layer) links everything; its links are left out, or every
// library would stand in one cycle with it.
#pragma once

#include "layering/layerRules.h"

#include <string>
#include <vector>

// One library's links to other engine libraries, as the build declares them.
struct LibraryLinks {
    std::string name;
    std::vector<std::string> links;
};

// Lines "name link...", as the build writes them.
std::vector<LibraryLinks> parseLinkList(const std::string& text);

// The groups of two or more libraries linking each other round a cycle, each sorted, in
// the order of their first library's name.
std::vector<std::vector<std::string>> linkCycles(const std::vector<LibraryLinks>& links,
                                                 const std::string& program);

// One line per group the build has and the rules do not draw, and per group drawn that
// the build does not have.
std::vector<std::string> checkLinkCycles(const LayerRules& rules,
                                         const std::vector<LibraryLinks>& links);
