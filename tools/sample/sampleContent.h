// The sample world's art: each part of the world writes its files into one output folder
// laid out like the sample's mods (paths such as "common/art/shapes/tree.dts").
#pragma once

#include <string>
#include <utility>
#include <vector>

class SampleOutput {
public:
    explicit SampleOutput(std::string root) : mRoot(std::move(root)) {}

    // Writes bytes to the path below the root, making its folders; false (logged) on failure.
    bool writeFile(const std::string& path, const std::string& bytes);
    const std::vector<std::string>& written() const { return mWritten; }
    const std::string& root() const { return mRoot; }

private:
    std::string mRoot;
    std::vector<std::string> mWritten;
};

// The parts of the world, each in a file of its own.
bool writeGroundContent(SampleOutput& out);    // terrain, sky, water, props
bool writeBuildingContent(SampleOutput& out);  // the house and its door
bool writeAvatarContent(SampleOutput& out);    // avatar parts, sequences, catalogue items
bool writeMediaContent(SampleOutput& out);     // video, radio music, game station
bool writeInterfaceContent(SampleOutput& out); // pictures the engine and editors load by name
bool writeAdvertContent(SampleOutput& out);    // the adverts the sample's engine serves
