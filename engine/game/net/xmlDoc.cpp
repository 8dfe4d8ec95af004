// XMLDoc: the document, its wrappers, the parse and the fetch.
#include "game/net/xmlDoc.h"

#include "console/consoleCall.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "game/net/xmlDepth.h"

#include <algorithm>
#include <tinyxml.h>

// Holds a TinyXML document for script and fills it from text or from a fetched reply. A fetch runs
// from start through the header and body receivers, which collect into mBuffer or mark the
// transfer failed, to onSuccessDone, which hands the text to parseXML. The document's user data
// points back to this object so that wrappers can find their owner, and they are dropped before
// the nodes they point to.
IMPLEMENT_CONOBJECT(XMLDoc);

namespace {

XMLDoc* docOf(void* job) {
    // The pointer must go back through DynamicContent, the type the constructor passed in. As the
    // second base it can lie at another address than the XMLDoc, so a direct cast from void* would
    // be wrong.
    return static_cast<XMLDoc*>(static_cast<DynamicContent*>(job));
}

} // namespace

XMLDoc::XMLDoc() {
    DynamicContent* job = this;
    setErrorReceiver(errorReceiver, job);
    setDoneReceiver(doneReceiver, job);
}

XMLDoc::~XMLDoc() {
    // The wrappers go while the nodes still exist, since their destructors read them. The node is
    // cleared because the XMLNode destructor runs after mOwnDocument is freed and would otherwise
    // read it.
    abort();
    clearWrappers();
    // The node is the document, freed with this object.
    setNode(nullptr);
}

bool XMLDoc::onAdd() {
    if (!getDocument()) {
        mOwnDocument.reset(new TiXmlDocument);
        mOwnDocument->SetUserData(this);
        setNode(mOwnDocument.get());
        setDocument(mOwnDocument.get());
    }
    return Parent::onAdd();
}

void XMLDoc::onRemove() {
    clearWrappers();
    Parent::onRemove();
}

void XMLDoc::addWrapper(XMLNode* wrapper) {
    wrapper->mOwner = this;
    mWrappers.push_back(wrapper);
}

void XMLDoc::forgetWrapper(XMLNode* wrapper) {
    mWrappers.erase(std::remove(mWrappers.begin(), mWrappers.end(), wrapper), mWrappers.end());
}

void XMLDoc::clearWrappers() {
    std::vector<XMLNode*> wrappers;
    // The swap empties mWrappers first, and the null owner keeps each wrapper's destructor from
    // calling forgetWrapper during the loop.
    wrappers.swap(mWrappers);
    for (XMLNode* wrapper : wrappers) {
        wrapper->mOwner = nullptr;
        wrapper->deleteSelf();
    }
}

void XMLDoc::parseXML(const char* text) {
    TiXmlDocument* document = getDocument();
    if (!document) {
        return;
    }
    clearWrappers();
    document->Clear();
    text = text ? text : "";
    // The limit is inclusive: 256 nested elements pass and the 257th fails, leaving the document
    // empty because the old tree is already gone.
    if (!xmlDepthWithin(text, MaxDepth)) {
        Con::logWarning("XMLDoc::parseXML: document nested deeper than %u elements", MaxDepth);
        Con::executeObjectMethod(this, 1, "onError");
        return;
    }
    document->Parse(text);
    Con::executeObjectMethod(this, 1, document->Error() ? "onError" : "onDone");
}

void XMLDoc::parseXMLFromURL(const char* url) {
    setURL(url);
    start();
}

S32 XMLDoc::getRootElementId() const {
    const TiXmlDocument* document = getDocument();
    // The const_cast is needed because idOf may make a wrapper and store it in the element's user
    // data.
    return document ? XMLNode::idOf(const_cast<TiXmlElement*>(document->RootElement())) : 0;
}

bool XMLDoc::start() {
    if (getURL()[0] == '\0') {
        return false;
    }
    cancelPendingCleanup();
    abort();
    mBuffer.reset(new PCBuffer(BufferGrowBytes, BufferKeepBytes));
    CURLObject* transfer = new CURLObject;
    transfer->setScriptCallbacks(false);
    adoptTransfer(transfer);
    if (!configureTransfer(bodyReceiver, headerReceiver, false, true, true)) {
        return false;
    }
    return getTransfer()->start();
}

bool XMLDoc::onSuccessDone() {
    SimObjectPtr<SimObject> self(this);
    // Taking the buffer out of the member lets a script callback start a new fetch, with its own
    // mBuffer, during the parse.
    std::unique_ptr<PCBuffer> buffer(std::move(mBuffer));
    std::string text;
    if (buffer) {
        buffer->lock();
        text.assign(reinterpret_cast<const char*>(buffer->items()), buffer->count());
        buffer->unlock();
    }
    buffer.reset();
    parseXML(text.c_str());
    // The script's "onDone" or "onError" may have deleted the document.
    if (self.isNull()) {
        return false;
    }
    return DynamicContent::onSuccessDone();
}

bool XMLDoc::onErrorDone() {
    Con::logErrorIn(Con::LogSystem::Network, "XML error in getting URL data from %s", getURL());
    mBuffer.reset();
    DynamicContent::onErrorDone();
    // Script is called last, since it may delete this object.
    Con::executeObjectMethod(this, 1, "onError");
    return false;
}

void XMLDoc::bodyReceiver(void* job, const char* data, U32 size) {
    docOf(job)->receiveBody(data, size);
}

void XMLDoc::headerReceiver(void* job, const char* data, U32 size) {
    docOf(job)->receiveHeaders(data, size);
}

void XMLDoc::errorReceiver(void* job, S32) {
    docOf(job)->onErrorDone();
}

void XMLDoc::doneReceiver(void* job, S32) {
    docOf(job)->onSuccessDone();
}

void XMLDoc::receiveBody(const char* data, U32 size) {
    CURLObject* transfer = getTransfer();
    if (!transfer || transfer->hasFailed()) {
        return;
    }
    // Comparing with the room left avoids a sum that could wrap: at a buffer size of 16777000, 216
    // more bytes pass and 217 fail.
    if (!mBuffer || size > MaxFetchBytes - mBuffer->size() || !mBuffer->append(data, size)) {
        transfer->markFailed();
    }
}

// Only the first status line counts: header collection ends with it, and any status but
// 200 fails the fetch before its body is read.
void XMLDoc::receiveHeaders(const char* data, U32 size) {
    CURLObject* transfer = getTransfer();
    if (!transfer || transfer->hasFailed()) {
        return;
    }
    transfer->parseHeaders(data, size);
    transfer->setHeader(false);
    if (transfer->getHTTPStatus() != 200) {
        transfer->markFailed();
    }
}
