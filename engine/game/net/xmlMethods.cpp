// The script methods of XMLDoc and XMLElement. Texts leave as the program's single-byte
// text, decoded from UTF-8; text that is not UTF-8 is answered as it stands, with a warning.
#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "game/net/xmlDoc.h"
#include "platform/platformString.h"
#include "platform/textEncoding.h"

#include <tinyxml.h>

namespace {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code
// points past U+10FFFF.
bool isUtf8(const unsigned char* text) {
    while (*text) {
        const unsigned char lead = *text++;
        int more = 0;
        U32 codePoint = 0;
        if (lead < 0x80) {
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // The terminating zero is not a continuation byte, so a sequence cut off by the end of the
        // text fails without reading past it. For E2 82 AC the value grows from 2 to 0x82 to
        // 0x20AC.
        for (int i = 0; i < more; ++i, ++text) {
            if ((*text & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (*text & 0x3F);
        }
        // Overlong three-byte and four-byte forms show up as values too small for their length: E0
        // 80 80 gives 0. F4 90 80 80 gives 0x110000, just past the last code point.
        if ((more == 2 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) ||
            (more == 3 && (codePoint < 0x10000 || codePoint > 0x10FFFF))) {
            return false;
        }
    }
    return true;
}

const char* decoded(const char* caller, const char* text) {
    if (!text) {
        return "";
    }
    if (!isUtf8(reinterpret_cast<const unsigned char*>(text))) {
        Con::logWarning("%s() - not properly UTF-8 encoded: \"%s\" - %s", caller, text,
                        Con::getCallStackString(-1, nullptr, 0));
        return text;
    }
    // Each character takes one byte in Windows-1252 and at least one in UTF-8, so the result fits
    // in place: C3 A9 shrinks to E9.
    const U32 size = U32(stringLength(text)) + 1;
    char* buffer = Con::allocReturnString(size);
    stringCopy(buffer, text);
    utf8ToWindows1252InPlace(buffer);
    return buffer;
}

// The tag name a navigation method was given; none for an empty text or no argument.
const char* tagName(S32 argc, const char** argv) {
    // The object and method name fill the first two arguments, so the optional name is argv[2].
    return argc > 2 && argv[2][0] != '\0' ? argv[2] : nullptr;
}

// The nearest earlier sibling (with the name) that is an element.
TiXmlNode* previousElement(TiXmlNode* node, const char* name) {
    // The step comes before the test, so the starting node itself is not returned. The element
    // test is needed even with a name, because TinyXML compares the node's value, and a comment or
    // text can have the same one.
    do {
        node = name ? node->PreviousSibling(name) : node->PreviousSibling();
    } while (node && !node->ToElement());
    return node;
}

TiXmlNode* lastChildElement(TiXmlNode* parent, const char* name) {
    TiXmlNode* node = name ? parent->LastChild(name) : parent->LastChild();
    // In <a><b/>tail</a> the last child is text, so the search walks back to b.
    return node && !node->ToElement() ? previousElement(node, name) : node;
}

} // namespace

ConsoleMethod(XMLDoc, parseXML, void, 3, 3, "doc.parseXML(text)") {
    object->parseXML(argv[2]);
}

ConsoleMethod(XMLDoc, parseXMLFromURL, void, 3, 3, "doc.parseXMLFromURL(url)") {
    object->parseXMLFromURL(argv[2]);
}

ConsoleMethod(XMLDoc, getRootElement, S32, 2, 2, "doc.getRootElement()") {
    return object->getRootElementId();
}

ConsoleMethod(XMLElement, getParent, S32, 2, 2, "element.getParent()") {
    TiXmlNode* parent = object->getNode() ? object->getNode()->Parent() : nullptr;
    // This reads the existing wrapper and makes none, unlike the other navigation methods, so a
    // parent without one gives 0. For the root element the parent is the document, whose user data
    // is the XMLDoc.
    XMLNode* wrapper = parent ? static_cast<XMLNode*>(parent->GetUserData()) : nullptr;
    return wrapper ? S32(wrapper->getId()) : 0;
}

ConsoleMethod(XMLElement, getValue, const char*, 2, 2, "element.getValue()") {
    // For an element, TinyXML's value is the tag name.
    return object->getNode() ? decoded("cXMLElementgetValue", object->getNode()->Value()) : "";
}

ConsoleMethod(XMLElement, getText, const char*, 2, 2, "element.getText()") {
    if (!object->getNode()) {
        return "";
    }
    // Only the first direct text child counts: <a>one<b/>two</a> gives "one".
    for (TiXmlNode* child = object->getNode()->FirstChild(); child;
         child = child->NextSibling()) {
        if (child->ToText()) {
            return decoded("cXMLElementgetText", child->Value());
        }
    }
    return "";
}

ConsoleMethod(XMLElement, getAttribute, const char*, 3, 3, "element.getAttribute(name)") {
    TiXmlElement* element = object->getNode() ? object->getNode()->ToElement() : nullptr;
    const char* value = element ? element->Attribute(argv[2]) : nullptr;
    // Script cannot tell a missing attribute from an empty one, as both give an empty text.
    return value ? decoded("cXMLElementgetAttribute", value) : "";
}

ConsoleMethod(XMLElement, getNext, S32, 2, 3, "element.getNext([name])") {
    TiXmlNode* node = object->getNode();
    const char* name = tagName(argc, argv);
    if (!node) {
        return 0;
    }
    // The overload with a name compares strings, so it is called only when there is one. Asking
    // for an id can make and register a new wrapper.
    return XMLNode::idOf(name ? node->NextSiblingElement(name) : node->NextSiblingElement());
}

ConsoleMethod(XMLElement, getPrevious, S32, 2, 3, "element.getPrevious([name])") {
    TiXmlNode* node = object->getNode();
    return node ? XMLNode::idOf(previousElement(node, tagName(argc, argv))) : 0;
}

ConsoleMethod(XMLElement, getFirstChild, S32, 2, 3, "element.getFirstChild([name])") {
    TiXmlNode* node = object->getNode();
    const char* name = tagName(argc, argv);
    if (!node) {
        return 0;
    }
    return XMLNode::idOf(name ? node->FirstChildElement(name) : node->FirstChildElement());
}

ConsoleMethod(XMLElement, getLastChild, S32, 2, 3, "element.getLastChild([name])") {
    TiXmlNode* node = object->getNode();
    // A parent with no matching element yields a null node, which idOf turns into 0.
    return node ? XMLNode::idOf(lastChildElement(node, tagName(argc, argv))) : 0;
}
