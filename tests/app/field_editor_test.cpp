// The information fields and the modal field editor, end to end.
#include "app/app_state.h"
#include "app/views.h"
#include "gfx/framebuffer.h"
#include "platform/graphics.h"
#include "support/scenario.h"
#include "support/screen_probes.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

using gfx::PixelAt;

using FieldsTest = ScenarioTest;

TEST_F(FieldsTest, EditorStoresWhatItAppends) {
    struct Case {
        std::vector<ScriptedInput> keys;
        int field;
        const char* text;
    };
    const Case cases[] = {
        {Concat({{Extended(kF1)}, Keys("ab12CD9z")}), 1, "ab12CD9z"},  // ends by itself at 8
        {Concat({{Extended(kF1)}, Keys(" x"), {Code(kEnter)}}), 1, "x"},
        {Concat({{Extended(kAlt1)}, Keys(" x"), {Code(kEnter)}}), 2, " x"},
        {Concat({{Extended(kAlt1 + 1)}, Keys("Jarni pisen 123")}), 3, "Jarni pisen 123"},
        {{Extended(kF1), Extended(72), Extended(75), Extended(77), Extended(80), Code(kEnter)},
         1,
         "HKMP"},
        {{Extended(kAlt1 + 5), Key('a'), Code(8), Code(kEsc), Code(9), Key('.'), Code(0xE1),
          Key('b'), Code(kEnter)},
         7,
         "ab"},
        {{Extended(kAlt1 + 3), Extended(kAlt1), Extended(kAlt1 + 2), Code(kEnter)}, 5, "xz"},
    };
    for (const Case& c : cases) {
        Fresh();
        const auto result = Run(c.keys);
        EXPECT_FALSE(result.ended) << c.text << ": Esc in the editor ends nothing";
        EXPECT_EQ(InfoField(c.field).view(), c.text);
    }
}

TEST_F(FieldsTest, TheKeyAfterAFullTextIsNoLongerTheEditors) {
    Run(Concat({{Extended(kF1)}, Keys("abcdefgh5")}));
    EXPECT_EQ(InfoField(1).view(), "abcdefgh");
    EXPECT_EQ(app.PitchStep, 500);
    Fresh();
    Run(Concat({{Extended(kAlt1 + 1)}, Keys("123456789012345"), Keys("7")}));
    EXPECT_EQ(InfoField(3).view(), "123456789012345");
    EXPECT_EQ(app.PitchStep, 700);
}

TEST_F(FieldsTest, EnterAtOnceEmptiesTheFieldButLeavesItsBox) {
    Run({});
    const int shown = CountIn(Black, 123, 24, 219, 36);
    Fresh();
    Run({Extended(kF1), Code(kEnter)});
    EXPECT_TRUE(InfoField(1).empty());
    EXPECT_GT(shown, 20) << "the box shows output";
    EXPECT_EQ(CountIn(Black, 123, 24, 219, 36), shown) << "still the old name";
}

TEST_F(FieldsTest, IndicatorsShowTheEditorRunning) {
    Run({Extended(kAlt1), Key('a')});  // stopped while the editor waits for its next key
    EXPECT_EQ(EditIndicatorColour(), LightGreen) << "the edit indicator is lit";
    EXPECT_EQ(StopIndicatorColour(), LightGray) << "the stop indicator is dim";
    Fresh();
    Run({Extended(kAlt1), Key('a'), Code(kEnter)});
    EXPECT_EQ(EditIndicatorColour(), LightGray);
    EXPECT_EQ(StopIndicatorColour(), LightGreen);
}

TEST_F(FieldsTest, WhileRecordingTheEditorDrawsNothingAndKeepsTheKey) {
    // Alt+2 while recording is the letter y: it sounds (24 Hz) and is recorded.
    Run({Code(kEnter), Extended(kAlt1 + 1), Extended(kF1), Key('b'), Code(kEnter)});
    EXPECT_TRUE(InfoField(3).empty());
    EXPECT_EQ(InfoField(1).view(), "output");
    EXPECT_EQ(SpeakerChanges(), (std::vector<int>{24, 0}));
    EXPECT_EQ(ReadFile("vrandolk.tmp"), "-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n100\r\n24\r\n1\r\n");
    EXPECT_EQ(EditIndicatorColour(), LightGray);
}

TEST_F(FieldsTest, StartUpShowsTheFields) {
    Run({});
    EXPECT_GT(CountIn(Black, 123, 24, 219, 36), 20) << "output in the file-name box";
    EXPECT_EQ(CountIn(Black, 92, 46, 218, 94), 0) << "empty information fields";
}

TEST_F(FieldsTest, LongTextReachesPastItsBox) {
    Run({});
    InfoField(2) = Text(std::string(40, 'W'));
    ShowField(app, 2);
    EXPECT_GT(CountIn(Black, 0, 46, 91, 54), 0) << "left of the box";
    InfoField(2) = Text("short");
    ShowField(app, 2);
    EXPECT_GT(CountIn(Black, 0, 46, 91, 54), 0) << "what it drew outside stays";
}

}  // namespace
}  // namespace test
