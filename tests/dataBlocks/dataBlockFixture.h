// A recorded fixture of the datablock tests: one section per datablock class, "[Class]"
// and its lines. A test compares what the code gives now with the file checked in, or,
// with ENV_RECORD_DATABLOCK_FIXTURES=1 in the environment, writes the file anew.
#pragma once

#include <map>
#include <string>

using FixtureSections = std::map<std::string, std::string>;

// Compares each class's section with the recorded one, naming the class that differs, or
// records them all; fileName is relative to the fixture folder, header opens the file.
void checkAgainstFixture(const char* fileName, const char* header, const FixtureSections& now);
