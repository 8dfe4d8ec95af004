// The layers of the engine and the check of its include lines against them.
//
// The rules are the tables of docs/ARCHITECTURE.md between the lines
// "<!-- layering rules begin -->" and "<!-- layering rules end -->":
//  - libraries, lowest first: | library | may include |, the list naming libraries, or
//    layers of a library, from rows above ("below" names all of them, "-" none);
//  - layers inside a library, lowest first within it: | layer | files | may include |,
//    a layer named "library.part", its files patterns relative to engine/ in which "*"
//    stands for any characters but "/" (a file takes the layer whose pattern spells out
//    most of its name), and an optional list that narrows what the layer may include of
//    other libraries; a layer may include the layers of its library listed before it;
//  - exceptions: | from | to | why |, each an include the order does not allow, named by
//    library or layer, with the reason it stands;
//  - link cycles: | link cycle | why |, each a group of libraries that link each other
//    round a cycle (tests/layering/linkCycles.h checks the build against them).
//
// Which library a file belongs to is what the build says: a source file belongs to the
// library that compiles it; a header to the library compiling the source of the same name
// beside it, else to the first library of its folder.
#pragma once

#include <map>
#include <string>
#include <vector>

struct LayerRules {
    struct Library {
        std::string name;
        std::vector<std::string> mayInclude; // libraries and layers
    };
    struct Layer {
        std::string name;
        std::string library;
        std::vector<std::string> patterns;
        std::vector<std::string> mayIncludeOutside; // empty: the library's list
    };
    struct Exception {
        std::string from;
        std::string to;
    };

    std::vector<Library> libraries; // lowest first
    std::vector<Layer> layers;      // lowest first within each library
    std::vector<Exception> exceptions;
    std::vector<std::vector<std::string>> linkCycles; // each sorted
};

// Reads the rules from the text of docs/ARCHITECTURE.md. Rules that contradict
// themselves (a name no row declares, a library allowed to include one above it) are
// described in errors.
LayerRules parseLayerRules(const std::string& markdown, std::vector<std::string>* errors);

// One library of the build: its folder and sources, relative to engine/.
struct EngineLibrary {
    std::string name;
    std::string folder;
    std::vector<std::string> sources;
};

// Lines "name folder source...", as the build writes them.
std::vector<EngineLibrary> parseLibraryList(const std::string& text);

// Every .h and .cpp file under engineDir, each "#include "x/y.h"" that names a file
// under engineDir checked against the rules. One line per problem: includes against the
// order, files in no layer of a layered library, libraries the rules do not place.
std::vector<std::string> checkIncludes(const std::string& engineDir, const LayerRules& rules,
                                       const std::vector<EngineLibrary>& libraries);
