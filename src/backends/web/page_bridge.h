// What the web backend asks of its page (library.js): the canvas, the key events, the MIDI
// keyboard's messages, the sound worklet, the timers, the announcements, the end; and of the
// program (web_main.cpp), the page's commands. Plain C, for emscripten to bind.
#pragma once

#include <cstdint>

extern "C" {

// 0 when the canvas gives a 2D context; any other value: no graphics.
int vrandolk_open_canvas();
void vrandolk_close_canvas();
// Alt+Enter: the screen fills the display, or goes back into the page.
void vrandolk_toggle_full_screen();
// Rows `top` to `top + rows - 1` of the screen, as RGBA pixels, onto the canvas.
void vrandolk_put_rows(const std::uint8_t* rgba, int top, int rows);

// The next key event the page queued, or 0 when none is left: 1 a key-down, 2 a key-up, 3 the
// page lost the keyboard. `flags`: 1 Shift, 2 Ctrl, 4 Alt, 8 the display's own repeat. The
// key's place and meaning are written as NUL-ended UTF-8.
int vrandolk_next_key_event(int* flags, char* place, int place_size, char* meaning,
                            int meaning_size);

// The page's clock (performance.now) when the page arrived: the banner's waits start there.
double vrandolk_page_arrived_ms();
// The MIDI keyboard's messages the page queued, as they came: whether one waits, and the oldest
// as status | data1 << 8 | data2 << 16, with 1 << 24 while Shift is held on the computer's
// keyboard as the page last saw it. Read only when one waits.
int vrandolk_midi_waiting();
int vrandolk_read_midi_message();

// Sleeps for `ms` or until the page has a key event or a MIDI message for the program,
// whichever is first.
void vrandolk_sleep(double ms);

// The speaker: `hz` from `at_ms` on the page's clock (performance.now), 0 for silence.
void vrandolk_tone(double at_ms, int hz);

void vrandolk_console_line(const char* utf8, int is_error);
// A sentence for the page's live region, said at once, or after `quiet_ms` unless a key or the
// next announcement comes first.
void vrandolk_announce(const char* utf8, int quiet_ms);
// The program has ended with `exit_code`: the page says so.
void vrandolk_ended(int exit_code);

// Where the program looks at the keys when it runs the page's commands, each asked for at any
// time and run (or refused) at the program's next look.
enum VrandolkKeyLook {
    kVrandolkPoll = 0,  // a poll, between passes or between a playback's steps
    kVrandolkRead = 1,  // a read that waits for a key: the field editor's
    kVrandolkWait = 2,  // a wait inside a pass
};
// The program's side (web_main.cpp): runs what the page asked for, if anything.
void vrandolk_run_page_commands(int look);
}
