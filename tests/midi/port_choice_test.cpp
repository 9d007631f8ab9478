// Which ports --midi-in opens: every one, the one named whole, or the only one a part names.
#include "midi/port_choice.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST(PortChoice, PicksEveryPortTheNamedOneOrTheOnlyOneThatContainsIt) {
    const Names ports = {"keys:out", "keys:out 2", "Launchpad MIDI 1 24:0"};
    struct Case {
        const char* wanted;
        Names chosen;
    };
    const Case cases[] = {
        {"", ports},
        {"keys:out", {"keys:out"}},
        {"keys:out 2", {"keys:out 2"}},
        {"Launchpad", {"Launchpad MIDI 1 24:0"}},
        {"out 2", {"keys:out 2"}},
    };
    for (const Case& c : cases) {
        const auto chosen = midi::ChoosePorts(ports, c.wanted);
        ASSERT_TRUE(chosen.ok()) << c.wanted;
        EXPECT_EQ(*chosen, c.chosen) << c.wanted;
    }
}

TEST(PortChoice, SaysWhatWasAskedWhereNoneOrSeveralMatch) {
    const Names ports = {"keys:out", "keys:thru"};
    struct Case {
        Names ports;
        const char* wanted;
        const char* said;
    };
    const Case cases[] = {
        {ports, "pads",
         "no MIDI input port is named or contains \"pads\" (the ports: \"keys:out\", "
         "\"keys:thru\")"},
        {ports, "keys",
         "several MIDI input ports contain \"keys\": \"keys:out\", \"keys:thru\"; name one of "
         "them whole"},
        {{}, "", "there is no MIDI input port"},
        {{}, "keys", "there is no MIDI input port"},
    };
    for (const Case& c : cases) {
        const auto chosen = midi::ChoosePorts(c.ports, c.wanted);
        ASSERT_FALSE(chosen.ok()) << c.wanted;
        EXPECT_EQ(chosen.failure().message, c.said) << c.wanted;
    }
}

}  // namespace
