// Finding the link cycles of the build (strongly connected groups) and comparing them with
// the rules.
#include "layering/linkCycles.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

namespace {

// Turns the build's link list into library cycles and checks them against the cycles drawn in the
// rules. parseLinkList makes one record per line, linkCycles hands the records to a fresh
// CycleFinder, and checkLinkCycles compares the groups found with the rules in both directions.
// The finder walks the links depth first, and its index, low and stack members are shared by all
// levels of the recursion. Groups are sorted, so that two of them can be compared as plain
// vectors.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// A group matches only as a whole, with the same names in the same order: base, middle does not
// match base, middle, top.
bool contains(const std::vector<std::vector<std::string>>& groups,
              const std::vector<std::string>& group) {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Tarjan's search: each library's index in the walk and the lowest index it reaches.
class CycleFinder {
public:
    CycleFinder(const std::vector<LibraryLinks>& links, const std::string& program) {
        for (const LibraryLinks& library : links) {
            // The program keeps an entry with no links, so a link to it resolves but leads nowhere
            // and it can only form a group of one.
            mLinks[library.name] = library.name == program ? std::vector<std::string>()
                                                           : library.links;
        }
    }

    std::vector<std::vector<std::string>> find() {
        for (const auto& entry : mLinks) {
            if (!mIndex.count(entry.first)) {
                visit(entry.first);
            }
        }
        std::sort(mGroups.begin(), mGroups.end());
        return mGroups;
    }

private:
    void visit(const std::string& name) {
        // Nothing leaves mIndex, so its size gives each newly visited library a higher number than
        // those before it.
        mIndex[name] = mLow[name] = int(mIndex.size());
        mStack.push_back(name);
        for (const std::string& to : mLinks[name]) {
            // A linked name without a line of its own is no library here and cannot close a cycle.
            if (!mLinks.count(to)) {
                continue;
            }
            if (!mIndex.count(to)) {
                visit(to);
                mLow[name] = std::min(mLow[name], mLow[to]);
            } else if (std::find(mStack.begin(), mStack.end(), to) != mStack.end()) {
                // Only a library still on the stack can share a group with this one; one already
                // popped belongs to a finished group and must not lower the value.
                mLow[name] = std::min(mLow[name], mIndex[to]);
            }
        }
        // With a to b, b to c and c to a, the indexes are 0, 1 and 2. c finds a on the stack and
        // takes low 0, b inherits it, and only a has low equal to index, so a collects all three.
        if (mLow[name] == mIndex[name]) {
            collect(name);
        }
    }

    void collect(const std::string& root) {
        std::vector<std::string> group;
        for (bool done = false; !done;) {
            group.push_back(mStack.back());
            done = mStack.back() == root;
            mStack.pop_back();
        }
        // A library alone in its group is dropped, even if it links itself.
        if (group.size() > 1) {
            std::sort(group.begin(), group.end());
            mGroups.push_back(group);
        }
    }

    std::map<std::string, std::vector<std::string>> mLinks;
    std::map<std::string, int> mIndex;
    std::map<std::string, int> mLow;
    std::vector<std::string> mStack;
    std::vector<std::vector<std::string>> mGroups;
};

} // namespace

std::vector<LibraryLinks> parseLinkList(const std::string& text) {
    std::vector<LibraryLinks> links;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        LibraryLinks library;
        if (!(fields >> library.name)) {
            continue;
        }
        for (std::string link; fields >> link;) {
            library.links.push_back(link);
        }
        links.push_back(library);
    }
    return links;
}

std::vector<std::vector<std::string>> linkCycles(const std::vector<LibraryLinks>& links,
                                                 const std::string& program) {
    return CycleFinder(links, program).find();
}

std::vector<std::string> checkLinkCycles(const LayerRules& rules,
                                         const std::vector<LibraryLinks>& links) {
    // The last library of the rules is taken as the program.
    const std::string program = rules.libraries.empty() ? "" : rules.libraries.back().name;
    const std::vector<std::vector<std::string>> found = linkCycles(links, program);
    std::vector<std::string> problems;
    for (const std::vector<std::string>& group : found) {
        if (!contains(rules.linkCycles, group)) {
            problems.push_back("the libraries " + joined(group) +
                               " link each other round a cycle the rules do not draw");
        }
    }
    for (const std::vector<std::string>& group : rules.linkCycles) {
        if (!contains(found, group)) {
            problems.push_back("the link cycle of " + joined(group) + " is not in the build");
        }
    }
    return problems;
}
