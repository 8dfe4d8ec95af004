// The messages of captured log lines without their level and system prefix, for comparing
// what the display code logged.
#pragma once

#include "support/capturedLog.h"

#include <algorithm>
#include <string>
#include <vector>

// "[Err][General]  Missing x" gives " Missing x": the prefix and the one blank after it go.
inline std::string messageOf(const std::string& text) {
    std::string message = text;
    while (!message.empty() && message[0] == '[') {
        const size_t end = message.find(']');
        if (end == std::string::npos) {
            break;
        }
        message.erase(0, end + 1);
    }
    if (!message.empty() && message[0] == ' ') {
        message.erase(0, 1);
    }
    return message;
}

// The messages up to the level (info by default, so debug lines are left out).
inline std::vector<std::string> messagesOf(const CapturedLog& log, U32 maxLevel = Con::LevelInfo) {
    std::vector<std::string> messages;
    for (const CapturedLog::Line& line : log.lines()) {
        if (line.level <= maxLevel) {
            messages.push_back(messageOf(line.text));
        }
    }
    return messages;
}

inline bool logged(const CapturedLog& log, const std::string& message) {
    const std::vector<std::string> messages = messagesOf(log, Con::LevelDebug);
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// The messages of one level only.
inline std::vector<std::string> messagesAt(const CapturedLog& log, U32 level) {
    std::vector<std::string> messages;
    for (const CapturedLog::Line& line : log.lines()) {
        if (line.level == level) {
            messages.push_back(messageOf(line.text));
        }
    }
    return messages;
}
