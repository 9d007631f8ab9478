#include "screen/frame.h"

#include "platform/graphics.h"
#include "screen/language.h"

namespace screen {
namespace {

using namespace platform;  // the colours, fills and drawing calls

// What DrawScreenFrame draws: a panel, or a text with its shadow. Later entries cover earlier.
struct FrameElement {
    enum class Kind { Panel, Text, ValueBox, GraphFrame } kind;
    int x1, y1, x2, y2;  // a text uses (x1, y1) as its centre
    std::uint8_t colour;
    std::uint16_t pattern;
    const char* text;
};

using K = FrameElement::Kind;

// The title credit is the program's own; it fits inside the title bar.
constexpr FrameElement kScreenFrame[] = {
    {K::Panel, 1, 1, 639, 479, DarkGray, InterleaveFill, nullptr},
    {K::Panel, 5, 5, 635, 18, DarkGray, SolidFill, nullptr},
    {K::Text, 320, 12, 0, 0, Yellow, 0,
     "Vrandolk v1.0 - melodie pro PC reproduktor - (c) 2002 The Vrandolk developers"},
    {K::Panel, 5, 400, 635, 474, DarkGray, CloseDotFill, nullptr},
    {K::Text, 320, 411, 0, 0, LightGreen, 0, "Rychla napoveda:"},
    {K::Text, 320, 425, 0, 0, Yellow, 0,
     "F3 - nacteni RAW souboru, F2 - ulozeni do souboru RAW, F1 - zadani jmena"},
    {K::Text, 320, 437, 0, 0, White, 0,
     "a-z: prehrani tonu, SHIFT+# - ton o 2x vetsi frekvenci, 0-9 - nastaveni tonu"},
    {K::Text, 320, 445, 0, 0, White, 0,
     "+-*/ - korekce nastaveni tonu, Enter - start/stop zaznam, Space - prehravani"},
    {K::Text, 320, 458, 0, 0, LightGray, 0,
     "ALT+#    Zmena:  1 - nazev interpreta    2 - nazev skladby    3 - rok vydani"},
    {K::Text, 320, 466, 0, 0, LightGray, 0,
     "4 - autorska prava   5 - typ skladby   6 - dodatecne poznamky  (max.15 znaku)"},
    {K::Panel, 5, 22, 221, 38, DarkGray, LightBackslashFill, nullptr},
    {K::Panel, 122, 23, 220, 37, LightGray, SolidFill, nullptr},
    {K::Text, 65, 30, 0, 0, White, 0, "Nazev souboru:"},
    {K::Panel, 5, 41, 221, 100, Brown, InterleaveFill, nullptr},
    {K::Text, 50, 50, 0, 0, White, 0, "Interpret:"},
    {K::Text, 58, 58, 0, 0, White, 0, "Skladba:"},
    {K::Text, 74, 66, 0, 0, White, 0, "Rok:"},
    {K::Text, 66, 74, 0, 0, White, 0, "Prava:"},
    {K::Text, 74, 82, 0, 0, White, 0, "Typ:"},
    {K::Text, 54, 90, 0, 0, White, 0, "Poznamky:"},
    {K::Panel, 90, 42, 220, 99, LightGray, SolidFill, nullptr},
    {K::Panel, 225, 22, 400, 37, Blue, InterleaveFill, nullptr},
    {K::Text, 275, 30, 0, 0, White, 0, "Vyska tonu:"},
    {K::Panel, 325, 22, 400, 37, Blue, InterleaveFill, nullptr},
    {K::ValueBox, 327, 24, 398, 35, LightGray, SolidFill, nullptr},
    {K::Panel, 225, 41, 400, 100, DarkGray, SolidFill, nullptr},
    {K::Panel, 225, 41, 400, 53, DarkGray, SolidFill, nullptr},
    {K::Text, 313, 48, 0, 0, LightRed, 0, "Ekvalizer"},
    {K::Panel, 405, 22, 421, 100, DarkGray, SolidFill, nullptr},
    {K::GraphFrame, 30, 120, 609, 250, 0, 0, nullptr},
    {K::Panel, 455, 50, 521, 90, DarkGray, SolidFill, nullptr},
    {K::Text, 488, 58, 0, 0, LightGray, 0, "Spozdeni"},
    {K::Text, 488, 66, 0, 0, LightBlue, 0, "[ ]"},
    {K::Panel, 455, 74, 521, 90, LightGray, SolidFill, nullptr},
};

struct GraphPanel {
    int x1, y1, x2, y2;
    std::uint16_t colour;
    std::uint16_t pattern;
};

// The green frame, the ticks (lines that the black box then covers in the middle) and the box.
constexpr GraphPanel kGraphPanels[] = {
    {30, 120, 609, 250, Green, InterleaveFill}, {320, 125, 320, 245, LightGray, SolidFill},
    {40, 127, 40, 243, LightGray, SolidFill},   {599, 127, 599, 243, LightGray, SolidFill},
    {175, 128, 175, 242, LightGray, SolidFill}, {465, 128, 465, 242, LightGray, SolidFill},
    {40, 130, 599, 240, Black, SolidFill},
};

}  // namespace

void DrawPanel(int x1, int y1, int x2, int y2, std::uint16_t colour, std::uint16_t pattern) {
    SetFillStyle(pattern, colour);
    OutlinedBar(x1, y1, x2, y2);  // its outline, in whatever colour, lies under the border
    SetDrawColor(LightGray);
    SetFillStyle(SolidFill, DarkGray);
    OutlinedBar(x1, y1, x2, y1);
    OutlinedBar(x1, y2, x2, y2);
    OutlinedBar(x1, y1, x1, y2);
    OutlinedBar(x2, y1, x2, y2);
}

void DrawShadowText(int x, int y, const Text& text, std::uint8_t colour) {
    SetTextCentred();
    SetDrawColor(Black);
    DrawText(x + 1, y + 1, text.view());
    SetDrawColor(colour);
    DrawText(x, y, text.view());
}

void DrawGraphFrame() {
    for (const GraphPanel& panel : kGraphPanels) {
        DrawPanel(panel.x1, panel.y1, panel.x2, panel.y2, panel.colour, panel.pattern);
    }
    SetDrawColor(DarkGray);
    DrawLine(41, 185, 598, 185);  // the zero line
}

void DrawScreenFrame() {
    for (const FrameElement& e : kScreenFrame) {
        switch (e.kind) {
            case K::Panel:
                DrawPanel(e.x1, e.y1, e.x2, e.y2, e.colour, e.pattern);
                break;
            case K::Text: {
                const Placed placed = InCurrentLanguage(e.text, e.x1);
                DrawShadowText(placed.x, e.y1, Text(placed.text), e.colour);
                break;
            }
            case K::ValueBox:
                SetFillStyle(e.pattern, e.colour);
                FillBar(e.x1, e.y1, e.x2, e.y2);
                break;
            case K::GraphFrame:
                DrawGraphFrame();
                break;
        }
    }
}

}  // namespace screen
