// Key files replay what was typed: the minimiser writes them and --replay reads them back, so
// every key, the modifiers held with it too, needs a name that reads back as that key.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "soak/keys.h"

namespace soak {
namespace {

std::vector<SoakKey> EveryKey() {
    std::vector<SoakKey> keys;
    for (const std::uint8_t held : {0, +kShift, +kCtrl, kShift | kCtrl}) {
        for (int code = 1; code <= 255; ++code) {
            keys.push_back({static_cast<std::uint8_t>(code), 0, held});
        }
        for (int second = 0; second <= 255; ++second) {
            keys.push_back({0, static_cast<std::uint8_t>(second), held});
        }
    }
    return keys;
}

TEST(SoakKeys, AKeyFileReadsBackEveryKeyAndTheMix) {
    std::vector<SoakKey> keys = EveryKey();
    const std::vector<SoakKey> mix = RandomKeys(20000, 7);
    keys.insert(keys.end(), mix.begin(), mix.end());
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("soak-keys-test-" + std::to_string(::getpid()) + ".keys");
    WriteKeyFile(path, keys, {"every key, then a mix"});
    std::string error;
    const auto read = ReadKeyFile(path, error);
    std::filesystem::remove(path);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ((*read)[i], keys[i]) << "key " << i << " written as " << NameOf(keys[i]);
    }
}

TEST(SoakKeys, TheEditorsKeysReadAsTheyAreWrittenAndOldNamesStillRead) {
    struct Case {
        const char* name;
        SoakKey key;
        bool canonical;  // NameOf gives this name
    };
    const Case cases[] = {
        {"Up", {0, kUp}, true},
        {"Shift+Up", {0, kUp, kShift}, true},
        {"Ctrl+Up", {0, kCtrlUp, kCtrl}, true},
        {"Ctrl+Shift+Down", {0, kCtrlDown, kCtrl | kShift}, true},
        {"Ctrl+c", {3, 0, kCtrl}, true},
        {"Ctrl+Shift+z", {26, 0, kCtrl | kShift}, true},
        {"Del", {0, kDel}, true},
        {"F4", {0, kF4}, true},
        {"A", {'A', 0}, true},
        {"ext:72", {0, kUp}, false},  // what older key files wrote
        {"ext:61", {0, kF3}, false},
        {"code:26", {26, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyNamed(c.name), c.key) << c.name;
        if (c.canonical) {
            EXPECT_EQ(NameOf(c.key), c.name);
        }
    }
    for (const char* nameless : {"Shift+", "Ctrl+", "Up+", "Ctrl+ext:", "code:0"}) {
        EXPECT_FALSE(KeyNamed(nameless)) << nameless;
    }
}

}  // namespace
}  // namespace soak
