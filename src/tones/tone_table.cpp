#include "tones/tone_table.h"

#include "core/text.h"

namespace tones {
namespace {

constexpr std::uint16_t kPitchPerDigit = 100;
constexpr std::uint16_t kPitchStar = 500;

}  // namespace

ToneTable BuildToneTable(std::uint16_t pitch_step) {
    ToneTable table{};
    for (int k = 0; k < kLetterCount; ++k) {
        table[static_cast<std::size_t>(k)] =
            static_cast<std::uint16_t>(static_cast<std::uint32_t>(k) * pitch_step);
    }
    return table;
}

std::uint16_t PitchStepAfterKey(std::uint16_t step, std::uint8_t code) {
    switch (code) {
        case '+':
            return static_cast<std::uint16_t>(step + 1);
        case '-':
            return static_cast<std::uint16_t>(step - 1);
        case '*':
            return static_cast<std::uint16_t>(step + kPitchStar);
        case '/':
            return static_cast<std::uint16_t>(step - kPitchStar);
        default:
            return static_cast<std::uint16_t>((code - '0') * kPitchPerDigit);
    }
}

std::optional<std::uint16_t> ToneOfKey(const ToneTable& table, std::uint8_t code) {
    const std::uint8_t upper = UpperCase(code);
    if (upper < 'A' || upper > 'Z') return std::nullopt;
    const std::uint16_t entry = ToneOf(table, static_cast<char>(upper));
    return code == upper ? static_cast<std::uint16_t>(2 * entry) : entry;
}

std::optional<std::uint8_t> KeyOfTone(const ToneTable& table, std::uint16_t hz) {
    for (const char first : {'a', 'A'}) {
        for (int k = 0; k < kLetterCount; ++k) {
            const auto code = static_cast<std::uint8_t>(first + k);
            if (ToneOfKey(table, code) == hz) return code;
        }
    }
    return std::nullopt;
}

}  // namespace tones
