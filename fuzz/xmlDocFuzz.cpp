// Fuzz target: an XML document (a feed or a service reply) parsed by XMLDoc and walked
// through its script methods: every element's value, text and attributes, children first,
// then the siblings both ways. Seeds: small documents of the shapes the services send.
#include "console/consoleCall.h"
#include "game/net/xmlDoc.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

#include <string>

namespace {

// A script walk bounded by a step count, so deep or wide documents end quickly.
const char* const WalkScript =
    "function fuzzXmlWalk(%e, %steps) {"
    "  while (%e != 0 && $fuzzXmlSteps < %steps) {"
    "    $fuzzXmlSteps++;"
    "    %e.getValue(); %e.getText(); %e.getAttribute(\"id\"); %e.getParent();"
    "    %e.getLastChild(); %e.getPrevious(); %e.getFirstChild(\"item\");"
    "    fuzzXmlWalk(%e.getFirstChild(), %steps);"
    "    %e = %e.getNext();"
    "  }"
    "}";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        FuzzSandbox::start();
        Con::evaluateScript(WalkScript, false, nullptr);
        return true;
    }();
    (void)started;
    const std::string text(reinterpret_cast<const char*>(data), size);
    XMLDoc* doc = new XMLDoc;
    if (!doc->addToSim()) {
        delete doc;
        return 0;
    }
    doc->parseXML(text.c_str());
    Con::evaluateFormatted("$fuzzXmlSteps = 0; fuzzXmlWalk(%u.getRootElement(), 2000);",
                           doc->getId());
    doc->parseXML("<again/>");
    doc->deleteSelf();
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("feed.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<feed><title>News</title><item id=\"1\">caf\xc3\xa9</item>"
                                      "<!-- note --><item id=\"2\"><![CDATA[a < b]]></item>"
                                      "<entry/></feed>"));
    seeds.add("reply.xml", std::string("<reply status=\"success\"><user name=\"a&amp;b\"/>"
                                       "text<b>bold</b>tail</reply>"));
    std::string deep;
    for (int i = 0; i < 2000; ++i) {
        deep += "<d>";
    }
    seeds.add("deep.xml", deep);
    seeds.add("broken.xml", std::string("<a><b id=\"\xff\xfe\">\xc0\xaf</b><c></a>"));
}
