// XMLDoc: an XML document for script, parsed from text or fetched from an address (a
// content job with one transfer). "onDone" follows a good parse, "onError" a parse error,
// a failed fetch or a reply whose status is not 200. Every parse deletes the element
// wrappers of the one before, so ids that scripts kept become invalid. Fetched replies and
// nesting depth are capped, since the text may come from anywhere.
#pragma once

#include "core/pcBuffer.h"
#include "game/net/dynamicContent.h"
#include "game/net/xmlNode.h"

#include <memory>
#include <vector>

class XMLDoc : public XMLNode, public DynamicContent {
public:
    DECLARE_CONOBJECT(XMLDoc, XMLNode);

    static constexpr S32 BufferGrowBytes = 8096;
    static constexpr S32 BufferKeepBytes = 65536;
    // Fetched replies larger than this fail; documents nested deeper fail to parse.
    static constexpr U32 MaxFetchBytes = 16 * 1024 * 1024;
    static constexpr U32 MaxDepth = 256;

    XMLDoc();
    ~XMLDoc() override;

    // Makes the document when it has none.
    bool onAdd() override;
    // Deletes the wrappers first.
    void onRemove() override;
    // A document wrapper joins no list.
    void bindNode() override {}

    // Parses the text now (after dropping the old tree) and calls "onDone" or "onError".
    void parseXML(const char* text);
    // Fetches the address; the body is parsed as parseXML does.
    void parseXMLFromURL(const char* url);
    // The first child element of the document, 0 when none.
    S32 getRootElementId() const;

    // The fetch, configured and started; false when the transfer refuses.
    bool start() override;
    // Parses the received body, then queues the transfer's clean-up.
    bool onSuccessDone() override;
    // Drops the body, queues the clean-up and calls "onError".
    bool onErrorDone() override;

    U32 wrapperCount() const { return U32(mWrappers.size()); }

private:
    friend class XMLNode;
    void addWrapper(XMLNode* wrapper);
    void forgetWrapper(XMLNode* wrapper);
    // Unregisters and deletes every wrapper made inside this document.
    void clearWrappers();

    static void bodyReceiver(void* job, const char* data, U32 size);
    static void headerReceiver(void* job, const char* data, U32 size);
    static void errorReceiver(void* job, S32 code);
    static void doneReceiver(void* job, S32 code);
    void receiveBody(const char* data, U32 size);
    void receiveHeaders(const char* data, U32 size);

    std::unique_ptr<TiXmlDocument> mOwnDocument;
    std::vector<XMLNode*> mWrappers;
    std::unique_ptr<PCBuffer> mBuffer; // made per fetch
};
