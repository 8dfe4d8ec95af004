// EncodedDict over word-list files the test builds, and "fixBadWords" over the two lists.
#include "console/encodedDict.h"

#include "console/consoleCall.h"
#include "simTestSupport.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the records of a letter tree: each node's letters as one list, lists laid out
// breadth first from record 0, each record big-endian.
class WordListWriter {
public:
    // Words with a common beginning share nodes: "bad" and "badder" share three, and the node of
    // the first "d" both ends a word and has a child.
    explicit WordListWriter(const std::vector<std::string>& words) {
        for (const std::string& word : words) {
            Node* node = &mRoot;
            for (char c : word) {
                std::unique_ptr<Node>& child = node->children[c];
                if (!child) {
                    child = std::make_unique<Node>();
                }
                node = child.get();
            }
            node->endsWord = true;
        }
    }
    void write(const std::string& path) const {
        std::vector<const Node*> lists{&mRoot};
        // The root's list fills the first records. With the bad words of the fixture it holds a,
        // b, c and r, so the next list starts at record 4.
        U32 next = U32(mRoot.children.size());
        // First pass: where each node's list of following letters starts.
        std::map<const Node*, U32> starts;
        // The vector grows during the walk, which is what makes the order breadth first. An index
        // stays valid when push_back moves the storage; an iterator would not.
        for (U32 i = 0; i < lists.size(); ++i) {
            for (const auto& [letter, child] : lists[i]->children) {
                if (!child->children.empty()) {
                    starts[child.get()] = next;
                    next += U32(child->children.size());
                    lists.push_back(child.get());
                }
            }
        }
        std::ofstream out(path, std::ios::binary);
        for (const Node* list : lists) {
            U32 left = U32(list->children.size());
            for (const auto& [letter, child] : list->children) {
                // The low byte holds the letter in six bits, 0x40 on the last record of a list and
                // 0x80 where a word ends; the upper 24 bits hold the start of the following list.
                // In the fixture's bad words the first "b" has its list at record 5, giving
                // 0x00000501.
                U32 record = U32(letter - 'a') & 0x3F;
                record |= --left == 0 ? 0x40 : 0;
                record |= child->endsWord ? 0x80 : 0;
                const auto start = starts.find(child.get());
                // A leaf gets 0, which can't be mistaken for a real start, since record 0 belongs
                // to the root's list and no child points there.
                record |= (start == starts.end() ? 0 : start->second) << 8;
                const char bytes[4] = {char(record >> 24), char(record >> 16), char(record >> 8),
                                       char(record)};
                out.write(bytes, 4);
            }
        }
    }

private:
    struct Node {
        // The map is sorted by letter, so both passes of write() visit the children in the same
        // order and the computed starts match the records written.
        std::map<char, std::unique_ptr<Node>> children;
        bool endsWord = false;
    };
    Node mRoot;
};

bool isReplacement(char c) {
    return std::string("!@#$%^&*").find(c) != std::string::npos;
}

class EncodedDictTest : public testing::Test {
protected:
    void SetUp() override {
        // The words overlap on purpose: "badder" extends "bad", "at" ends "cat", and "rot" and
        // "at" occur inside the good words "rotary" and "ratted".
        WordListWriter({"bad", "badder", "rot", "at", "cat"}).write("bad_words.bin");
        WordListWriter({"rotary", "ratted"}).write("good_words.bin");
        mDict = registered(new EncodedDict);
        ASSERT_NE(mDict, nullptr);
    }
    void TearDown() override { mDict->deleteSelf(); }

    WorkingFolder mFolder;
    EncodedDict* mDict = nullptr;
};

// Whether the censored text is the expected one, where each '*' of the expectation stands
// for any replacement symbol and every other character must be kept.
bool matchesCensored(const std::string& actual, const std::string& expected) {
    // Censoring works in place and must keep the length. Equal sizes also make the indexing below
    // valid for both texts.
    if (actual.size() != expected.size()) {
        return false;
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        if (expected[i] == '*' ? !isReplacement(actual[i]) : actual[i] != expected[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(EncodedDictTest, IsWordFollowsTheLetterTreeInTheFile) {
    ASSERT_TRUE(mDict->open("bad_words.bin"));
    // "badd" is a path in the tree on which no word ends, "badders" runs on past a leaf, and "BaD"
    // shows that case is ignored.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"bad", true}, {"BaD", true},      {"badder", true}, {"badd", false},
        {"ba", false}, {"cat", true},      {"at", true},     {"a", false},
        {"", false},   {"badders", false}, {"dog", false},   {"b-d", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mDict->isWord(c.text), c.expected) << c.text;
    }
}

TEST_F(EncodedDictTest, CensorReplacesEveryBadStretchAndExtendsToLongerWords) {
    ASSERT_TRUE(mDict->open("bad_words.bin"));
    // In "rotate" the search goes on after "rot" and finds "at" right behind it, so five letters
    // are replaced. "badder" is replaced whole, not just its first three letters.
    const struct {
        const char* word;
        const char* expected;
    } cases[] = {
        {"bad", "***"},           {"badder", "******"}, {"xbadx", "x***x"},
        {"rotate", "*****e"},     {"concat", "con***"}, {"Scatter", "S***ter"},
        {"harmless", "harmless"},
    };
    for (const auto& c : cases) {
        // censor() writes into the text it is given, so each case works on its own copy.
        std::string word = c.word;
        mDict->censor(word.data());
        EXPECT_TRUE(matchesCensored(word, c.expected)) << c.word << " gave " << word;
    }
}

TEST_F(EncodedDictTest, AMissingOrCutFileFindsNothing) {
    EXPECT_FALSE(mDict->open("missing.bin"));
    EXPECT_FALSE(mDict->isWord("bad"));
    std::string word = "bad";
    mDict->censor(word.data());
    EXPECT_EQ(word, "bad");
    // A file cut inside its first list ends every search at its end.
    std::ofstream("cut.bin", std::ios::binary).write("\x00\x00\x01\x01", 4);
    ASSERT_TRUE(mDict->open("cut.bin"));
    EXPECT_FALSE(mDict->isWord("z"));
    EXPECT_FALSE(mDict->isWord("b"));
}

TEST_F(EncodedDictTest, FixBadWordsKeepsSeparatorsAndGoodWords) {
    // A good word is kept whole although a bad one is inside it: "rotary" stays, while "rotten"
    // loses its "rot" and becomes "***ten".
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"!?.,-; ", "!?.,-; "},
        {"a BAD day", "a *** day"},
        {"rotary, rotten!", "rotary, ***ten!"},
        {"ratted rotted", "ratted ***ted"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The first entry is the function's name, and the count of 2 includes it.
        const char* argv[] = {"fixBadWords", c.text};
        const std::string result = Con::callFunction(2, argv);
        EXPECT_TRUE(matchesCensored(result, c.expected)) << c.text << " gave " << result;
    }
}
