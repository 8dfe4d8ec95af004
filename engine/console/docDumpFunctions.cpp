// The documentation dump: the whole script interface written to the log as pseudo-
// declarations with documentation comments, for a documentation generator to read.
// "dumpConsoleClasses" writes a class block per namespace (its methods and its class's
// declared fields), "dumpConsoleFunctions" one block of the global functions.
#include "console/consoleBaseType.h"
#include "console/consoleFunctions.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "core/log.h"
#include "core/vector.h"
#include "platform/platformString.h"

#include <string>
#include <unordered_set>

namespace {

// Turns the live namespace and field lists into text that reads like C++ headers, one log line at
// a time. Both script functions at the end frame their output with writeBlockHeader and
// writeBlockEnd and share writeEntries, which sends functions through splitUsage and group markers
// through gInGroup. The class dump first orders the namespaces so that a base is written ahead of
// what derives from it, then adds the class's fields. Entry kinds below ScriptKind carry no type
// word and have to be sorted out before kTypeWords is indexed.
typedef Namespace::Entry Entry;

// Toggled by the function-group markers; shared by every namespace and never reset.
bool gInGroup = false;

// Indexed directly by entry->kind, so the words must stand in the order of the kinds. The
// assertion catches a missing or extra word, but not two that are swapped.
const char* const kTypeWords[] = {"Script", "string", "int", "float", "void", "bool"};
static_assert(sizeof(kTypeWords) / sizeof(kTypeWords[0]) == Entry::BoolKind + 1,
              "one word per entry kind");

// The text goes through "%s" because usage and docs may hold percent signs, which would otherwise
// be read as format directives.
void writeLine(const std::string& text) {
    Con::logInfo("%s", text.c_str());
}

void writeBlockHeader(const char* name, const char* parentName, bool stub) {
    if (stub) {
        writeLine("/// Stub class");
        writeLine("/// ");
        writeLine("/// @note This is a stub class to ensure a proper class hierarchy. No ");
        writeLine("///       information was available for this class.");
    }
    // A null name selects the global block, which returns before "public:" because a C++ namespace
    // has no access sections.
    if (!name) {
        writeLine("namespace Global {");
        return;
    }
    const std::string parent = parentName ? std::string(" : public ") + parentName : "";
    writeLine(std::string("class  ") + name + parent + " {");
    writeLine("  public:");
}

void writeBlockEnd() {
    writeLine("};");
    writeLine("");
}

void writeGroupOpener(const char* groupName, const char* docs) {
    writeLine("");
    writeLine(std::string("   /*! @name ") + (groupName ? groupName : ""));
    if (docs && docs[0]) {
        writeLine("   ");
        writeLine(std::string("   ") + docs);
    }
    writeLine("   @{ */");
}

void writeGroupCloser() {
    writeLine("   /// @}");
    writeLine("");
}

// The usage text's argument list and description. "(a, b) text", "obj.method(a, b) text"
// and "name(a, b) text" give arguments; any other usage is a description only.
void splitUsage(const char* name, const char* usage, std::string& arguments,
                std::string& description) {
    const std::string text = usage ? usage : "";
    const size_t open = text.find('(');
    const size_t close = text.find(')');
    const size_t dot = text.find('.');
    const size_t named = text.find(name);
    // Only the first "(" and the first ")" count. In "obj.add(x, y) Adds." the dot at 3 precedes
    // the "(" at 7, so the arguments are "x, y" and the description " Adds.". "Size (in bytes)"
    // for getSize has neither a dot nor the name before its parenthesis, so it stays a
    // description.
    const bool enclosed = open != std::string::npos && close != std::string::npos && open < close;
    const bool hasArguments =
        enclosed && (open == 0 || (dot != std::string::npos && dot < open) ||
                     (named != std::string::npos && named < open));
    if (!hasArguments) {
        arguments.clear();
        description = text;
        return;
    }
    arguments = text.substr(open + 1, close - open - 1);
    description = text.substr(close + 1);
}

void writeFunction(const char* name, const char* typeWord, const char* usage) {
    std::string arguments;
    std::string description;
    splitUsage(name, usage, arguments, description);
    // A usage such as "add(x, y);" leaves just ";" after the arguments, which is no description,
    // so no comment is written for it.
    if (!description.empty() && description[0] != ';') {
        writeLine("   /*! " + description + " */");
    }
    writeLine(std::string("   virtual ") + typeWord + " " + name + "(" + arguments + ") {}");
}

// The type word of the first entry of the list named exactly name.
const char* overloadTypeWord(const Entry* list, const char* name) {
    // The kind test keeps group and overload markers from matching, and keeps their kinds from
    // being used as an index into kTypeWords.
    for (const Entry* entry = list; entry; entry = entry->next) {
        if (entry->kind >= Entry::ScriptKind && stringCompare(entry->name, name) == 0) {
            return kTypeWords[entry->kind];
        }
    }
    return "unknown_overload";
}

// Opening and closing markers have the same kind, so only the toggle tells them apart: the first
// one met in the walk opens a group with its usage as docs, the next one closes it.
void writeGroupMarker(const Entry* entry) {
    if (!gInGroup) {
        writeGroupOpener(entry->callback.groupName, entry->usage);
    } else {
        writeGroupCloser();
    }
    gInGroup = !gInGroup;
}

// A namespace's own entries, newest first.
void writeEntries(const Namespace* space) {
    for (const Entry* entry = space->entries(); entry; entry = entry->next) {
        if (entry->kind == Entry::GroupBeginKind) {
            writeGroupMarker(entry);
        } else if (entry->kind == Entry::GroupEndKind) {
            // This kind documents a function registered elsewhere in the same list: the marker
            // supplies the name and usage, and the type word is looked up from the real entry of
            // that name.
            const char* groupName = entry->callback.groupName;
            writeFunction(groupName, overloadTypeWord(space->entries(), groupName),
                          entry->usage);
        } else if (entry->kind < Entry::ScriptKind) {
            // Catches the remaining kinds below ScriptKind, which have no word in kTypeWords.
            writeLine("   // got an unknown thing?? " + std::to_string(entry->kind));
        } else {
            writeFunction(entry->name, kTypeWords[entry->kind], entry->usage);
        }
    }
}

void writeMember(bool deprecated, const char* typeText, const char* name, const char* docs) {
    writeLine("   /*!");
    if (docs) {
        writeLine(std::string("   ") + docs);
        writeLine("   ");
    }
    if (deprecated) {
        writeLine("   @deprecated This member is deprecated, which means that its value is "
                  "always undefined.");
    }
    writeLine("    */");
    writeLine(std::string("   ") + (deprecated ? "deprecated" : typeText) + " " + name + ";");
}

// Group markers sit in the field list as fields with reserved type values, so they must be tested
// before the type is looked up by id. Start and end differ here, so gInGroup is not involved.
void writeFields(const AbstractClassRep* rep) {
    for (const AbstractClassRep::Field& field : rep->fieldList()) {
        if (field.type == AbstractClassRep::StartGroupFieldType) {
            writeGroupOpener(field.groupName, field.docs);
        } else if (field.type == AbstractClassRep::EndGroupFieldType) {
            writeGroupCloser();
        } else if (field.type == AbstractClassRep::DeprecatedFieldType) {
            writeMember(true, "<deprecated>", field.fieldName, field.docs);
        } else {
            ConsoleBaseType* type = ConsoleBaseType::byTypeId(field.type);
            writeMember(false, type ? type->getTypeClassName() : "<unknown>", field.fieldName,
                        field.docs);
        }
    }
}

// Every namespace outside packages, parents before their children.
Vector<Namespace*> namespacesParentsFirst() {
    Vector<Namespace*> order;
    std::unordered_set<const Namespace*> visited;
    for (Namespace* space = Namespace::first(); space; space = space->next()) {
        Vector<Namespace*> chain;
        // Climbs from a namespace until it meets an ancestor already placed. With A deriving from
        // B and B from C, reaching A first collects A, B, C; the later visits to B and C then stop
        // at once. A package is passed over without ending the climb.
        for (Namespace* walk = space; walk && !visited.count(walk); walk = walk->parent()) {
            if (!walk->package()) {
                visited.insert(walk);
                chain.pushBack(walk);
            }
        }
        // Appending the chain backwards puts the topmost ancestor first. The decrement inside the
        // test lets the unsigned counter reach index 0 without wrapping.
        for (U32 i = chain.size(); i-- > 0;) {
            order.pushBack(chain[i]);
        }
    }
    return order;
}

const char* parentName(const Namespace* space) {
    return space->parent() ? space->parent()->name() : nullptr;
}

void writeClassBlock(const Namespace* space) {
    if (space->entries() || space->classRep()) {
        writeBlockHeader(space->name(), parentName(space), false);
        writeEntries(space);
        if (space->classRep()) {
            writeFields(space->classRep());
        }
        // A namespace with neither entries nor a class still gets a stub if it has a parent, so
        // the link between its children and its parent survives. Without a parent it is left out.
        writeBlockEnd();
    } else if (space->parent()) {
        writeBlockHeader(space->name(), parentName(space), true);
        writeBlockEnd();
    }
}

} // namespace

ConsoleFunction(dumpConsoleClasses, void, 1, 1, "") {
    Namespace::invalidateTables();
    for (const Namespace* space : namespacesParentsFirst()) {
        // An unnamed namespace is skipped because writeBlockHeader would take the null name for
        // the global block.
        if (space->name()) {
            writeClassBlock(space);
        }
    }
}

// With packages active, their layers above the global namespace come too.
ConsoleFunction(dumpConsoleFunctions, void, 1, 1, "") {
    writeBlockHeader(nullptr, nullptr, false);
    // The header is written once, outside the loop, so the entries of the whole parent chain land
    // in a single block.
    for (const Namespace* space = Namespace::global(); space; space = space->parent()) {
        writeEntries(space);
    }
    writeBlockEnd();
}
