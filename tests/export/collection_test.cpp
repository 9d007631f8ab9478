// Picking one of a collection's tunes or a score's parts, by number or by name.
#include "export/collection.h"

#include <gtest/gtest.h>

namespace exporter {
namespace {

TEST(PickTest, ANumberFromOneOrANameInAnyCasePicksElseTheFirstWithAWord) {
    // The third name differs from the first only by the spaces before it, so "AXEL F" could mean
    // either, and the earlier one must win.
    const std::vector<std::string> names{"Axel F", "Smurfs", "  Axel F"};
    struct Case {
        std::optional<std::string> wanted;
        std::size_t index;
        // Whether a message tells the user that the first was taken. It is due when nothing was
        // asked for and there was more than one to choose from.
        bool says_first;
    };
    const Case cases[] = {
        {std::nullopt, 0, true}, {"1", 0, false},      {"3", 2, false},
        {" 2 ", 1, false},       {"smurfs", 1, false}, {"AXEL F", 0, false},  // the first of two
    };
    for (const Case& c : cases) {
        const auto picked = Pick(names, c.wanted, "tune", "--tune");
        ASSERT_TRUE(picked) << c.wanted.value_or("(none)");
        EXPECT_EQ(picked->index, c.index) << c.wanted.value_or("(none)");
        EXPECT_EQ(picked->choice.has_value(), c.says_first) << c.wanted.value_or("(none)");
    }
    EXPECT_EQ(*Pick(names, std::nullopt, "tune", "--tune")->choice,
              "the first of 3 tunes taken; --tune picks another");
    EXPECT_FALSE(Pick({"only"}, std::nullopt, "tune", "--tune")->choice) << "one is no choice";
}

TEST(PickTest, WhatNamesNoneIsRefusedWithWhatThereIs) {
    const std::vector<std::string> names{"Lead", "Bass"};
    // A number outside 1 to 2 gets the count alone, while a word is first said to match no name.
    const struct {
        std::string wanted;
        std::string message;
    } cases[] = {
        {"0", "--part 0: there are 2 parts"},
        {"3", "--part 3: there are 2 parts"},
        {"Drums", "--part Drums: no part has that name; there are 2 parts"},
    };
    for (const auto& c : cases) {
        const auto picked = Pick(names, c.wanted, "part", "--part");
        ASSERT_FALSE(picked) << c.wanted;
        EXPECT_EQ(picked.failure().message, c.message);
    }
    // An empty list fails even when nothing is asked for, because there is no first entry to fall
    // back on.
    EXPECT_FALSE(Pick({}, std::nullopt, "tune", "--tune"));
}

}  // namespace
}  // namespace exporter
