// Terrain resources: the create function of ".ter" files.
#pragma once

class ResourceInstance;
class Stream;

// A terrain read from the stream; null when it is not one.
ResourceInstance* constructTerrainFile(Stream& stream);
