// Runs one benchmark script: starts the console the way the test programs do, compiles
// the file, then times its main() function and prints "result<TAB>seconds" (processor
// time, as Lua's os.clock measures it).
#include "console/consoleCall.h"
#include "support/consoleStart.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scriptRunner <file.cs>\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file || text.str().empty()) {
        std::fprintf(stderr, "scriptRunner: cannot read %s\n", argv[1]);
        return 2;
    }
    if (!TestConsole::start()) {
        std::fprintf(stderr, "scriptRunner: the console did not start\n");
        return 1;
    }
    Con::evaluateScript(text.str().c_str(), false, argv[1]);
    std::clock_t start = std::clock();
    std::string result = Con::executeFunction(1, "main");
    double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%s\t%.6f\n", result.c_str(), seconds);
    TestConsole::stop();
    return 0;
}
