// XMLNode and XMLElement: script objects over the nodes of a parsed XML document. A node
// gets its wrapper the first time script asks for it, and keeps it: the node's user data
// points back at the wrapper, so asking twice gives the same id. The document's wrapper
// (XMLDoc) lists every wrapper made inside it and deletes them when the tree goes away.
#pragma once

#include "console/simObject.h"

class TiXmlDocument;
class TiXmlNode;
class XMLDoc;

class XMLNode : public SimObject {
public:
    DECLARE_CONOBJECT(XMLNode, SimObject);

    // Clears the node's user data and leaves the document wrapper's list.
    ~XMLNode() override;

    // ---- Operations added by XML nodes, in their fixed order ----
    // Takes the node's document and joins its wrapper's list; nothing once the document
    // is known or without a node.
    virtual void bindNode();

    TiXmlNode* getNode() const { return mNode; }
    TiXmlDocument* getDocument() const { return mDocument; }

    // The node's wrapper, made, bound and registered when it has none; null for no node.
    static XMLNode* wrapperOf(TiXmlNode* node);
    // The wrapper's id, 0 for no node.
    static S32 idOf(TiXmlNode* node);

protected:
    void setNode(TiXmlNode* node) { mNode = node; }
    void setDocument(TiXmlDocument* document) { mDocument = document; }

private:
    friend class XMLDoc;
    TiXmlNode* mNode = nullptr;
    TiXmlDocument* mDocument = nullptr;
    XMLDoc* mOwner = nullptr; // the document wrapper whose list holds this one
};

class XMLElement : public XMLNode {
public:
    DECLARE_CONOBJECT(XMLElement, XMLNode);
};
