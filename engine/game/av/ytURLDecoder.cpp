// YTURLDecoder: the stream-information request, its link-service fallback and the proxy
// address.
#include "game/av/ytVideoInfo.h"

#include "game/av/ytFeeds.h"

// Resolves a video page to a stream address in up to two requests, with mRole recording which one
// is under way. start first asks for the stream information; if that cannot start, or was already
// tried, it turns to the link service when one is set. An information reply without an address
// leaves mRole at RoleInfo and does not fail the texture, so that abort can call start again for
// the second request.
bool YTURLDecoder::start() {
    const std::string id = videoId();
    if (id.empty()) {
        return false;
    }
    if (mRole == RoleIdle &&
        request(std::string(siteBase()) + "/get_video_info?video_id=" + id, true)) {
        mRole = RoleInfo;
        return true;
    }
    const char* linkService = smLinkServicePrefix ? static_cast<const char*>(smLinkServicePrefix) : "";
    if (mRole != RoleLinkService && linkService[0] &&
        request(std::string(linkService) + getURL(), false)) {
        mRole = RoleLinkService;
        return true;
    }
    return false;
}

// After the clean-up of a stream-information request that gave no address, the link
// service is asked.
void YTURLDecoder::abort() {
    // After a successful parse mRole is RoleIdle, so this clean-up starts nothing more.
    if (abortFinished() && mRole == RoleInfo && !start()) {
        mRole = RoleIdle;
        failTexture();
    }
}

bool YTURLDecoder::onSuccessDone() {
    if (parse()) {
        postDelayedLoad();
    } else if (mRole != RoleInfo) {
        failTexture();
    }
    return DynamicContent::onSuccessDone();
}

bool YTURLDecoder::onErrorDone() {
    // Empties the buffer of whatever part of the body had arrived.
    takeReply();
    if (mRole != RoleInfo) {
        failTexture();
    }
    return DynamicContent::onErrorDone();
}

bool YTURLDecoder::parse() {
    const std::string reply = takeReply();
    if (mRole == RoleInfo) {
        std::string address = ytStreamAddressFrom(reply, siteBase(), videoId());
        if (address.empty()) {
            return false;
        }
        mStreamAddress = address;
        mRole = RoleIdle;
        return true;
    }
    const bool linked = mRole == RoleLinkService;
    mRole = RoleIdle;
    if (!linked) {
        return false;
    }
    const char* proxy = smProxyBase ? static_cast<const char*>(smProxyBase) : "";
    mStreamAddress = std::string(proxy) + "/get_video.php?url=" + siteBase() + "/watch?v=" +
                     videoId();
    if (mStreamAddress.size() > MaxProxyAddress) {
        mStreamAddress.resize(MaxProxyAddress);
    }
    return true;
}
