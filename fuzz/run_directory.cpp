#include "run_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string_view>
#include <vector>

namespace rundir {
namespace {

char directory[64];
int home = -1;

void RemoveEntries() {
    for (const std::string& name : Entries()) ::unlink(name.c_str());
}

// An artifact path relative to the directory the fuzzer was started in would land in the
// program's directory: a crash happens while that is current.
void AbsoluteArtifactPaths(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) ::abort();
    const std::string prefix = std::string(here) + "/";
    bool has_prefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        for (const std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
            if (arg.rfind(flag, 0) != 0) continue;
            has_prefix = has_prefix || flag == "-artifact_prefix=";
            if (arg.size() == flag.size() || arg[flag.size()] != '/') {
                arg = std::string(flag) + prefix + arg.substr(flag.size());
            }
        }
        args.push_back(arg);
    }
    // Next to the program's name, before any -ignore_remaining_args.
    if (!has_prefix) args.insert(args.begin() + 1, "-artifact_prefix=" + prefix);
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

void RemoveDirectory() {
    if (::chdir(directory) != 0) return;
    RemoveEntries();
    Leave();
    ::rmdir(directory);
}

}  // namespace

void Prepare(int* argc, char*** argv) {
    AbsoluteArtifactPaths(argc, argv);
    home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::snprintf(directory, sizeof directory, "%s/vrandolk-fuzz-XXXXXX", base);
        if (::mkdtemp(directory) != nullptr) break;
        directory[0] = '\0';
    }
    if (home < 0 || directory[0] == '\0') ::abort();
    std::atexit(RemoveDirectory);
}

void Enter() {
    if (::chdir(directory) != 0) ::abort();
    RemoveEntries();
}

void Leave() {
    if (::fchdir(home) != 0) ::abort();
}

const char* Path() { return directory; }

std::set<std::string> Entries() {
    std::set<std::string> names;
    DIR* dir = ::opendir(".");
    if (dir == nullptr) ::abort();
    while (const dirent* entry = ::readdir(dir)) names.insert(entry->d_name);
    ::closedir(dir);
    names.erase(".");
    names.erase("..");
    return names;
}

}  // namespace rundir
