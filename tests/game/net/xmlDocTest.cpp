// XML documents for script: the tree walked by ids, wrappers made once and dropped by the
// next parse, text decoded from UTF-8, and documents fetched from a real local server.
#include "game/net/xmlDoc.h"

#include "console/consoleCall.h"
#include "netTestSupport.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

namespace {

// The calls are recorded under the object's name, which is how callbackNames() finds them.
const char* const Recorders =
    "function XMLDoc::onDone(%this) { netTestRecord(%this.getName(), \"onDone\"); }"
    "function XMLDoc::onError(%this) { netTestRecord(%this.getName(), \"onError\"); }";

// Comments stand before, between and after the elements, one element is empty and one mixes a
// child with text, so the walk has something to skip in each direction.
const char* const Feed =
    "<?xml version=\"1.0\"?>"
    "<feed lang=\"en\"><!-- first --><title>News</title>"
    "<item id=\"1\">one</item><!-- between --><entry/><item id=\"2\"><b>x</b>two</item>"
    "<!-- last --></feed>";

class XMLDocTest : public CurlTest {
protected:
    void SetUp() override {
        CurlTest::SetUp();
        // Repeated for every test because one of them replaces XMLDoc::onDone with a version that
        // deletes the document.
        run(Recorders);
        doc = make<XMLDoc>("TestDoc");
    }
    XMLDoc* doc = nullptr;
};

} // namespace

TEST_F(XMLDocTest, ParsesAndWalksTheTreeByIds) {
    doc->parseXML(Feed);
    // Parsing a given text calls back before parseXML() returns, so no flush is needed.
    EXPECT_EQ(callbackNames("TestDoc"), std::vector<std::string>{"onDone"});
    run("$root = TestDoc.getRootElement();");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Comments are passed over: the first child is "title" although a comment precedes it. A
    // neighbour that does not exist is "0". The text of the last item is "two", without the "x"
    // inside its <b> child.
    const Case cases[] = {
        {"$root.getValue()", "feed"},
        {"$root.getAttribute(\"lang\")", "en"},
        {"$root.getAttribute(\"missing\")", ""},
        {"$root.getFirstChild().getValue()", "title"},
        {"$root.getFirstChild().getText()", "News"},
        {"$root.getFirstChild(\"item\").getAttribute(\"id\")", "1"},
        {"$root.getLastChild().getAttribute(\"id\")", "2"},
        {"$root.getLastChild(\"title\").getValue()", "title"},
        {"$root.getLastChild(\"none\")", "0"},
        {"$root.getFirstChild(\"item\").getNext().getValue()", "entry"},
        {"$root.getFirstChild(\"item\").getNext(\"item\").getAttribute(\"id\")", "2"},
        {"$root.getLastChild().getPrevious().getValue()", "entry"},
        {"$root.getLastChild().getPrevious(\"item\").getAttribute(\"id\")", "1"},
        {"$root.getFirstChild().getPrevious()", "0"},
        {"$root.getLastChild().getText()", "two"},
        {"$root.getFirstChild(\"entry\").getText()", ""},
        {"$root.getNext()", "0"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(run(std::string("return ") + test.expression + ";"), test.expected)
            << test.expression;
    }
}

TEST_F(XMLDocTest, OneWrapperPerNodeAndParentsOnlyWhenAlreadyWrapped) {
    doc->parseXML("<a><b><c/></b></a>");
    run("$c = TestDoc.getRootElement().getFirstChild().getFirstChild();");
    const std::string c = run("return $c;");
    // Walking the same path again must give the same id, not a second wrapper for the node.
    EXPECT_EQ(run("return TestDoc.getRootElement().getFirstChild().getFirstChild();"), c);
    // The walk down to "c" has already wrapped "b", so the parent can be found.
    EXPECT_EQ(run("return $c.getParent();"),
              run("return TestDoc.getRootElement().getFirstChild();"));
    // The parent of the root element is the document object itself.
    EXPECT_EQ(run("return TestDoc.getRootElement().getParent();"), std::to_string(doc->getId()));

    doc->parseXML("<a><b><c/></b></a>");
    run("$c2 = TestDoc.getRootElement().getFirstChild().getFirstChild();");
    // The walk wrapped a, b and c. Deleting the wrapper of "b" leaves two, and asking "c" for its
    // parent does not make a new one.
    run("$b2 = TestDoc.getRootElement().getFirstChild(); $b2.delete();");
    EXPECT_EQ(run("return $c2.getParent();"), "0") << "b's wrapper is gone";
    EXPECT_EQ(doc->wrapperCount(), 2u);
}

TEST_F(XMLDocTest, ANewParseDeletesTheWrappersOfTheOldOne) {
    doc->parseXML("<old><child/></old>");
    run("$old = TestDoc.getRootElement(); $child = $old.getFirstChild();");
    EXPECT_EQ(run("return isObject($child);"), "1");
    doc->parseXML("<new/>");
    // The sum is 0 only if both wrappers are gone.
    EXPECT_EQ(run("return isObject($old) + isObject($child);"), "0");
    EXPECT_EQ(run("return TestDoc.getRootElement().getValue();"), "new");
    doc->deleteSelf();
    EXPECT_EQ(run("return isObject($old);"), "0");
}

TEST_F(XMLDocTest, ParseErrorsCallOnError) {
    // An empty text, crossed tags, a tag cut short and text without any element.
    for (const char* text : {"", "<a><b></a>", "<a", "plain text"}) {
        // The document is shared by the loop, so the record is emptied to show just this text's
        // callback.
        recordedCalls().clear();
        doc->parseXML(text);
        EXPECT_EQ(callbackNames("TestDoc"), std::vector<std::string>{"onError"}) << text;
    }
}

TEST_F(XMLDocTest, TextsAreDecodedFromUtf8AndBadTextIsKept) {
    doc->parseXML("<a name=\"caf\xc3\xa9\">\xe2\x82\xac 5</a>");
    // The two bytes C3 A9 become the single byte E9, and the three bytes of the euro sign become
    // 80, its place in Windows-1252.
    EXPECT_EQ(run("return TestDoc.getRootElement().getAttribute(\"name\");"), "caf\xe9");
    EXPECT_EQ(run("return TestDoc.getRootElement().getText();"), "\x80 5");

    // C0 AF is not valid UTF-8. The parse accepts it, and the message comes only when the
    // attribute is read, with the bytes returned unchanged.
    doc->parseXML("<a name=\"bad\xc0\xaf\">x</a>");
    CapturedLog log;
    EXPECT_EQ(run("return TestDoc.getRootElement().getAttribute(\"name\");"), "bad\xc0\xaf");
    EXPECT_EQ(log.containing("cXMLElementgetAttribute() - not properly UTF-8 encoded").size(),
              1u);
}

TEST_F(XMLDocTest, FetchedDocumentsAreParsed) {
    TestHttpServer server(replyWith("<reply status=\"success\"><user name=\"ann\"/></reply>"));
    run("TestDoc.parseXMLFromURL(\"" + server.url("/reply.xml") + "\");");
    ASSERT_TRUE(pumpUntil([&] { return completed("TestDoc"); }));
    EXPECT_EQ(callbackNames("TestDoc"), std::vector<std::string>{"onDone"});
    EXPECT_EQ(
        run("return TestDoc.getRootElement().getFirstChild(\"user\").getAttribute(\"name\");"),
        "ann");
    // The finished transfer is not deleted inside its own callback but on the simulation loop, so
    // time has to move first.
    Sim::advanceBy(1);
    EXPECT_EQ(doc->getTransfer(), nullptr) << "the transfer is deleted after its completion";
}

TEST_F(XMLDocTest, AFailedFetchCallsOnErrorWithoutParsing) {
    TestHttpServer server(replyWith("<error>not here</error>", 404, "Not Found"));
    CapturedLog log;
    // Gives the document a tree that the failed fetch must leave in place. Its "onDone" is cleared
    // from the record before the fetch starts.
    doc->parseXML("<before/>");
    recordedCalls().clear();
    const std::string url = server.url("/missing.xml");
    doc->parseXMLFromURL(url.c_str());
    ASSERT_TRUE(pumpUntil([&] { return completed("TestDoc"); }));
    EXPECT_EQ(callbackNames("TestDoc"), std::vector<std::string>{"onError"});
    EXPECT_EQ(run("return TestDoc.getRootElement().getValue();"), "before");
    EXPECT_EQ(log.containing("XML error in getting URL data from " + url).size(), 1u);
}

TEST_F(XMLDocTest, AScriptMayDeleteTheDocumentInItsCallback) {
    TestHttpServer server(replyWith("<a/>"));
    // The call is recorded before the deletion, as the name is read from the object.
    run("function XMLDoc::onDone(%this) { netTestRecord(%this.getName(), \"onDone\");"
        " %this.delete(); }");
    // This pointer becomes null when the object dies. After the callback the raw pointer must not
    // be used, so the check goes through this one.
    SimObjectPtr<SimObject> watched(doc);
    doc->parseXMLFromURL(server.url("/a.xml").c_str());
    ASSERT_TRUE(pumpUntil([&] { return completed("TestDoc"); }));
    EXPECT_TRUE(watched.isNull());
    // Lets whatever the completed transfer left queued run while the document is already gone.
    Sim::advanceBy(1);
}

TEST_F(XMLDocTest, DeeplyNestedDocumentsAreRefused) {
    std::string deep;
    for (int i = 0; i < 300; ++i) {
        // The 300 open elements exceed the limit of 256. The "<b>" inside the quotes is attribute
        // text and not a tag.
        deep += "<a x=\"<b>\">";
    }
    CapturedLog log;
    doc->parseXML(deep.c_str());
    EXPECT_EQ(callbackNames("TestDoc"), std::vector<std::string>{"onError"});
    EXPECT_EQ(log.containing("nested deeper than 256").size(), 1u);

    std::string flat = "<r>";
    for (int i = 0; i < 300; ++i) {
        // The length of a document is no reason to refuse it: these elements all close again and
        // never go deeper than two. Counting the "<b>" in the comment or the "<c>" in the CDATA
        // section as open tags would pass 256 and refuse the text wrongly.
        flat += "<a/><!-- <b> --><![CDATA[<c>]]><d></d>";
    }
    recordedCalls().clear();
    doc->parseXML((flat + "</r>").c_str());
    EXPECT_EQ(callbackNames("TestDoc"), std::vector<std::string>{"onDone"});
}
