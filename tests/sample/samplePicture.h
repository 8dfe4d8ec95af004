// A screenshot of the sample world read back from its PNG file, and what the tests measure
// in it: colours, areas given in fractions of the picture, and pixels that changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

// An area of a picture from (left, top) to (right, bottom), each a fraction of the width or
// height measured from the top left corner.
struct PictureArea {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
};

struct MeanColour {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

bool readPng(const std::string& path, Picture& picture);
// The number of different colours of the whole picture.
std::uint32_t colourCount(const Picture& picture);
MeanColour meanColour(const Picture& picture, const PictureArea& area);
// The pixels of the area where a channel of the two pictures differs by more than
// tolerance; pictures of different sizes differ everywhere.
std::uint32_t changedPixels(const Picture& before, const Picture& after, const PictureArea& area,
                            int tolerance);
std::string describe(const MeanColour& colour);
