// The script methods of PLSDemuxer and M3UDemuxer.
#include "game/av/m3uDemuxer.h"

#include "console/consoleFunctions.h"

// Binds script calls straight to the demuxers: script gives an address with setURL(), calls
// start(), and reads the getters once a callback has come.
ConsoleMethod(PLSDemuxer, setURL, void, 3, 3, "obj.setURL(url)") {
    object->setURL(argv[2]);
}

ConsoleMethod(PLSDemuxer, start, bool, 2, 2, "obj.start()") {
    return object->start();
}

ConsoleMethod(PLSDemuxer, getTitle, const char*, 2, 2, "obj.getTitle()") {
    return object->getTitle();
}

ConsoleMethod(PLSDemuxer, getHomeURL, const char*, 2, 2, "obj.getHomeURL()") {
    return object->getHomeURL();
}

ConsoleMethod(PLSDemuxer, getErrorBuffer, const char*, 2, 2, "obj.getErrorBuffer()") {
    return object->getErrorBuffer();
}

// Gives the station's name only, without the entry title that PLSDemuxer's getTitle prefers.
ConsoleMethod(M3UDemuxer, getTitle, const char*, 2, 2, "obj.getTitle()") {
    return object->getStationName();
}
