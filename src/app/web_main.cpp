// The program in a browser tab: its folder is the page's storage, which the page mounts and
// loads before the program starts.
#include <emscripten.h>
#include <unistd.h>

#include <string>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/main_loop.h"
#include "screen/language.h"
#include "song/song.h"

// The song file that F2 and F3 would use now, for the page's Download and Share.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vrandolk_song_file_name() {
    static std::string name;
    name = std::string(song::SongFileName(InfoField(1)).view());
    return name.c_str();
}

// Before the program starts, when the page's bar chose a language: the screen's texts and the
// announcements in English (1) or Czech (0).
extern "C" EMSCRIPTEN_KEEPALIVE void vrandolk_set_language(int english) {
    const auto language = english != 0 ? screen::Language::English : screen::Language::Czech;
    screen::SetLanguage(language);
    sentence::SetLanguage(language);
}

int main() {
    if (::chdir("/vrandolk") != 0) return 1;
    RunProgram();
}
