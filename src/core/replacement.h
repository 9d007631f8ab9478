// A file that replaces another as a whole: it is written as an unnamed file in the folder of
// the file it replaces (symbolic links followed to that file), flushed to the disk, and only
// then linked into place, so that a failure, a power cut or a killed process on the way leaves
// the old file as it was and nothing of its own behind. Where the file system has no unnamed
// files, the copy has a hidden name of its own beside the file until it is renamed over it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Asked before each system call with the call's name ("link", "check", "create", "mode",
// "flush", "place", "rename", "close"); a non-zero answer fails the call with that error
// number. For tests; an empty one lets every call through.
using ReplacementCallCheck = std::function<int(std::string_view call)>;

struct Replacement {
    std::string replaced_path;   // the file it replaces, links followed; it need not exist
    std::string copy_path;       // the copy's hidden name; none for an unnamed copy
    int descriptor = -1;         // the copy, open for writing
    bool replaces = false;       // a file was there when the copy began
    bool keep_existing = false;  // a file there by the end fails the placing (EEXIST)
    bool durable = true;         // flushed to the disk before it takes its place
};

// Fails, with errno set, where a plain create of `path` would: the file may not be written, or
// is no regular file, or is reached through a foreign link (EACCES); with `keep_existing`, also
// when anything has the name, a link too (EEXIST), and then no link is ever followed. The copy
// gets the old file's permission bits, or those a plain create would give.
// With `own_file` the copy takes the place of whatever stands at the name, a link, a FIFO or a
// socket included, never following a link, and it is not flushed on the way (the working file,
// which an edit replaces at every key and the program flushes now and then: SyncToDisk).
bool StartReplacement(const std::string& path, Replacement& replacement,
                      const ReplacementCallCheck& check = {}, bool keep_existing = false,
                      bool own_file = false);
// The file of `path` and its directory entry flushed to the disk.
int SyncToDisk(const std::string& path);

enum class ReplacementStep { Done, Flush, Place, Close, FlushDirectory };
// For tests: copies are made as on a file system without unnamed files, with a hidden name.
void RefuseUnnamedFiles(bool refuse);

// Flushes the copy and puts it in place, closes it, then flushes the directory; gives the step
// that failed, with errno set. Until it is in place the copy stays for AbandonReplacement.
ReplacementStep FinishReplacement(Replacement& replacement, const ReplacementCallCheck& check = {});
// Closes and removes a copy that is not in place.
void AbandonReplacement(Replacement& replacement);

// Opens without waiting for the other end of a FIFO; what is opened must be a regular file, or
// the open fails (EINVAL) as for a missing file. Gives the descriptor and the permission bits.
int OpenRegularFile(const char* path, int flags, unsigned* mode = nullptr);

// Creates `path` empty, for writing, as a file of the program's own: whatever else has the name
// (a symbolic link, a FIFO, a socket, a device, a file with other names) is removed first and
// a new regular file made, so that nothing is written through it. A directory there fails it
// (EISDIR), as does a name that may not be removed.
int CreateOwnFile(const char* path);

// A symbolic link that someone else made (neither the user running the program nor root): it
// is not followed to a file to be written, as the system does in shared sticky folders, since
// whoever planted it chose what the program would overwrite.
bool IsForeignLink(const std::string& path);
