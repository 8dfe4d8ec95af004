// Interior resources: the create function of ".dif" files.
#pragma once

class ResourceInstance;
class Stream;

// An interior read from the stream; null when it is not one.
ResourceInstance* constructInteriorDIF(Stream& stream);
