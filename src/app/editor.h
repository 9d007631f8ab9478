// The song editor: F4 on the main screen opens it on the working file's song, F4 or Esc goes
// back. Every edit replaces the working file at once, so that nothing edited lives only in
// memory; undo and redo retrace the visit's edits.
#pragma once

struct AppState;

void RunEditor(AppState& app);
