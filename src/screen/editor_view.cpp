#include "screen/editor_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/graphics.h"
#include "platform/hardware.h"
#include "platform/speaker.h"
#include "screen/frame.h"
#include "screen/language.h"
#include "screen/meters.h"
#include "song/pitch.h"

namespace screen {
namespace {

using namespace platform;  // the colours, fills and drawing calls

// The list of steps, its rows and the scroll bar at its right.
constexpr int kListLeft = 5, kListTop = 22, kListRight = 380, kListBottom = 396;
constexpr int kRowTop = 44, kRowPx = 10, kRowLeft = 12, kRowRight = 366;
constexpr int kScrollLeft = 370, kScrollRight = 376;
// The readouts beside the list: a label's row, its value's box.
constexpr int kSideLeft = 385, kSideRight = 635;
constexpr int kValueLeft = 480, kValueRight = 630;
constexpr int kFirstValueRow = 34, kValueRowPx = 14;
constexpr int kMessageY = 386;

// The frame's texts, in Czech as the language table holds them, at their centres and rows.
struct PlacedText {
    int x, y;
    std::uint8_t colour;
    const char* czech;
};
constexpr PlacedText kFrameTexts[] = {
    {320, 12, Yellow, "Vrandolk v1.0 - editor skladby"},
    {12 + 4 * 31, 32, LightGreen, "krok    Hz   nota       klavesa"},
    {479 - 4 * 5, 34, White, "Krok:"},
    {479 - 4 * 6, 48, White, "Vyber:"},
    {479 - 4 * 9, 62, White, "Spozdeni:"},
    {479 - 4 * 11, 76, White, "Vyska tonu:"},
    {479 - 4 * 7, 90, White, "Soubor:"},
    {479 - 4 * 10, 104, White, "Interpret:"},
    {479 - 4 * 8, 118, White, "Skladba:"},
    {479 - 4 * 4, 132, White, "Rok:"},
    {479 - 4 * 6, 146, White, "Prava:"},
    {479 - 4 * 4, 160, White, "Typ:"},
    {479 - 4 * 9, 174, White, "Poznamky:"},
    {320, 411, LightGreen, "Editor: F4/Esc - zpet, sipky/PgUp/PgDn/Home/End - pohyb"},
    {320, 425, Yellow, "a-z: ton na kurzoru, . - pauza, Del/Backspace - smaz, Ins - kopie"},
    {320, 437, White, "SHIFT+sipky - vyber, CTRL+C/X/V - kopie/vyjmi/vloz"},
    {320, 445, White, "CTRL+sipka nahoru/dolu - o pultonu (+SHIFT o oktavu)"},
    {320, 458, LightGray, "CTRL+Z - zpet, CTRL+Y - znovu, Space - prehraj od kurzoru"},
    {320, 466, LightGray, "[ ] - spozdeni, 0-9 +-*/ - vyska tonu, ALT+1..6 - texty"},
};

void DrawText(int x, int y, std::uint8_t colour, const char* czech) {
    const Placed placed = InCurrentLanguage(czech, x);
    DrawShadowText(placed.x, y, Text(placed.text), colour);
}

// Left-aligned at `left`: the text is drawn centred on its middle.
void DrawLeft(int left, int y, const Text& text, std::uint8_t colour) {
    DrawShadowText(left + 4 * static_cast<int>(text.size()), y, text, colour);
}

Text Number(std::size_t n) { return Text(std::to_string(n)); }

void DrawRows(const EditorPicture& p) {
    for (std::size_t row = 0; row < kEditorRows; ++row) {
        const std::size_t step = p.first_row + row;
        const int y = kRowTop + static_cast<int>(row) * kRowPx;
        const bool cursor = step == p.cursor;
        const bool selected = step >= p.selection_first && step < p.selection_end;
        const std::uint16_t fill = cursor ? Cyan : selected ? Blue : Black;
        SetFillStyle(SolidFill, fill);
        FillBar(kRowLeft - 2, y - 5, kRowRight, y + 4);
        if (step < p.tones.size()) {
            DrawLeft(kRowLeft, y, StepRow(step, p.tones[step], *p.table),
                     cursor     ? Black
                     : selected ? White
                                : LightGray);
        } else if (step == p.tones.size()) {
            DrawLeft(kRowLeft, y, Text(std::to_string(step + 1) + "   ---"),
                     cursor ? Black : DarkGray);
        }
    }
}

// Over all the steps and the row past them: where the rows shown lie.
void DrawScrollBar(const EditorPicture& p) {
    constexpr int kTop = kRowTop - 5;
    constexpr int kBottom = kRowTop + static_cast<int>(kEditorRows) * kRowPx - 6;
    SetFillStyle(SolidFill, DarkGray);
    FillBar(kScrollLeft, kTop, kScrollRight, kBottom);
    const double all = static_cast<double>(std::max(p.tones.size() + 1, kEditorRows));
    const int height = kBottom - kTop;
    const int from = kTop + static_cast<int>(height * (p.first_row / all));
    const int to = kTop + static_cast<int>(height * ((p.first_row + kEditorRows) / all));
    SetFillStyle(SolidFill, LightGray);
    FillBar(kScrollLeft, from, kScrollRight, std::min(to, kBottom));
}

}  // namespace

Text NoteOf(std::uint16_t hz) {
    if (hz <= kSpeakerSilentMaxHz) return Text("~");
    if (IsRest(hz)) return Text(RestWord());
    const double key = song::KeyOf(song::SpeakerPitchOf(hz));
    const long nearest = std::lround(key);
    const long cents = std::lround(100.0 * (key - static_cast<double>(nearest)));
    char text[16];
    std::snprintf(text, sizeof text, " %+ld", cents);
    return Text(song::KeyName(nearest) + text);
}

Text StepRow(std::size_t step, std::uint16_t hz, const tones::ToneTable& table) {
    char letter = ' ';
    for (int k = 0; k < tones::kLetterCount && letter == ' '; ++k) {
        if (table[static_cast<std::size_t>(k)] == hz) letter = static_cast<char>('a' + k);
    }
    for (int k = 0; k < tones::kLetterCount && letter == ' '; ++k) {
        if (static_cast<std::uint16_t>(2 * table[static_cast<std::size_t>(k)]) == hz) {
            letter = static_cast<char>('A' + k);
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%4zu %5u   %-10s %c", step + 1, static_cast<unsigned>(hz),
                  std::string(NoteOf(hz).view()).c_str(), letter);
    return Text(text);
}

void DrawEditorScreen(const EditorPicture& picture) {
    DrawPanel(1, 1, 639, 479, DarkGray, InterleaveFill);
    DrawPanel(5, 5, 635, 18, DarkGray, SolidFill);
    DrawPanel(kListLeft, kListTop, kListRight, kListBottom, DarkGray, SolidFill);
    DrawPanel(kSideLeft, kListTop, kSideRight, kListBottom, Brown, InterleaveFill);
    DrawPanel(5, 400, 635, 474, DarkGray, CloseDotFill);
    for (const PlacedText& text : kFrameTexts) DrawText(text.x, text.y, text.colour, text.czech);
    DrawEditorState(picture);
}

void DrawEditorState(const EditorPicture& p) {
    DrawRows(p);
    DrawScrollBar(p);
    const std::size_t at = std::min(p.cursor, p.tones.size());
    ShowEditorValue(0, Text(std::to_string(at + 1) + " / " + std::to_string(p.tones.size())));
    ShowEditorValue(1, Number(p.selection_end - p.selection_first));
    ShowEditorValue(2, FormatNumber(p.delay_ms));
    ShowEditorValue(3, FormatNumber(p.pitch_step));
    ShowEditorValue(kEditorFileNameRow, *p.file_name);
    for (std::size_t i = 0; i < p.texts->size(); ++i) {
        ShowEditorValue(kEditorFirstTextRow + static_cast<int>(i), (*p.texts)[i]);
    }
}

void ShowEditorValue(int row, const Text& text) {
    const int y = kFirstValueRow + row * kValueRowPx;
    SetFillStyle(SolidFill, LightGray);
    FillBar(kValueLeft, y - 5, kValueRight, y + 5);
    DrawLeft(kValueLeft + 2, y, text, Black);
}

void ShowEditorMessage(std::string_view message) {
    SetFillStyle(SolidFill, Black);
    FillBar(kSideLeft + 4, kMessageY - 6, kSideRight - 4, kMessageY + 5);
    Text text(message.substr(0, (kSideRight - kSideLeft - 12) / 8));
    DrawLeft(kSideLeft + 6, kMessageY, text, Yellow);
}

}  // namespace screen
