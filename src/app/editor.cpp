#include "app/editor.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/editor_sentences.h"
#include "app/field_editor.h"
#include "app/main_loop.h"
#include "app/save_load.h"
#include "app/views.h"
#include "app/working_file.h"
#include "platform/announce.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/midi_in.h"
#include "platform/speaker.h"
#include "screen/editor_view.h"
#include "song/edit.h"
#include "song/song_format.h"

namespace {

using platform::KeyStroke;
using sentence::EditorSaying;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kToneShownMs = 100;  // as long as a letter shows on the main screen
constexpr auto kFlushEvery = std::chrono::seconds(1);
constexpr int kDelayStepMs = 10;
constexpr int kSemitones = 1;
constexpr int kOctave = 12;

struct Editor {
    explicit Editor(AppState& state) : app(state) {}
    AppState& app;
    std::optional<std::string> entry;  // the working file as the visit found it
    song::EditedSong edited;
    song::History history;
    std::vector<std::uint16_t> clipboard;
    std::size_t first_row = 0;
    bool unflushed = false;
    Clock::time_point flushed_at{};
    bool leaving = false;
};

screen::EditorPicture PictureOf(const Editor& e) {
    const song::StepRange selected = e.edited.Selection();
    screen::EditorPicture picture;
    picture.tones = e.edited.song.tones;
    picture.cursor = e.edited.cursor;
    picture.first_row = e.first_row;
    picture.selection_first = selected.first;
    picture.selection_end = selected.end;
    picture.texts = &e.edited.song.info;
    picture.file_name = &e.app.InfoField(1);
    picture.delay_ms = e.edited.song.delay_ms;
    picture.pitch_step = e.app.PitchStep;
    picture.table = &e.app.ToneTable;
    return picture;
}

// The cursor's row in view, then the state drawn.
void Show(Editor& e) {
    const std::size_t cursor = e.edited.cursor;
    if (cursor < e.first_row) e.first_row = cursor;
    if (cursor >= e.first_row + screen::kEditorRows) e.first_row = cursor - screen::kEditorRows + 1;
    screen::DrawEditorState(PictureOf(e));
}

void Say(const std::string& on_screen, const std::string& aloud) {
    screen::ShowEditorMessage(on_screen);
    platform::Announce(aloud);
}

void Say(EditorSaying saying, long number = 0) {
    Say(sentence::Editor(saying, number, screen::CurrentLanguage()),
        sentence::Editor(saying, number, sentence::CurrentLanguage()));
}

// The working file holds every edit at once, replaced whole; it goes to the disk at most once a
// second, and as the editor is left.
void Flush(Editor& e, bool now) {
    if (!e.unflushed || (!now && Clock::now() - e.flushed_at < kFlushEvery)) return;
    FlushWorkingFile(e.app);
    e.flushed_at = Clock::now();
    e.unflushed = false;
}

void WriteThrough(Editor& e) {
    std::string bytes = song::EncodeSong(e.edited.song);
    ReplaceWorkingFile(e.app, bytes);
    KnowWorkingFile(e.app, std::move(bytes));
    e.app.WorkingSong = e.edited.song;
    e.unflushed = true;
    Flush(e, false);
}

void Do(Editor& e, Result<song::Change> change, EditorSaying saying, long number = 0) {
    if (!change) {
        Say(sentence::EditRefused(change.failure(), screen::CurrentLanguage()),
            sentence::EditRefused(change.failure(), sentence::CurrentLanguage()));
        return;
    }
    song::Apply(e.edited, *change);
    e.history.Record(std::move(*change));
    WriteThrough(e);
    Show(e);
    Say(saying, number);
}

void Retrace(Editor& e, bool redo) {
    const auto change = redo ? e.history.Redo(e.edited) : e.history.Undo(e.edited);
    if (!change) {
        Say(redo ? EditorSaying::NothingToRedo : EditorSaying::NothingToUndo);
        return;
    }
    WriteThrough(e);
    Show(e);
    Say(redo ? EditorSaying::Redone : EditorSaying::Undone);
}

void Move(Editor& e, long to, bool selecting) {
    song::MoveCursor(e.edited, to < 0 ? 0 : static_cast<std::size_t>(to), selecting);
    Show(e);
}

// A letter's tone sounds as on the main screen: on while keys follow at once.
void Sound(std::uint16_t hz) {
    platform::StartTone(hz);
    platform::WaitMs(kToneShownMs);
    if (!platform::KeyWaiting()) platform::StopTone();
}

// From the cursor on, the cursor following; Space or Esc stops, the cursor where it was.
void Play(Editor& e) {
    platform::Announce(sentence::PlaybackStarts());
    const std::size_t steps = e.edited.song.tones.size();
    bool stopped = false;
    for (std::size_t k = e.edited.cursor; k < steps && !stopped; ++k) {
        song::MoveCursor(e.edited, k, false);
        Show(e);
        platform::StartTone(e.edited.song.tones[k]);
        platform::WaitMs(e.edited.song.delay_ms);
        if (platform::KeyWaiting()) {
            const KeyStroke key = platform::ReadKeyStroke();
            stopped = key.code == platform::kSpace || key.code == platform::kEsc;
        }
    }
    platform::StopTone();
    platform::Announce(sentence::PlaybackEnds(stopped ? sentence::PlaybackEnd::Stopped
                                                      : sentence::PlaybackEnd::Finished));
}

// A text typed as the field editor takes it (emptied first, letters and digits, blanks but in
// the file name, Enter or the limit ends it), shown in its row of the editor.
Text TypeText(int row, std::size_t limit, bool blanks) {
    Text text;
    screen::ShowEditorValue(row, text);
    while (text.size() < limit) {
        const std::uint8_t code = platform::ReadKeyCode();
        if (code == platform::kEnter) break;
        if (IsLetterOrDigit(code) || (blanks && code == platform::kSpace)) {
            text.Append(static_cast<char>(code));
        }
        screen::ShowEditorValue(row, text);
    }
    return text;
}

void EditText(Editor& e, std::size_t index) {
    platform::Announce(sentence::EditStarts(static_cast<std::uint8_t>(index + 2), kInfoTextLimit));
    const Text text =
        TypeText(screen::kEditorFirstTextRow + static_cast<int>(index), kInfoTextLimit, true);
    platform::Announce(sentence::EditEnds(static_cast<std::uint8_t>(index + 2), text));
    Do(e, song::SetText(e.edited, index, text), EditorSaying::TextSet);
    Show(e);
}

void EditFileName(Editor& e) {
    platform::Announce(sentence::EditStarts(1, kFileNameLimit));
    SetField(e.app, 1, TypeText(screen::kEditorFileNameRow, kFileNameLimit, false));
    platform::Announce(sentence::EditEnds(1, e.app.InfoField(1)));
    Show(e);
}

// F3: the song file loaded into the working file, as on the main screen, and into the editor
// as one edit, which undo takes back.
void Load(Editor& e) {
    // What the file does not say stays as the editor shows it, as a load keeps the main
    // screen's; and the main screen's redo is the visit's to keep or to lose.
    TakeSongHeader(e.app, e.edited.song);
    auto redo = std::move(e.app.WorkingFileRedo);
    const std::size_t remembered = e.app.WorkingFileUndo.size();
    LoadSong(e.app, false);
    e.app.WorkingFileRedo = std::move(redo);
    if (e.app.WorkingFileUndo.size() == remembered) return;  // nothing loaded
    e.app.WorkingFileUndo.pop_back();  // the visit is what the main screen takes back
    song::Change change = song::Replacement(e.edited, e.app.WorkingSong);
    song::Apply(e.edited, change);
    e.history.Record(std::move(change));
    e.unflushed = true;
    Flush(e, false);
    screen::DrawEditorScreen(PictureOf(e));
}

void PitchKey(Editor& e, std::uint8_t code) {
    e.app.PitchStep = tones::PitchStepAfterKey(e.app.PitchStep, code);
    e.app.ShownPitchStep = e.app.PitchStep;
    e.app.ToneTable = tones::BuildToneTable(e.app.PitchStep);
    platform::Announce(sentence::PitchStep(e.app.PitchStep));
    Show(e);
}

bool IsPitchKey(std::uint8_t code) {
    return (code >= '0' && code <= '9') || code == '+' || code == '-' || code == '*' || code == '/';
}

// An extended key by its second code.
void ExtendedKey(Editor& e, const KeyStroke& key) {
    const long cursor = static_cast<long>(e.edited.cursor);
    const long rows = static_cast<long>(screen::kEditorRows);
    const long last = static_cast<long>(e.edited.song.tones.size()) - 1;
    switch (key.second) {
        case 72:  // Up
        case 75:  // Left
            return Move(e, cursor - 1, key.shift);
        case 80:  // Down
        case 77:  // Right
            return Move(e, cursor + 1, key.shift);
        case 73:  // PgUp
            return Move(e, cursor - rows, key.shift);
        case 81:  // PgDn
            return Move(e, cursor + rows, key.shift);
        case 71:  // Home
            return Move(e, 0, key.shift);
        case 79:  // End: the last step
            return Move(e, last, key.shift);
        case 141:    // Ctrl+Up
        case 145: {  // Ctrl+Down
            const int by = (key.shift ? kOctave : kSemitones) * (key.second == 141 ? 1 : -1);
            return Do(e, song::Transpose(e.edited, by), EditorSaying::Transposed, by);
        }
        case 83:  // Del
            return Do(e, song::DeleteAtCursor(e.edited), EditorSaying::Deleted,
                      static_cast<long>(std::max<std::size_t>(e.edited.Selection().size(), 1)));
        case 82:  // Ins
            return Do(e, song::InsertCopy(e.edited), EditorSaying::Inserted);
        case platform::kF1:
            return EditFileName(e);
        case platform::kF2:
            SaveSong(e.app);
            return Say(EditorSaying::Saved);
        case platform::kF3:
            return Load(e);
        case platform::kF4:
            e.leaving = true;
            return;
        default:
            if (key.second >= platform::kAlt1 && key.second <= platform::kAlt6) {
                return EditText(e, key.second - platform::kAlt1);
            }
    }
}

// Ctrl with a letter gives the letter's control code: 3 C, 22 V, 24 X, 25 Y, 26 Z.
constexpr std::uint8_t Ctrl(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }

void HandleKey(Editor& e, const KeyStroke& key) {
    const std::uint8_t code = key.code;
    if (code == 0) return ExtendedKey(e, key);
    if (key.ctrl) {
        if (code == Ctrl('C')) {
            e.clipboard = song::Copied(e.edited);
            return Say(EditorSaying::Copied, static_cast<long>(e.clipboard.size()));
        }
        if (code == Ctrl('X')) {
            std::vector<std::uint16_t> cut = song::Copied(e.edited);
            const auto steps = static_cast<long>(cut.size());
            const Result<song::Change> change = song::CutSelection(e.edited);
            if (change) e.clipboard = std::move(cut);
            return Do(e, change, EditorSaying::Deleted, steps);
        }
        if (code == Ctrl('V')) {
            return Do(e, song::Paste(e.edited, e.clipboard), EditorSaying::Pasted,
                      static_cast<long>(e.clipboard.size()));
        }
        if (code == Ctrl('Z')) return Retrace(e, key.shift);
        if (code == Ctrl('Y')) return Retrace(e, true);
        return;
    }
    if (code == platform::kEsc) {
        e.leaving = true;
    } else if (code == '\b') {
        Do(e, song::DeleteBeforeCursor(e.edited), EditorSaying::Deleted,
           static_cast<long>(std::max<std::size_t>(e.edited.Selection().size(), 1)));
    } else if (code == platform::kSpace) {
        Play(e);
    } else if (code == '.') {
        Do(e, song::SetRest(e.edited), EditorSaying::RestSet);
    } else if (code == '[' || code == ']') {
        const int change = code == '[' ? -kDelayStepMs : kDelayStepMs;
        const auto delay = static_cast<std::uint16_t>(e.edited.song.delay_ms + change);
        Do(e, song::SetDelay(e.edited, delay), EditorSaying::DelaySet, delay);
    } else if (IsPitchKey(code)) {
        PitchKey(e, code);
    } else if (const auto hz = tones::ToneOfKey(e.app.ToneTable, code)) {
        Do(e, song::SetTone(e.edited, *hz), EditorSaying::ToneSet, *hz);
        Sound(*hz);
    }
}

// A MIDI keyboard enters steps: a key struck sets the step at the cursor and moves on, with
// Shift inserts its tone before it; its tone sounds while the key is held.
void TakeMidi(Editor& e) {
    while (platform::MidiWaiting()) {
        const platform::MidiMessage message = platform::ReadMidiMessage();
        const auto struck = e.app.Midi.Take(message).struck;
        if (!struck) continue;
        if (message.shift) {
            song::MoveCursor(e.edited, e.edited.cursor, false);
            Do(e, song::Paste(e.edited, {*struck}), EditorSaying::Inserted);
        } else {
            Do(e, song::SetTone(e.edited, *struck), EditorSaying::ToneSet, *struck);
        }
    }
    if (const auto hz = e.app.Midi.Tone()) {
        platform::StartTone(*hz);
    } else {
        platform::StopTone();
    }
}

}  // namespace

void RunEditor(AppState& app) {
    if (app.Recording || app.Playing) return;
    Editor e(app);
    // Its letters sound the pitch step's tones even before the main screen has shown them.
    app.ToneTable = tones::BuildToneTable(app.PitchStep);
    app.ShownPitchStep = app.PitchStep;
    e.entry = CurrentWorkingFile(app);
    e.edited.song = SongOfWorkingFile(app, e.entry);
    e.flushed_at = Clock::now();
    platform::StopTone();
    screen::DrawEditorScreen(PictureOf(e));
    Say(EditorSaying::Opens, static_cast<long>(e.edited.song.tones.size()));
    while (!e.leaving) {
        // Said once the keys rest, the step it opened on too.
        const std::size_t at = e.edited.cursor;
        const auto& tones = e.edited.song.tones;
        platform::Announce(
            sentence::StepAtCursor(at, tones.size(), at < tones.size() ? tones[at] : 0,
                                   sentence::CurrentLanguage()),
            platform::AnnounceKind::ToneReadout);
        platform::WaitForKeyOrMidi();
        if (platform::MidiWaiting()) {
            TakeMidi(e);
        } else {
            HandleKey(e, platform::ReadKeyStroke());
        }
    }
    Flush(e, true);
    TakeSongHeader(app, e.edited.song);
    app.WorkingSong = e.edited.song;
    if (CurrentWorkingFile(app) != e.entry) RememberWorkingFile(app, std::move(e.entry));
    DrawMainScreen(app);
    platform::Announce(sentence::Editor(EditorSaying::Closes, 0, sentence::CurrentLanguage()));
}
