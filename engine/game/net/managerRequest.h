// ManagerRequest: a form post to the account ("manager") services, whose reply is lines
// of key "=" value. The reply is split into lines as it arrives and kept in a map with
// lower-cased keys, where the first value of a repeated key stays; scripts read it after
// "onDone". The request only warns about a bad reply: a good one has HTTP status 200 and
// "status" equal to "success", and the scripts judge the rest.
//
// Reply lines and values never reach the log, except the "status" and "statusMsg"
// values in the completion warnings.
#pragma once

#include "console/stringMap.h"
#include "game/net/curlPost.h"

#include <string>

class ManagerRequest : public CURLPost {
public:
    DECLARE_CONOBJECT(ManagerRequest, CURLPost);

    // Keys are looked up as a lower-cased copy of at most this many characters.
    static constexpr U32 MaxKeyChars = 511;

    ManagerRequest();

    // Empties the reply kept from before (map and unfinished line), then starts.
    bool start() override;
    // The warnings about a bad reply, then the completion call.
    void onFinished() override;

    // The body receiver: the text delivered since the last frame. A line ends at a line
    // feed (a carriage return before it is dropped); an unfinished last piece waits for
    // the next delivery, and one still waiting when the reply ends is never read.
    void receiveBody(const char* data, U32 size);

    bool hasKey(const char* key) const;
    // "" when absent.
    const char* getValue(const char* key) const;
    // "1" for "true" and "0" for "false" (any letter case), else the value; "" when absent.
    const char* getValueBool(const char* key) const;
    void putValue(const char* key, const char* value);
    U32 size() const { return mValues.size(); }
    // By position in key order; "" outside the map.
    const char* getKeyAt(U32 index) const;
    const char* getValueAt(U32 index) const;
    void clearValues() { mValues.clear(); }
    // Logs every key, one line each; never a value.
    void dumpValues() const;

private:
    static void bodyReceiver(void* request, const char* data, U32 size);
    void processLine(std::string& line);

    StringMap mValues;
    std::string mCarry; // the unfinished last line so far
};
