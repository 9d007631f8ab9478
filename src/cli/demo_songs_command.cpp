/*
 * Makes the folder, then copies the built-in songs into it, with an OutputFile for each. A song
 * whose file exists is skipped and the loop goes on; another failure ends it at once, and the
 * songs finished before that stay in the folder.
 */
#include "cli/demo_songs_command.h"

#include <sysexits.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/demo_songs.h"
#include "cli/output_file.h"

int CopyDemoSongs(const std::string& directory) {
    const std::filesystem::path folder = directory;
    std::error_code error;
    // A folder that is already there is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        exporter::Say("cannot make " + directory + ": " + error.message());
        return EX_CANTCREAT;
    }
    int copied = 0;
    for (const song::DemoSong& demo : song::DemoSongs()) {
        const std::string path = folder / demo.file_name;
        // Whole or not at all, as the exporter writes, and never over a file of the name.
        exporter::OutputFile copy;
        if (!copy.Open(path, true)) {
            // errno tells the harmless refusal, a file of that name, from a real failure to create
            // one.
            if (errno != EEXIST) {
                exporter::Say("cannot create " + path + ": " + exporter::Reason(errno));
                return EX_CANTCREAT;
            }
            exporter::Say(path + " is there already, and stays as it is");
            continue;
        }
        if (!copy.Write(demo.bytes)) {
            exporter::Say("cannot write " + path + ": " + exporter::Reason(errno));
            copy.Abandon();
            return EX_IOERR;
        }
        if (const int failed = copy.Finish(); failed != 0) return failed;
        ++copied;
    }
    std::printf("%d of %zu songs copied into %s\n", copied, song::DemoSongs().size(),
                directory.c_str());
    return 0;
}
