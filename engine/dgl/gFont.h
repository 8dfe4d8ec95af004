// Font resources: the create function of the font cache.
#pragma once

class ResourceInstance;
class Stream;

// A font read from a ".gft" cache file; null when the file is not one.
ResourceInstance* constructFont(Stream& stream);
