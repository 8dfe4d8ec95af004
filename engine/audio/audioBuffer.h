// Sound resources: the create functions of ".wav" and ".ogg" files.
#pragma once

class ResourceInstance;
class Stream;

// Each builds a sound buffer from an open stream; null when it is not such a sound.
ResourceInstance* constructWavResource(Stream& stream);
ResourceInstance* constructOggResource(Stream& stream);
