// The tests' Theora clips: one colour a frame, and a tone, through the Ogg writer.
#include "theoraFixtures.h"

#include "content/oggFiles.h"

// Turns a clip into one Ogg file in memory: a clip without frames becomes the tone alone,
// otherwise a callback paints each frame and the tone goes along when its length is above zero.
std::string encodeTheoraClip(const TheoraClip& clip) {
    OggFiles::Sound sound;
    if (clip.audioSeconds > 0.0f) {
        // 0.2 s makes 4,410 samples; a fraction is cut off.
        sound = OggFiles::tone(1, 22050, U32(clip.audioSeconds * 22050.0f), 440.0f, 0.5f);
    }
    if (clip.frames.empty()) {
        return OggFiles::encodeSound(sound);
    }
    OggFiles::Video video;
    video.pictureWidth = clip.pictureWidth;
    video.pictureHeight = clip.pictureHeight;
    video.fps = clip.fps;
    video.frameCount = U32(clip.frames.size());
    video.comments = clip.comments;
    video.paint = [&](U32 frame, OggFiles::Picture& picture) {
        const TheoraYCbCr& colour = clip.frames[frame];
        picture.fill(colour.y, colour.cb, colour.cr);
    };
    return OggFiles::encodeVideo(video, clip.audioSeconds > 0.0f ? &sound : nullptr);
}
