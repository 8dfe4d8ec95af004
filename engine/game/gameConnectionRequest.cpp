// GameConnection: the game part of the connect request and accept, the protocol-version
// check, and "onConnectRequest".
#include "game/gameConnection.h"

#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "sim/netInterface.h"

#include <utility>

// What a request carries, read whole before anything is stored.
struct GameConnection::Request {
    char user[Stream::SizedStringBufferSize];
    U32 protocolVersion;
    // The oldest version the client accepts from its peer; takeRequest compares it with this
    // side's ProtocolVersion.
    U32 minProtocolVersion;
    char token[Stream::SizedStringBufferSize];
    char teleportTarget[Stream::SizedStringBufferSize];
    Vector<S32> skus;
    char assetSet[MaxAssetSetLength + 1];
    U32 crcRootDirVal;
};

namespace {

// Each SKU travels as one U32; this size bounds the count a request may claim.
constexpr U32 SkuBytes = 4;

} // namespace

// The order and types here must match readRequestFields field for field, after the parent's part.
void GameConnection::writeConnectRequest(BitStream& stream) {
    Parent::writeConnectRequest(stream);
    stream.writeSizedString(getUser());
    stream.write(ProtocolVersion);
    stream.write(MinRequiredProtocolVersion);
    stream.writeSizedString(getToken());
    stream.writeSizedString(getTeleportTarget());
    stream.write(mSkus.size());
    // The test comes before the decrement takes effect in the body, so the unsigned index never
    // wraps there: three SKUs go out as 2, 1, 0, and an empty list writes none.
    for (U32 i = mSkus.size(); i-- > 0;) {
        stream.write(U32(mSkus[i]));
    }
    stream.writeLongString(stringLength(getAssetSet()), getAssetSet());
    stream.write(U32(mCrcRootDirVal));
}

// The SKUs come last to first, so filling the list from its end keeps the client's order.
// A count that more than the rest of the datagram would hold is malformed.
bool GameConnection::readRequestFields(BitStream& stream, Request& request) {
    stream.readSizedString(request.user);
    stream.read(&request.protocolVersion);
    stream.read(&request.minProtocolVersion);
    stream.readSizedString(request.token);
    stream.readSizedString(request.teleportTarget);
    U32 count = 0;
    stream.read(&count);
    // Checked before setSize, so a false count cannot force a huge allocation. Dividing avoids the
    // overflow that count * 4 could have: with 10 bytes left, at most 2 SKUs pass. A negative
    // bytesLeft is ruled out first, as the cast would make it a very large number.
    if (stream.hasError() || stream.bytesLeft() < 0 || count > U32(stream.bytesLeft()) / SkuBytes) {
        return false;
    }
    request.skus.setSize(count);
    for (U32 i = count; i-- > 0;) {
        U32 sku = 0;
        stream.read(&sku);
        request.skus[i] = S32(sku);
    }
    if (!stream.readLongString(MaxAssetSetLength, request.assetSet)) {
        return false;
    }
    stream.read(&request.crcRootDirVal);
    return !stream.hasError();
}

// Returns null when the versions fit, otherwise the refusal code. The fields are stored before
// that test, so a refused connection holds them too.
const char* GameConnection::takeRequest(Request& request) {
    setUser(request.user);
    setToken(request.token);
    setTeleportTarget(request.teleportTarget);
    setAssetSet(request.assetSet);
    mSkus = std::move(request.skus);
    mCrcRootDirVal = S32(request.crcRootDirVal);
    // Each side's version must reach the other's minimum. If this side had version 5 and minimum
    // 3, a client at version 2 would be too old, and one demanding at least 6 too new.
    if (request.protocolVersion < MinRequiredProtocolVersion) {
        return "CHR_PROTOCOL_LESS";
    }
    if (request.minProtocolVersion > ProtocolVersion) {
        return "CHR_PROTOCOL_GREATER";
    }
    setProtocolVersion(ProtocolVersion);
    return nullptr;
}

const char* GameConnection::raiseConnectRequest() {
    char address[NetAddressTextSize];
    describeAddress(address);
    // The 4 counts the method's name and its three arguments.
    return Con::executeObjectMethod(this, 4, "onConnectRequest", address, getUser(), getToken());
}

// The checks run in order: base request, fields, versions, script. The first to fail ends the
// request, so the script sees only well-formed requests of a fitting version.
bool GameConnection::readConnectRequest(BitStream& stream, const char** errorText) {
    if (!Parent::readConnectRequest(stream, errorText)) {
        return false;
    }
    Request request;
    if (!readRequestFields(stream, request)) {
        *errorText = "CHR_INVALID";
        return false;
    }
    if (const char* refusal = takeRequest(request)) {
        *errorText = refusal;
        return false;
    }
    const char* answer = raiseConnectRequest();
    // An empty answer from the script accepts; any other text is the reason for refusal.
    if (answer[0]) {
        *errorText = answer;
        return false;
    }
    return true;
}

// The script answers later through connectCallback.
void GameConnection::readRemoteConnectRequest(NetInterface* netInterface, BitStream& stream) {
    if (!checkRemoteBaseRequest(netInterface, stream)) {
        return;
    }
    Request request;
    if (!readRequestFields(stream, request)) {
        // A malformed request is discarded without a rejection being sent here, unlike a version
        // mismatch below.
        discard();
        return;
    }
    if (const char* refusal = takeRequest(request)) {
        netInterface->rejectConnection(this, refusal, "");
        return;
    }
    // Set before the script runs, so it is already in place if the handler answers at once.
    mPendingInterface = netInterface;
    raiseConnectRequest();
}

void GameConnection::writeConnectAccept(BitStream& stream) {
    Parent::writeConnectAccept(stream);
    stream.write(getProtocolVersion());
}

bool GameConnection::readConnectAccept(BitStream& stream, const char** errorText) {
    if (!Parent::readConnectAccept(stream, errorText)) {
        return false;
    }
    U32 version = 0;
    // Only an exact match passes, which is stricter than takeRequest's minimum tests. A failed
    // read ends the test before version is compared.
    if (!stream.read(&version) || version != ProtocolVersion) {
        *errorText = "CHR_PROTOCOL";
        return false;
    }
    setProtocolVersion(version);
    return true;
}
