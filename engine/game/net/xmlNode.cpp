// XMLNode: the wrapper of one node, made on first request and bound to its document.
#include "game/net/xmlNode.h"

#include "game/net/xmlDoc.h"

#include <tinyxml.h>

IMPLEMENT_CONOBJECT(XMLNode);
IMPLEMENT_CONOBJECT(XMLElement);

XMLNode::~XMLNode() {
    if (mNode && mNode->GetUserData() == this) {
        mNode->SetUserData(nullptr);
    }
    if (mOwner) {
        mOwner->forgetWrapper(this);
    }
}

void XMLNode::bindNode() {
    if (mDocument || !mNode) {
        return;
    }
    mDocument = mNode->GetDocument();
    // Every document is made by its XMLDoc, which its user data names.
    XMLDoc* owner = mDocument ? static_cast<XMLDoc*>(mDocument->GetUserData()) : nullptr;
    if (owner) {
        owner->addWrapper(this);
    }
}

XMLNode* XMLNode::wrapperOf(TiXmlNode* node) {
    if (!node) {
        return nullptr;
    }
    if (node->GetUserData()) {
        return static_cast<XMLNode*>(node->GetUserData());
    }
    XMLElement* wrapper = new XMLElement;
    wrapper->setNode(node);
    node->SetUserData(wrapper);
    wrapper->bindNode();
    if (!wrapper->addToSim()) {
        delete wrapper;
        return nullptr;
    }
    return wrapper;
}

S32 XMLNode::idOf(TiXmlNode* node) {
    XMLNode* wrapper = wrapperOf(node);
    return wrapper ? S32(wrapper->getId()) : 0;
}
