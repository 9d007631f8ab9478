// The editor's screen, drawn from what it is given: the song's steps as a list, tracker-style
// (each step's number, Hz, note and cents, and the letter that sounds it at the pitch step), the
// cursor and the selection, a scroll bar over all the steps, the texts, the delay, the pitch
// step, a line of what the last key did, and the editor's keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/text.h"
#include "tones/tone_table.h"

namespace screen {

// The steps the list shows at once.
inline constexpr std::size_t kEditorRows = 34;
// The rows of the readouts beside the list that a text is typed into.
inline constexpr int kEditorFileNameRow = 4;
inline constexpr int kEditorFirstTextRow = 5;

struct EditorPicture {
    std::span<const std::uint16_t> tones;
    std::size_t cursor = 0;  // tones.size(): the row past the last step
    std::size_t first_row = 0;
    std::size_t selection_first = 0;  // the selected steps; none where first == end
    std::size_t selection_end = 0;
    const std::array<Text, 6>* texts = nullptr;
    const Text* file_name = nullptr;
    std::uint16_t delay_ms = 0;
    std::uint16_t pitch_step = 0;
    const tones::ToneTable* table = nullptr;
};

// The whole screen: its frame and texts, then what the picture holds.
void DrawEditorScreen(const EditorPicture& picture);
// What changes as keys come: the list, the scroll bar and the readouts beside it.
void DrawEditorState(const EditorPicture& picture);
// The line of what the last key did, or why it did nothing.
void ShowEditorMessage(std::string_view message);
// A readout's row showing `text`, as it is typed.
void ShowEditorValue(int row, const Text& text);

// A step as the list writes it: "  12  440  A4  +0  e"; the letter where one sounds the step at
// the pitch step (Shift's doubled one in capitals).
Text StepRow(std::size_t step, std::uint16_t hz, const tones::ToneTable& table);
// The note of a tone with its cents ("A4 +0", "C#5 -12"), a rest, or the tone before held on.
Text NoteOf(std::uint16_t hz);

}  // namespace screen
