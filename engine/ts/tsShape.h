// Shape resources: the create functions of shapes and sequences.
#pragma once

class ResourceInstance;
class Stream;

// A shape read from a ".dts" file; null when it is not one.
ResourceInstance* constructTSShape(Stream& stream);
// A sequence read from a ".dsq" file; null when it is not one.
ResourceInstance* constructTSSequence(Stream& stream);
