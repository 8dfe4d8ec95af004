// Reading the layering rules and checking the engine's include lines against them.
#include "layering/layerRules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Turns the marked tables of a Markdown text into LayerRules, then scans a source tree and reports
// include lines those rules refuse. RulesReader collects rows table by table and validates names
// and order once all are read; IncludeChecker gives a file its library and layer, then compares
// the places of the including and the included file. The position of a row in the libraries and
// layers vectors is its height, so the order of rows must be kept. Both classes gather results in
// their members, so one object serves a single run.
const char* const RulesBegin = "<!-- layering rules begin -->";
const char* const RulesEnd = "<!-- layering rules end -->";

// Strips blanks and tabs at both ends. A text of nothing else has no first character to keep, so
// it is tested before substr could be given npos.
std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

// The words of a cell: separated by commas and blanks, without backquotes.
std::vector<std::string> words(std::string cell) {
    cell.erase(std::remove(cell.begin(), cell.end(), '`'), cell.end());
    std::replace(cell.begin(), cell.end(), ',', ' ');
    std::istringstream in(cell);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        // A lone dash is how a table writes "none", so a cell holding only that gives an empty
        // list.
        if (word != "-" && word != "—") {
            out.push_back(word);
        }
    }
    return out;
}

// Splits a table row at its bars: "| base | - |" gives "base" and "-". Text after the last bar is
// dropped, so a row has to be closed by one.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string text = trim(line);
    // Skips the opening bar, which the caller has already checked for; without this the first cell
    // would be an empty one.
    size_t start = 1;
    for (size_t bar = text.find('|', start); bar != std::string::npos;
         bar = text.find('|', start)) {
        out.push_back(trim(text.substr(start, bar - start)));
        start = bar + 1;
    }
    return out;
}

// "console.lexer" gives "console". A name without a dot comes back whole, because substr then runs
// to the end, so library names can be passed here too.
std::string libraryOfLayer(const std::string& layer) {
    return layer.substr(0, layer.find('.'));
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Whether path matches pattern, "*" standing for any run of characters but "/".
bool globMatches(const char* pattern, const char* path) {
    if (!*pattern) {
        return !*path;
    }
    if (*pattern == '*') {
        // Tries the rest of the pattern after the empty run first, then after one character more
        // each time. The try comes before the test for "/", so that a "/" following the star in
        // the pattern can still match here.
        for (;; ++path) {
            if (globMatches(pattern + 1, path)) {
                return true;
            }
            if (!*path || *path == '/') {
                return false;
            }
        }
    }
    // At the end of path its null character differs from the pattern's, so && stops the recursion
    // before it steps past the end.
    return *pattern == *path && globMatches(pattern + 1, path + 1);
}

// The number of characters a pattern spells out when it matches path; -1 when it does
// not match.
int matchStrength(const std::string& pattern, const std::string& path) {
    if (!globMatches(pattern.c_str(), path.c_str())) {
        return -1;
    }
    return static_cast<int>(
        std::count_if(pattern.begin(), pattern.end(), [](char c) { return c != '*'; }));
}

// The file named by a line #include "x/y.h"; empty for any other line.
std::string includedFile(const std::string& line) {
    std::istringstream in(line);
    std::string directive;
    in >> std::ws;
    // On an empty line get() returns end-of-file, which is not '#' either, so such lines leave
    // here.
    if (in.get() != '#') {
        return "";
    }
    in >> directive;
    if (directive != "include") {
        return "";
    }
    in >> std::ws;
    // An include in angle brackets ends here and is not checked.
    if (in.get() != '"') {
        return "";
    }
    std::string file;
    // getline reaches the end of the stream only when the closing quote is missing; such a line
    // counts as no include.
    return std::getline(in, file, '"') && !in.eof() ? file : "";
}

class RulesReader {
public:
    // The list of errors belongs to the caller and is written through without a test, so it must
    // not be null.
    explicit RulesReader(std::vector<std::string>* errors) : mErrors(errors) {}

    LayerRules read(const std::string& markdown) {
        size_t begin = markdown.find(RulesBegin);
        size_t end = markdown.find(RulesEnd);
        // Both markers must be there and in order, else the length passed to substr below would be
        // meaningless. The rules returned are then empty, with one error to say why.
        if (begin == std::string::npos || end == std::string::npos || end < begin) {
            mErrors->push_back("no layering rules between \"" + std::string(RulesBegin) +
                               "\" and \"" + RulesEnd + "\"");
            return mRules;
        }
        std::istringstream in(markdown.substr(begin, end - begin));
        std::string table;
        for (std::string line; std::getline(in, line);) {
            // A line that does not open with a bar ends the current table, so the next row read is
            // taken as a header. Two tables therefore need a line between them.
            if (trim(line).rfind("|", 0) != 0) {
                table.clear();
                continue;
            }
            std::vector<std::string> row = cells(line);
            // The ruler under a header, "|---|---|", carries no data.
            if (row.empty() || row[0].rfind("---", 0) == 0) {
                continue;
            }
            // The first cell of the header names the table and decides how addRow reads the rows
            // after it.
            if (table.empty()) {
                table = row[0];
                continue;
            }
            addRow(table, row);
        }
        // Has to wait until the last table is read: a library row may name a layer, and layers can
        // be declared in a later table.
        validate();
        return mRules;
    }

private:
    void addRow(const std::string& table, const std::vector<std::string>& row) {
        // Rows may be short: a cell that is not there is read as empty.
        std::string cell1 = row.size() > 1 ? row[1] : "";
        std::string cell2 = row.size() > 2 ? row[2] : "";
        std::string name = words(row[0]).empty() ? "" : words(row[0])[0];
        if (table == "library") {
            LayerRules::Library library{name, words(cell1)};
            // "below" is replaced by the libraries read so far, which is why the rows must stand
            // lowest first. With base and middle already read, top gets {base, middle}. The
            // library itself is added only afterwards, so it never lists itself this way. Other
            // names in the same cell are dropped, since "below" stands for the whole list.
            if (contains(library.mayInclude, "below")) {
                library.mayInclude.clear();
                for (const LayerRules::Library& lower : mRules.libraries) {
                    library.mayInclude.push_back(lower.name);
                }
            }
            mRules.libraries.push_back(library);
        } else if (table == "layer") {
            mRules.layers.push_back({name, libraryOfLayer(name), words(cell1), words(cell2)});
        } else if (table == "from") {
            std::vector<std::string> to = words(cell1);
            // Only the first word of the cell is kept, so each exception names one target and
            // needs its own row. The reason in the third cell is not stored.
            mRules.exceptions.push_back({name, to.empty() ? "" : to[0]});
        } else if (table == "link cycle") {
            std::vector<std::string> cycle = words(row[0]);
            // Sorted so that a group compares equal to the same group written in another order.
            std::sort(cycle.begin(), cycle.end());
            mRules.linkCycles.push_back(cycle);
        } else {
            // Headings are compared exactly, and the error is added for each row under an unknown
            // one.
            mErrors->push_back("a layering table headed \"" + table + "\"");
        }
    }

    // The index doubles as the height of the library, 0 being the lowest; -1 means that no row
    // declares it.
    int libraryIndex(const std::string& name) const {
        for (size_t i = 0; i < mRules.libraries.size(); ++i) {
            if (mRules.libraries[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    bool isLayer(const std::string& name) const {
        for (const LayerRules::Layer& layer : mRules.layers) {
            if (layer.name == name) {
                return true;
            }
        }
        return false;
    }

    bool isName(const std::string& name) const { return libraryIndex(name) >= 0 || isLayer(name); }

    // Every name is declared, and a library includes only libraries below it.
    void validate() {
        for (size_t i = 0; i < mRules.libraries.size(); ++i) {
            const LayerRules::Library& library = mRules.libraries[i];
            for (const std::string& name : library.mayInclude) {
                // A layer is as high as its library, so "console.lexer" is judged by the index of
                // console.
                int target = libraryIndex(libraryOfLayer(name));
                if (!isName(name)) {
                    mErrors->push_back(library.name + " may include " + name +
                                       ", which no row declares");
                } else if (target >= static_cast<int>(i)) {
                    mErrors->push_back(library.name + " may include " + name +
                                       ", which is not below it");
                }
            }
        }
        for (const LayerRules::Layer& layer : mRules.layers) {
            if (libraryIndex(layer.library) < 0) {
                mErrors->push_back("layer " + layer.name + " of no library in the table");
            }
        }
        for (const LayerRules::Exception& exception : mRules.exceptions) {
            if (!isName(exception.from) || !isName(exception.to)) {
                mErrors->push_back("the exception " + exception.from + " -> " + exception.to +
                                   " names what no row declares");
            }
        }
        for (const std::vector<std::string>& cycle : mRules.linkCycles) {
            for (const std::string& name : cycle) {
                if (libraryIndex(name) < 0) {
                    mErrors->push_back("the link cycle of " + name + " names no library");
                }
            }
        }
    }

    std::vector<std::string>* mErrors;
    LayerRules mRules;
};

// Where a file stands: its library and its layer (the library itself when it has none).
struct Place {
    std::string library;
    std::string layer;
};

class IncludeChecker {
public:
    IncludeChecker(const LayerRules& rules, const std::vector<EngineLibrary>& libraries)
        : mRules(rules), mLibraries(libraries) {
        // emplace keeps the entry already there, so when two libraries share a folder or a source,
        // the one listed first gets it.
        for (const EngineLibrary& library : libraries) {
            for (const std::string& source : library.sources) {
                mSourceLibrary.emplace(source, library.name);
            }
            mFolderLibrary.emplace(library.folder, library.name);
        }
    }

    std::vector<std::string> check(const std::string& engineDir) {
        // A library of the build without a row is reported once here, since checkFile skips its
        // files without a word.
        for (const EngineLibrary& library : mLibraries) {
            if (!findLibrary(library.name)) {
                mProblems.push_back("library " + library.name + " stands in no row of the rules");
            }
        }
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(engineDir)) {
            std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
                // Paths are made relative to engineDir with "/" between their parts, the form in
                // which the patterns and the maps are looked up.
                files.push_back(fs::relative(entry.path(), engineDir).generic_string());
            }
        }
        // The directory iterator promises no order; sorting makes the list of problems the same
        // from run to run.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            checkFile(engineDir, file);
        }
        return mProblems;
    }

private:
    const LayerRules::Library* findLibrary(const std::string& name) const {
        for (const LayerRules::Library& library : mRules.libraries) {
            if (library.name == name) {
                return &library;
            }
        }
        return nullptr;
    }

    // Tries the most certain evidence first: the file is itself a compiled source, then a header
    // beside one, then its folder. The folder has to match exactly, so a file in a subfolder does
    // not inherit the library of the folder above. Empty when nothing fits.
    std::string libraryOf(const std::string& file) const {
        auto source = mSourceLibrary.find(file);
        if (source != mSourceLibrary.end()) {
            return source->second;
        }
        fs::path path(file);
        if (path.extension() == ".h") {
            std::string beside = fs::path(path).replace_extension(".cpp").generic_string();
            auto sibling = mSourceLibrary.find(beside);
            if (sibling != mSourceLibrary.end()) {
                return sibling->second;
            }
        }
        auto folder = mFolderLibrary.find(path.parent_path().generic_string());
        return folder == mFolderLibrary.end() ? "" : folder->second;
    }

    // The layer of a file; empty, with a problem noted once, when its library has layers
    // and none takes it.
    bool placeOf(const std::string& file, Place* place) {
        place->library = libraryOf(file);
        // Holds for a library without layers, and is replaced below as soon as a pattern matches.
        place->layer = place->library;
        if (place->library.empty()) {
            return false;
        }
        int best = -1;
        bool layered = false;
        bool tie = false;
        for (const LayerRules::Layer& layer : mRules.layers) {
            if (layer.library != place->library) {
                continue;
            }
            layered = true;
            for (const std::string& pattern : layer.patterns) {
                int strength = matchStrength(pattern, file);
                // Since best starts at -1, a pattern that does not match can never win. A stronger
                // match also clears a tie between weaker ones.
                if (strength > best) {
                    best = strength;
                    place->layer = layer.name;
                    tie = false;
                } else if (strength == best && strength >= 0 && place->layer != layer.name) {
                    tie = true;
                }
            }
        }
        if (layered && (best < 0 || tie)) {
            // A file is placed when it is checked and again for each include that names it; the
            // set lets only the first failure be reported.
            if (mUnplaced.insert(file).second) {
                mProblems.push_back("engine/" + file +
                                    (tie ? " matches two layers of " : " stands in no layer of ") +
                                    place->library);
            }
            return false;
        }
        return true;
    }

    // Indices run through the layers of all libraries, so they can be compared as heights only
    // within one library.
    int layerIndex(const std::string& name) const {
        for (size_t i = 0; i < mRules.layers.size(); ++i) {
            if (mRules.layers[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // An exception naming a library covers all its layers, and one naming a layer covers that
    // layer alone. It holds in one direction only.
    bool isException(const Place& from, const Place& to) const {
        for (const LayerRules::Exception& exception : mRules.exceptions) {
            bool fromMatches = exception.from == from.library || exception.from == from.layer;
            bool toMatches = exception.to == to.library || exception.to == to.layer;
            if (fromMatches && toMatches) {
                return true;
            }
        }
        return false;
    }

    // Empty when the include is allowed, else why not.
    std::string refusal(const Place& from, const Place& to) const {
        // Asked first, so that an exception can lift the order inside a library as well as between
        // libraries.
        if (isException(from, to)) {
            return "";
        }
        if (from.library == to.library) {
            // In a library without layers both indices are -1, so its files may include each other
            // freely. A layer may also include itself.
            if (layerIndex(to.layer) <= layerIndex(from.layer)) {
                return "";
            }
            return from.layer + " may not include " + to.layer + ", a layer above it";
        }
        // The pointer is used without a test: checkFile has made sure that the rules hold this
        // library.
        std::vector<std::string> allowed = findLibrary(from.library)->mayInclude;
        int layer = layerIndex(from.layer);
        // The layer's own list replaces that of the library and is not added to it. An empty one,
        // also when written "-", leaves the library's list in force.
        if (layer >= 0 && !mRules.layers[layer].mayIncludeOutside.empty()) {
            allowed = mRules.layers[layer].mayIncludeOutside;
        }
        // An entry naming a library opens all its layers; one naming a layer opens just that
        // layer.
        if (contains(allowed, to.library) || contains(allowed, to.layer)) {
            return "";
        }
        std::string list;
        for (const std::string& name : allowed) {
            list += (list.empty() ? "" : ", ") + name;
        }
        return from.layer + " may not include " + to.layer + " (it may include " +
               (list.empty() ? "no other library" : list) + ")";
    }

    void checkFile(const std::string& engineDir, const std::string& file) {
        Place from;
        if (!placeOf(file, &from) || !findLibrary(from.library)) {
            return;
        }
        std::ifstream in(fs::path(engineDir) / file);
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            std::string target = includedFile(line);
            Place to;
            // The order matters: placeOf may record a problem, so it is asked only about a file
            // that exists under engineDir. Includes of system or outside headers drop out before
            // that.
            if (target.empty() || !fs::exists(fs::path(engineDir) / target) ||
                !placeOf(target, &to) || !findLibrary(to.library)) {
                continue;
            }
            std::string why = refusal(from, to);
            if (!why.empty()) {
                mProblems.push_back("engine/" + file + ":" + std::to_string(lineNumber) +
                                    " includes " + target + ": " + why);
            }
        }
    }

    // References, not copies: the rules and the libraries must outlive the checker.
    const LayerRules& mRules;
    const std::vector<EngineLibrary>& mLibraries;
    std::map<std::string, std::string> mSourceLibrary;
    std::map<std::string, std::string> mFolderLibrary; // the first library of a folder
    // Files already reported as standing in no layer or in two.
    std::set<std::string> mUnplaced;
    std::vector<std::string> mProblems;
};

} // namespace

// Rules are returned even when errors were found, so callers must look at errors before relying on
// them.
LayerRules parseLayerRules(const std::string& markdown, std::vector<std::string>* errors) {
    return RulesReader(errors).read(markdown);
}

std::vector<EngineLibrary> parseLibraryList(const std::string& text) {
    std::vector<EngineLibrary> libraries;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        EngineLibrary library;
        // A line with fewer than two words, such as a blank one, is skipped. A library without
        // sources is kept, and its files are then found by folder.
        if (!(fields >> library.name >> library.folder)) {
            continue;
        }
        for (std::string source; fields >> source;) {
            library.sources.push_back(source);
        }
        libraries.push_back(library);
    }
    return libraries;
}

std::vector<std::string> checkIncludes(const std::string& engineDir, const LayerRules& rules,
                                       const std::vector<EngineLibrary>& libraries) {
    return IncludeChecker(rules, libraries).check(engineDir);
}
