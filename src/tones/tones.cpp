#include "tones/tones.h"

#include "app/indicators.h"
#include "app/transport.h"
#include "core/app_state.h"
#include "platform/speaker.h"
#include "screen/keyboard.h"
#include "screen/meters.h"

namespace {

constexpr std::uint16_t kPitchPerDigit = 100;
constexpr std::uint16_t kPitchStar = 500;
constexpr std::uint16_t kToneShownMs = 100;

// Only a to z change under upper-casing.
std::uint8_t UpperCase(std::uint8_t code) {
    return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
}

}  // namespace

void ApplyPitchKey(std::uint8_t code) {
    std::uint16_t& step = app.PitchStep;  // every change wraps within 16 bits
    switch (code) {
        case '+':
            step = static_cast<std::uint16_t>(step + 1);
            break;
        case '-':
            step = static_cast<std::uint16_t>(step - 1);
            break;
        case '*':
            step = static_cast<std::uint16_t>(step + kPitchStar);
            break;
        case '/':
            step = static_cast<std::uint16_t>(step - kPitchStar);
            break;
        default:
            step = static_cast<std::uint16_t>((code - '0') * kPitchPerDigit);
            break;
    }
}

void TonePhase() {
    const std::uint8_t upper = UpperCase(app.CurrentKey);
    if (upper < 'A' || upper > 'Z') {
        StopTone();
        return;
    }
    HighlightKey(app.CurrentKey);
    const std::uint16_t entry = ToneOf(static_cast<char>(upper));
    const bool capital = app.CurrentKey == upper;
    app.CurrentFrequency = capital ? static_cast<std::uint16_t>(2 * entry) : entry;
    StartTone(app.CurrentFrequency);
    DrawEqualizer();
    LightIndicator(ToneIndicator);
    WaitMs(kToneShownMs);  // the tone sounds on after this, until a pass without a letter
    ShowFrequency();
    DimIndicator(ToneIndicator);
    DrawKeyboard();
    if (app.WorkingFileOpen) RecordTone();
}

void PitchPhase() {
    if (app.ShownPitchStep == app.PitchStep) return;
    ShowPitchStep();
    app.ShownPitchStep = app.PitchStep;
    RebuildToneTable();
    DrawKeyboard();
}

void RebuildToneTable() {
    for (int k = 0; k < kLetterCount; ++k) {
        app.ToneTable[k] =
            static_cast<std::uint16_t>(static_cast<std::uint32_t>(k) * app.PitchStep);
    }
}
