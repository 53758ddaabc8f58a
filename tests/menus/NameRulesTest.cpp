// What a player's name may hold: counted in characters, no control characters, no emoji the font
// lacks, never a UTF-8 sequence split.
#include <gtest/gtest.h>

#include "screens/menus/NameRules.h"

namespace {

struct InsertCase {
    const char* current;
    const char* inserted;
    bool accepted;
};

TEST(NameRules, InsertionsAreCountedInCharacters) {
    const InsertCase cases[] = {
        {"", "ABCDEFGHIJ", true},        // exactly ten letters
        {"ABCDEFGHIJ", "K", false},      // an eleventh
        {"ABCDEFGH", "IJK", false},      // past the limit as a whole
        {"ABCDEFGHI", "ñ", true},        // a two-byte letter is one character
        {"ñññññññññ", "é", true},
        {"ññññññññññ", "a", false},
        {"ABC", "\n", true},             // Enter always
        {"ABC", "\t", false},            // control characters
        {"ABC", "a\x01", false},
        {"ABC", "\xc2\x85", false},      // C1 control
        {"ABC", "😀", false},            // emoji the font lacks
        {"ABC", "\xc3", false},          // a sequence cut short
        {"ABC", "\xe0\x80\x80", false},  // overlong
        {"ABC", "\xed\xa0\x80", false},  // surrogate
        {"ABC", "Ωж", true},             // Greek and Cyrillic
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " + " + c.inserted);
        EXPECT_EQ(NameRules::acceptInsert(c.current, c.inserted), c.accepted);
    }
}

TEST(NameRules, SanitiseCutsAtACharacterBoundaryAndDropsWhatCannotBeShown) {
    EXPECT_EQ(NameRules::sanitise("ÑÑÑÑÑÑÑÑÑÑÑÑ"), "ÑÑÑÑÑÑÑÑÑÑ");
    EXPECT_EQ(NameRules::charCount(NameRules::sanitise("ÑÑÑÑÑÑÑÑÑÑÑÑ")), 10);
    EXPECT_EQ(NameRules::sanitise("Ana\x07😀\xff"), "Ana");
    EXPECT_EQ(NameRules::sanitise("José\xc3"), "José");
}

TEST(NameRules, TrimRemovesSpacesAtBothEndsOnly) {
    EXPECT_EQ(NameRules::trim("  Ana María  "), "Ana María");
    EXPECT_EQ(NameRules::trim("    "), "");
    EXPECT_EQ(NameRules::trim(""), "");
}

} // namespace
