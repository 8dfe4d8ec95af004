// Runs one benchmark script: starts the console the way the test programs do, compiles
// the file, then times its main() function and prints "result<TAB>seconds" (processor
// time, as Lua's os.clock measures it). With --list it prints the file's compiled listing
// instead, to look at what the compiler wrote for a program.
#include "console/codeBlock.h"
#include "console/consoleCall.h"
#include "core/stringTable.h"
#include "support/consoleStart.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int printListing(const char* fileName, const std::string& text) {
    CodeBlock block;
    if (!block.compileText(internString(fileName, true), text.c_str())) {
        return 1;
    }
    Vector<char> listing;
    block.dump(listing);
    std::fputs(listing.data(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool list = argc == 3 && std::string(argv[1]) == "--list";
    if (argc != 2 && !list) {
        std::fprintf(stderr, "usage: scriptRunner [--list] <file.cs>\n");
        return 2;
    }
    const char* fileName = argv[argc - 1];
    std::ifstream file(fileName, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file || text.str().empty()) {
        std::fprintf(stderr, "scriptRunner: cannot read %s\n", fileName);
        return 2;
    }
    if (!TestConsole::start()) {
        std::fprintf(stderr, "scriptRunner: the console did not start\n");
        return 1;
    }
    if (list) {
        int status = printListing(fileName, text.str());
        TestConsole::stop();
        return status;
    }
    Con::evaluateScript(text.str().c_str(), false, fileName);
    std::clock_t start = std::clock();
    std::string result = Con::executeFunction(1, "main");
    double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%s\t%.6f\n", result.c_str(), seconds);
    TestConsole::stop();
    return 0;
}
