// Runs the whole program on the headless backend in a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "backends/headless/headless.h"
#include "platform/key_codes.h"

namespace test {

using headless::Code;
using headless::Extended;
using headless::Key;
using headless::Keys;
using headless::ScriptedInput;
using headless::SpeakerEvent;

using platform::kEnter;
using platform::kEsc;

// Joins scripts: Concat(Keys("ab"), {Code(kEsc)}).
std::vector<ScriptedInput> Concat(std::initializer_list<std::vector<ScriptedInput>> parts);

// Records the tones of these letters at pitch step 100.
std::vector<ScriptedInput> Recording(const std::string& letters);

// The end through a disk error: graphics closed, an empty line and the message, exit code 2.
void ExpectDiskErrorEnd(const headless::RunResult& result);

class ScenarioTest : public ::testing::Test {
protected:
    // The program's state, which Run hands to the program and a test reads after it.
    AppState app;
    Text& InfoField(int n) { return app.InfoField(n); }

    void SetUp() override;
    void TearDown() override;

    // Runs the program from its start with these inputs; without an Esc among them the run
    // stops once the inputs are used up and the program idles, its state left for inspection.
    headless::RunResult Run(const std::vector<ScriptedInput>& inputs);
    // A new machine and an empty directory, for the next case of a table.
    void Fresh();

    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
    bool Exists(const std::string& name) const;
    std::string ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;
    // The names in the directory, sorted, hidden ones too.
    std::vector<std::string> FileNames() const;

    // The frequencies the speaker started, in order; 0 stands for a stop.
    static std::vector<int> SpeakerChanges();

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_dir_;
};

}  // namespace test
