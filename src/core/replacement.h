// A file that replaces another as a whole: it is written under a hidden name of its own beside
// the file it replaces (symbolic links followed to that file), flushed to the disk, and only
// then renamed over it, so that a failure or a power cut on the way leaves the old file as it
// was and no name of the user's is ever taken for the copy.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Asked before each system call with the call's name ("link", "check", "create", "mode",
// "flush", "close", "rename"); a non-zero answer fails the call with that error number. For
// tests; an empty one lets every call through.
using ReplacementCallCheck = std::function<int(std::string_view call)>;

struct Replacement {
    std::string replaced_path;  // the file it replaces, links followed; it need not exist
    std::string copy_path;
    int descriptor = -1;  // the copy, open for writing
};

// Fails, with errno set, where a plain create of `path` would: the file may not be written, or
// is no regular file. The copy gets the old file's permission bits, or those a plain create
// would give.
bool StartReplacement(const std::string& path, Replacement& replacement,
                      const ReplacementCallCheck& check = {});

enum class ReplacementStep { Done, Flush, Close, Rename, FlushDirectory };
// Flushes and closes the copy and puts it in place, then flushes the directory; gives the step
// that failed, with errno set. Up to the rename the copy stays for AbandonReplacement.
ReplacementStep FinishReplacement(Replacement& replacement, const ReplacementCallCheck& check = {});
// Closes and removes a copy that is not in place.
void AbandonReplacement(Replacement& replacement);

// Opens without waiting for the other end of a FIFO; what is opened must be a regular file, or
// the open fails (EINVAL) as for a missing file. Gives the descriptor and the permission bits.
int OpenRegularFile(const char* path, int flags, unsigned* mode = nullptr);
