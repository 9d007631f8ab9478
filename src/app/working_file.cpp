#include "app/working_file.h"

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/editor_sentences.h"
#include "app/fatal.h"
#include "app/views.h"
#include "platform/announce.h"
#include "song/song_format.h"

namespace {

// The working file, or none, in place of what it is now; the screen shows it as a load would.
void Restore(AppState& app, const std::optional<std::string>& bytes) {
    BindFile(app.WorkingFile, app.WorkingFileName);
    if (bytes) {
        ReplaceWorkingFile(app, *bytes);
        FlushWorkingFile(app);
    } else if (Opened(OpenForReading(app.WorkingFile))) {
        Guard(CloseFile(app.WorkingFile));
        Guard(DeleteFile(app.WorkingFile));
    }
    KnowWorkingFile(app, bytes);
    app.WorkingSong = SongOfWorkingFile(app, bytes);
    TakeSongHeader(app, app.WorkingSong);
    PlotWorkingSong(app);
    ShowDelay(app);
    for (std::uint8_t n = 2; n <= kInfoFieldCount; ++n) ShowField(app, n);
}

// One step of the history: what is there now goes to `other`, the last of `from` comes back.
void Step(AppState& app, std::vector<std::optional<std::string>>& from,
          std::vector<std::optional<std::string>>& other, sentence::EditorSaying done,
          sentence::EditorSaying nothing) {
    if (from.empty()) {
        platform::Announce(sentence::Editor(nothing, 0, sentence::CurrentLanguage()));
        return;
    }
    other.push_back(CurrentWorkingFile(app));
    const std::optional<std::string> bytes = std::move(from.back());
    from.pop_back();
    Restore(app, bytes);
    platform::Announce(sentence::Editor(done, 0, sentence::CurrentLanguage()));
}

}  // namespace

std::optional<std::string> CurrentWorkingFile(AppState& app) {
    if (app.WorkingFileKnown) return app.WorkingFileBytes;
    BindFile(app.WorkingFile, app.WorkingFileName);
    if (!Opened(OpenForReading(app.WorkingFile))) return std::nullopt;
    std::string bytes;
    for (auto block = app.WorkingFile.Buffered(); !block.empty();
         block = app.WorkingFile.Buffered()) {
        bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
        app.WorkingFile.Skip(block.size());
    }
    Guard(ReadStatus(app.WorkingFile));
    Guard(CloseFile(app.WorkingFile));
    return bytes;
}

void KnowWorkingFile(AppState& app, std::optional<std::string> bytes) {
    app.WorkingFileKnown = true;
    app.WorkingFileBytes = std::move(bytes);
}

song::Song SongOfWorkingFile(AppState& app, const std::optional<std::string>& bytes) {
    if (!bytes) return SongOfFields(app);
    // The texts and delay as a load takes them, the tones as the playback after it reads them.
    song::Song loaded = SongOfFields(app);
    MemorySource source(*bytes);
    song::ReadSongToLoad(source, loaded, [](const Text&, auto) {});
    loaded.tones = song::DecodeSong(*bytes).tones;
    return loaded;
}

void ReplaceWorkingFile(AppState& app, std::string_view bytes) {
    BindFile(app.WorkingFile, app.WorkingFileName);
    SayOnDiskError(sentence::RecordingFails(app.WorkingFileName));
    if (!Opened(CreateReplacement(app.WorkingFile, true))) AbortOnDiskError();
    RemoveOnFailure(app.WorkingFile.replacement.copy_path);
    Guard(WriteLines(app.WorkingFile, bytes));
    Guard(CloseFile(app.WorkingFile));
    RemoveOnFailure({});
    SayOnDiskError("");
}

void FlushWorkingFile(AppState& app) {
    BindFile(app.WorkingFile, app.WorkingFileName);
    Guard(SyncToDisk(app.WorkingFile));
}

void RememberWorkingFile(AppState& app, std::optional<std::string> bytes) {
    app.WorkingFileUndo.push_back(std::move(bytes));
    app.WorkingFileRedo.clear();
}

void UndoWorkingFile(AppState& app) {
    Step(app, app.WorkingFileUndo, app.WorkingFileRedo, sentence::EditorSaying::Undone,
         sentence::EditorSaying::NothingToUndo);
}

void RedoWorkingFile(AppState& app) {
    Step(app, app.WorkingFileRedo, app.WorkingFileUndo, sentence::EditorSaying::Redone,
         sentence::EditorSaying::NothingToRedo);
}
