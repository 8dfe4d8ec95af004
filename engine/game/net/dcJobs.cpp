// DCDownload and DCUpload: their starts, the names they accept and their completions.
#include "game/net/dcJobs.h"

#include "core/log.h"
#include "core/resManager.h"
#include "core/urlForLog.h"
#include "game/net/urlPostObject.h"
#include "platform/platformString.h"

namespace {

// Runs one file transfer per job over a URLPostObject. A start checks the URL and the name, then
// either ends early or replaces the current transfer with a new one, which is adopted, configured,
// given its file and started, in that order. The outcome comes back through onSuccessDone or
// onErrorDone, which log it; a finished download is also registered with the resource manager
// there.
constexpr U32 Network = Con::LogSystem::Network;

// Null when there is no manager, the path is empty or nothing is registered under it; the starts
// treat these cases alike.
ResourceObject* knownFile(const char* path) {
    ResManager* manager = ResManager::get();
    return manager && path[0] ? manager->findEntry(path) : nullptr;
}

// A URLPostObject with the job's receivers, script callbacks off.
URLPostObject* newTransfer() {
    URLPostObject* transfer = new URLPostObject;
    transfer->setScriptCallbacks(false);
    return transfer;
}

} // namespace

// ---- DCDownload ----------------------------------------------------------------------------

std::string DCDownload::cachePathOf(const char* localFile) {
    if (!localFile || !ResManager::isWritablePath(localFile)) {
        return std::string();
    }
    const U32 prefixLength = stringLength(CacheFolder);
    // The comparison ignores case, so "logo.png" becomes "dc/cache/logo.png" while
    // "DC/Cache/logo.png" is returned as it stands and gets no second prefix.
    if (stringCompareNoCaseN(localFile, CacheFolder, prefixLength) == 0) {
        return localFile;
    }
    return std::string(CacheFolder) + localFile;
}

bool DCDownload::start() {
    if (getURL()[0] == '\0' || getLocalFileName()[0] == '\0') {
        return false;
    }
    const std::string path = writtenPath();
    if (path.empty()) {
        Con::logWarningIn(Network, "DCDownload::start: refused local file %s from %s.",
                          getLocalFileName(), urlForLog(getURL()).c_str());
        return false;
    }
    if (!mForce && knownFile(path.c_str())) {
        // The done receiver runs inside this call, so the owner's hook may have finished before
        // start returns true.
        callDoneReceiver(0);
        return true;
    }
    // The earlier transfer is given up only after all checks; a refused name or an already known
    // file leaves it alone.
    cancelPendingCleanup();
    abort();
    URLPostObject* transfer = newTransfer();
    adoptTransfer(transfer);
    // configureTransfer is not handed the new transfer, so adoptTransfer has to come first.
    if (!configureTransfer(nullptr, nullptr, false, true, false)) {
        return false;
    }
    transfer->setDownloadFile(path.c_str());
    return transfer->start();
}

bool DCDownload::onErrorDone() {
    DynamicContent::onErrorDone();
    Con::logWarningIn(Network, "DCDownload::onErrorDone: error in downloading %s from %s.",
                      getLocalFileName(), urlForLog(getURL()).c_str());
    return false;
}

bool DCDownload::onSuccessDone() {
    DynamicContent::onSuccessDone();
    ResManager* manager = ResManager::get();
    // The path is derived again from the current local file name, so that name must not change
    // between start and completion, or another path would be registered.
    const std::string path = writtenPath();
    if (manager && !path.empty() && manager->addFile(path.c_str())) {
        Con::logDebugIn(Network, "DCDownload::onSuccessDone: successfully downloaded %s from %s.",
                        path.c_str(), urlForLog(getURL()).c_str());
        return true;
    }
    Con::logWarningIn(Network, "DCDownload::onSuccessDone: error in downloading %s from %s.",
                      path.c_str(), urlForLog(getURL()).c_str());
    return false;
}

// ---- DCUpload ------------------------------------------------------------------------------

bool DCUpload::start() {
    if (getURL()[0] == '\0' || getLocalFileName()[0] == '\0') {
        return false;
    }
    if (!ResManager::isWritablePath(getLocalFileName())) {
        Con::logWarningIn(Network, "DCUpload::start: refused local file %s for %s.",
                          getLocalFileName(), urlForLog(getURL()).c_str());
        callErrorReceiver(0);
        return false;
    }
    // The name is looked up as given, without the cache folder in front. On failure the error
    // receiver runs before start returns.
    if (!knownFile(getLocalFileName())) {
        callErrorReceiver(0);
        return false;
    }
    cancelPendingCleanup();
    abort();
    URLPostObject* transfer = newTransfer();
    adoptTransfer(transfer);
    if (!configureTransfer(nullptr, nullptr, false, true, false)) {
        return false;
    }
    transfer->setPostFile(FilePartName, getLocalFileName());
    return transfer->start();
}

bool DCUpload::onErrorDone() {
    DynamicContent::onErrorDone();
    Con::logWarningIn(Network, "DCUpload::onErrorDone: error in uploading %s to %s.",
                      getLocalFileName(), urlForLog(getURL()).c_str());
    return false;
}

bool DCUpload::onSuccessDone() {
    DynamicContent::onSuccessDone();
    Con::logInfoIn(Network, "DCUpload::onSuccessDone: successfully uploaded %s to %s.",
                   getLocalFileName(), urlForLog(getURL()).c_str());
    return true;
}
