// Reading, comparing and recording the datablock fixtures.
#include "dataBlockFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string fixturePath(const char* fileName) {
    return std::string(ENV_DATABLOCK_FIXTURES) + "/" + fileName;
}

// Only the exact text "1" turns recording on; an unset variable or any other text, such as "true",
// leaves the run comparing.
bool recordingFixtures() {
    const char* setting = std::getenv("ENV_RECORD_DATABLOCK_FIXTURES");
    return setting && std::string(setting) == "1";
}

// Lines starting with "#" are the header; "[Class]" opens a section.
FixtureSections readSections(std::istream& in) {
    FixtureSections sections;
    std::string* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with "#" are dropped even inside a section, so the text
        // of a section can match only if it holds neither.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            // Naming a section creates its entry at once, so a class with no lines is still
            // recorded, as empty text. The pointer stays good while later sections are added,
            // since a std::map never moves its elements.
            current = &sections[line.substr(1, line.size() - 2)];
            continue;
        }
        // Lines ahead of the first "[Class]" belong to no section and are ignored.
        if (current) {
            *current += line + "\n";
        }
    }
    return sections;
}

void writeSections(const std::string& path, const char* header, const FixtureSections& now) {
    std::ofstream out(path, std::ios::trunc);
    ASSERT_TRUE(out) << "cannot write " << path;
    std::istringstream headerLines(header);
    for (std::string line; std::getline(headerLines, line);) {
        out << "# " << line << "\n";
    }
    out << "# Recorded again by running dataBlocksTests with ENV_RECORD_DATABLOCK_FIXTURES=1.\n";
    for (const auto& [className, text] : now) {
        out << "[" << className << "]\n" << text;
    }
}

} // namespace

void checkAgainstFixture(const char* fileName, const char* header, const FixtureSections& now) {
    const std::string path = fixturePath(fileName);
    if (recordingFixtures()) {
        // A recording run compares nothing; it fails only if the file can't be opened.
        writeSections(path, header, now);
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no recorded fixture " << path;
    const FixtureSections recorded = readSections(in);
    for (const auto& [className, text] : now) {
        SCOPED_TRACE(className);
        auto found = recorded.find(className);
        if (found == recorded.end()) {
            ADD_FAILURE() << className << " is not recorded in " << fileName;
            continue;
        }
        EXPECT_EQ(text, found->second);
    }
    // The loop above starts from the present classes, so a recorded class that has vanished shows
    // up only here.
    for (const auto& [className, text] : recorded) {
        EXPECT_TRUE(now.count(className)) << className << " is recorded but no longer exists";
    }
}
