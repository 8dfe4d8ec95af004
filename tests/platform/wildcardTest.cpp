// Tests of the wildcard matcher.
#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

U8 foldUpper(U8 c) {
    return c >= 'a' && c <= 'z' ? U8(c - 'a' + 'A') : c;
}

// The matching rules followed step by step, with the backtracking they imply: exponential
// in the worst case, fine for the short inputs the comparison feeds it.
bool referenceMatch(const char* p, const char* t, bool caseSensitive) {
    while (*p && *t) {
        if (*p == '*') {
            // Tries each place where the star could end. The character after the star must equal
            // the text exactly, even when case is ignored, and a "?" there means a real question
            // mark. For a final star p[1] is NUL, so it matches by running to the end of the text.
            for (const char* s = t;; ++s) {
                if (*s == p[1] && referenceMatch(p + 1, s, caseSensitive)) {
                    return true;
                }
                // Tested after the attempt above, since a final star can only succeed at the NUL.
                if (*s == '\0') {
                    return false;
                }
            }
        }
        bool same = caseSensitive ? *p == *t : foldUpper(U8(*p)) == foldUpper(U8(*t));
        if (*p != '?' && !same) {
            return false;
        }
        ++p;
        ++t;
    }
    // Both must be used up. A star left over when the text ends therefore fails: "abc*" does not
    // match "abc".
    return *p == '\0' && *t == '\0';
}

// Every text of up to maxLength characters over alphabet.
void allTexts(const std::string& alphabet, U32 maxLength, std::vector<std::string>& out) {
    out.assign(1, "");
    // The list is its own queue: each text is extended by every character, and the longer ones go
    // to the back. Lengths never fall along the list, so the first text of full length ends the
    // work. The alphabet must not be empty, or begin would run off the end.
    for (std::size_t begin = 0; out[begin].size() < maxLength; ++begin) {
        for (char c : alphabet) {
            out.push_back(out[begin] + c);
        }
    }
}

} // namespace

TEST(MatchWildcard, FollowsTheStarAndQuestionMarkRules) {
    struct Case {
        const char* pattern;
        const char* text;
        bool caseSensitive;
        bool matches;
    };
    // Several results differ from common wildcard rules: a star needs at least one character, so
    // "*" does not match "", and "*D" does not match "xd" even without case.
    const Case cases[] = {
        {"*.cs", "main.cs", true, true},
        {"*.cs", "main.CS", false, true},
        {"*.cs", "main.CS", true, false},
        {"abc*", "abc", false, false},
        {"abc*", "abcd", false, true},
        {"*", "", false, false},
        {"*", "x", false, true},
        {"", "", false, true},
        {"", "x", false, false},
        {"a?c", "abc", false, true},
        {"a?c", "ac", false, false},
        {"*D", "xd", false, false},
        {"*D", "xD", false, true},
        {"x*d", "XYD", false, false},
        {"?*", "ab", true, true},
        {"*?", "ab", true, false},
        {"*?", "a?", true, true},
        {"a*b*c", "aXbYbZc", true, true},
        {"a*b*c", "aXbYbZ", true, false},
        {"*a", "aaa", true, true},
        {"Data/*/*.png", "data/ui/icon.PNG", false, true},
        {"$pref::*", "$Pref::Net::Port", false, true},
        {"$pref::*", "$Pref::", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.text +
                     (c.caseSensitive ? " (case)" : " (no case)"));
        EXPECT_EQ(matchWildcard(c.pattern, c.text, c.caseSensitive), c.matches);
    }
    EXPECT_FALSE(matchWildcard(nullptr, "x", true));
    EXPECT_FALSE(matchWildcard("x", nullptr, true));
}

TEST(MatchWildcard, AgreesWithTheStepByStepRulesOnEverySmallInput) {
    std::vector<std::string> patterns;
    std::vector<std::string> texts;
    // Four characters give 1365 patterns of up to 5 and 341 texts of up to 4. The texts include
    // "?" and "*" because a "?" after a star is compared literally.
    allTexts("aA?*", 5, patterns);
    allTexts("aA?*", 4, texts);
    for (const std::string& pattern : patterns) {
        for (const std::string& text : texts) {
            for (bool caseSensitive : {false, true}) {
                ASSERT_EQ(matchWildcard(pattern.c_str(), text.c_str(), caseSensitive),
                          referenceMatch(pattern.c_str(), text.c_str(), caseSensitive))
                    << "pattern '" << pattern << "' text '" << text << "' caseSensitive "
                    << caseSensitive;
            }
        }
    }
}

TEST(MatchWildcard, ManyStarsOverLongTextsFinish) {
    // Plain backtracking would try every way of spreading the run of "a" over the stars.
    const std::string run(20000, 'a');
    const char* pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*b";
    // The run holds no "b", so the matcher has to give up on the whole text, the costliest outcome
    // for backtracking.
    EXPECT_FALSE(matchWildcard(pattern, run.c_str(), true));
    EXPECT_TRUE(matchWildcard(pattern, (run + "b").c_str(), true));
    // The first star must run to the only real "?" in the text, and the "x" after it gives the
    // last star the character it needs.
    EXPECT_TRUE(matchWildcard("a*?*", (run + "?x").c_str(), true));
}
