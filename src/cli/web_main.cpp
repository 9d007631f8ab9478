// The program in a browser tab: its folder is the page's storage, which the page mounts and
// loads before the program starts.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/field_editor.h"
#include "app/main_loop.h"
#include "app/save_load.h"
#include "app/views.h"
#include "screen/language.h"
#include "song/song.h"

// The page's side of its Load: the program's answer, as LoadAnswer numbers it.
EM_JS(void, vrandolk_load_answered, (int answer), { Module.page.loadAnswered(answer); });

namespace {

// Where the backend looks at the keys, as page_bridge.h numbers them.
constexpr int kPollLook = 0;
constexpr int kReadLook = 1;

// What the page hears of its Load (page.loadAnswered): the song loads now, or why not.
enum class LoadAnswer { Loads = 0, Recording = 1, Playing = 2, Editing = 3, BadName = 4 };

// The program's state: the page asks it for the song file's name and gives it its Loads.
AppState app;

// The file name the page's Load asked for, until the program next looks at the keys.
std::optional<Text> asked_load;

void TellPage(LoadAnswer answer) { vrandolk_load_answered(static_cast<int>(answer)); }

bool IsFileName(std::string_view name) {
    if (name.size() > kFileNameLimit) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char ch) { return IsLetterOrDigit(static_cast<std::uint8_t>(ch)); });
}

}  // namespace

// The song file that F2 and F3 would use now, for the page's Download and Share.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vrandolk_song_file_name() {
    static std::string name;
    name = std::string(song::SongFileName(app.InfoField(1)).view());
    return name.c_str();
}

// Before the program starts, when the page's bar chose a language: the screen's texts and the
// announcements in English (1) or Czech (0).
extern "C" EMSCRIPTEN_KEEPALIVE void vrandolk_set_language(int english) {
    const auto language = english != 0 ? screen::Language::English : screen::Language::Czech;
    screen::SetLanguage(language);
    sentence::SetLanguage(language);
}

// The page's Load of the song `name` (the file name field's text, without .raw): run at the
// program's next look at the keys; a later Load takes the place of one not run yet.
extern "C" EMSCRIPTEN_KEEPALIVE void vrandolk_load_song(const char* name) {
    if (!IsFileName(name)) {
        TellPage(LoadAnswer::BadName);
        return;
    }
    asked_load = Text(name);
}

// At each look at the keys (backend.cpp). Idle at a poll, the name goes into the file name
// field and the song loads, as F1 with the name and then F3 would leave them; recording,
// playing or editing a field, the page hears why not and nothing changes. A wait inside an
// idle pass leaves the Load to the next poll.
extern "C" void vrandolk_run_page_commands(int look) {
    if (!asked_load) return;
    LoadAnswer answer = LoadAnswer::Loads;
    if (app.Playing) {
        answer = LoadAnswer::Playing;
    } else if (app.Recording) {
        answer = LoadAnswer::Recording;
    } else if (look == kReadLook) {
        answer = LoadAnswer::Editing;
    } else if (look != kPollLook) {
        return;
    }
    const Text name = *std::exchange(asked_load, std::nullopt);
    TellPage(answer);
    if (answer != LoadAnswer::Loads) return;
    SetField(app, 1, name);
    ShowField(app, 1);  // as the editor leaves it, even where the load then fails
    LoadSong(app);
}

int main() {
    if (::chdir("/vrandolk") != 0) return 1;
    RunProgram(app);
}
