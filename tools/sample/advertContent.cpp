// The adverts part's art: what the sample's advertising engine serves from its root folder,
// "dc/df/root": the billboard's picture and link, and the default advert.
#include "sampleContent.h"

#include "content/pictureBytes.h"
#include "content/pictureFiles.h"

namespace {

constexpr const char* RootFolder = "dc/df/root/";

// A magenta field crossed by thin white stripes inside a yellow frame.
ColorI billboardAt(U32 x, U32 y, U32 width, U32 height) {
    const U32 border = 8;
    if (x < border || y < border || x >= width - border || y >= height - border) {
        return ColorI(250, 210, 40, 255);
    }
    return (x + y) % 32 < 3 ? ColorI(255, 255, 255, 255) : ColorI(230, 20, 200, 255);
}

// Grey with a darker frame: the advert a name without its own picture gets.
ColorI defaultAt(U32 x, U32 y, U32 width, U32 height) {
    const bool frame = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
    return frame ? ColorI(90, 90, 90, 255) : ColorI(170, 170, 170, 255);
}

bool writeAdvertPicture(SampleOutput& out, const std::string& name,
                        ColorI (*colourAt)(U32, U32, U32, U32)) {
    const U32 width = 256;
    const U32 height = 128;
    const GBitmap picture = PictureFiles::paint(
        width, height, GBitmap::RGB, [&](U32 x, U32 y) { return colourAt(x, y, width, height); });
    const std::string bytes = PictureBytes::pngOf(picture);
    return !bytes.empty() && out.writeFile(RootFolder + name + ".png", bytes);
}

} // namespace

bool writeAdvertContent(SampleOutput& out) {
    return writeAdvertPicture(out, "sampleBillboard", billboardAt) &&
           out.writeFile(std::string(RootFolder) + "sampleBillboard.url",
                         "https://sample.invalid/adverts/billboard\n") &&
           writeAdvertPicture(out, "default", defaultAt);
}
