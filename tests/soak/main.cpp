// The soak: random keys through the whole program on the headless backend, checked after every
// pass. See Usage() for the options.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "soak/describe.h"
#include "soak/keys.h"
#include "soak/minimise.h"
#include "soak/runner.h"

namespace {

using namespace soak;

struct Options {
    std::size_t keys = 100000;
    std::uint64_t seed = 1;
    std::size_t session_keys = 200000;  // a fresh directory and program after this many
    std::filesystem::path replay;
    bool minimise = false;
    double budget_s = 300;
    std::filesystem::path out = ".";
    std::filesystem::path work_root;
    bool keep = false;
};

void Usage() {
    std::cerr << "usage: vrandolk_soak [options]\n"
                 "  --keys N       random keys to type (100000)\n"
                 "  --seed S       seed of the keys (1)\n"
                 "  --session N    keys per session: a fresh directory and program each (200000)\n"
                 "  --replay FILE  types the keys of a key file instead\n"
                 "  --minimise     on a failure, cuts the keys down and writes the shortest found\n"
                 "  --budget S     seconds the cutting may take (300)\n"
                 "  --out DIR      where key files are written (.)\n"
                 "  --dir DIR      where the program's directories are made (/dev/shm, else /tmp)\n"
                 "  --keep         keeps the directory of a failed run\n";
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--minimise") {
            options.minimise = true;
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (!has_value) {
            return std::nullopt;
        } else if (arg == "--keys") {
            options.keys = std::stoull(argv[++i]);
        } else if (arg == "--seed") {
            options.seed = std::stoull(argv[++i]);
        } else if (arg == "--session") {
            options.session_keys = std::max<std::size_t>(1, std::stoull(argv[++i]));
        } else if (arg == "--replay") {
            options.replay = argv[++i];
        } else if (arg == "--budget") {
            options.budget_s = std::stod(argv[++i]);
        } else if (arg == "--out") {
            options.out = argv[++i];
        } else if (arg == "--dir") {
            options.work_root = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (options.work_root.empty()) {
        // Saves flush to the disk; memory-backed files keep a long soak quick.
        options.work_root = ::access("/dev/shm", W_OK) == 0
                                ? std::filesystem::path("/dev/shm")
                                : std::filesystem::temp_directory_path();
    }
    return options;
}

std::string Describe(const Failure& failure) { return failure.invariant + ": " + failure.detail; }

// Reports a failure of `keys`, writes them, and the shortest failing sequence when asked.
int Failed(const Options& options, const std::vector<SoakKey>& keys, const RunReport& report,
           const std::string& what, const std::string& stem) {
    const Failure& failure = *report.failure;
    std::cout << "soak: FAILED " << Describe(failure) << "\n";
    if (!report.dir.empty())
        std::cout << "soak: the run's directory is kept: " << report.dir << "\n";
    std::filesystem::create_directories(options.out);
    const std::filesystem::path all = options.out / (stem + ".keys");
    if (options.replay.empty()) {
        WriteKeyFile(
            all, keys,
            {what + ": " + std::to_string(keys.size()) + " keys", "fails " + Describe(failure),
             "replay: vrandolk_soak --replay " + all.string()});
        std::cout << "soak: the keys are in " << all << "\n";
    }
    if (!options.minimise) return 1;
    std::cout << "soak: minimising (at most " << options.budget_s << " s)" << std::endl;
    MinimiseOptions how{RunOptions{options.work_root, false}, options.budget_s,
                        [](const std::string& step) { std::cout << "  " << step << std::endl; }};
    const Minimised minimal = Minimise(keys, failure, how);
    const std::filesystem::path path = options.out / (stem + "-minimal.keys");
    WriteKeyFile(
        path, minimal.keys,
        {"minimal keys of " + what + ": " + std::to_string(minimal.keys.size()) + " of " +
             std::to_string(keys.size()) + (minimal.budget_ran_out ? " (time ran out)" : ""),
         "fails " + Describe(minimal.failure), "replay: vrandolk_soak --replay " + path.string()});
    std::cout << "soak: " << minimal.keys.size() << " keys still fail " << Describe(minimal.failure)
              << "\n";
    if (minimal.keys.size() <= 200) {
        std::cout << "soak: " << NamesOf(minimal.keys, 0, minimal.keys.size()) << "\n";
    }
    std::cout << "soak: minimal sequence in " << path << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> parsed;
    try {
        parsed = Parse(argc, argv);
    } catch (const std::exception&) {  // a number that is none
    }
    if (!parsed) {
        Usage();
        return 2;
    }
    const Options& options = *parsed;
    const RunOptions run{options.work_root, options.keep};
    const auto started = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    if (!options.replay.empty()) {
        std::string error;
        const auto keys = ReadKeyFile(options.replay, error);
        if (!keys) {
            std::cerr << "soak: " << error << "\n";
            return 2;
        }
        const RunReport report = RunKeys(*keys, run);
        std::cout << "soak: " << DescribeStats(report.stats) << " in " << seconds() << " s\n";
        if (report.failure) {
            return Failed(options, *keys, report, options.replay.string(),
                          options.replay.stem().string());
        }
        std::cout << "soak: passed\n";
        return 0;
    }

    for (std::size_t done = 0, session = 0; done < options.keys; ++session) {
        const std::size_t count = std::min(options.session_keys, options.keys - done);
        const std::uint64_t seed = options.seed + session * 0x9E3779B97F4A7C15ull;
        const std::vector<SoakKey> keys = RandomKeys(count, seed);
        const RunReport report = RunKeys(keys, run);
        done += count;
        std::cout << "soak: seed " << seed << ": " << DescribeStats(report.stats) << std::endl;
        if (report.failure) {
            return Failed(options, keys, report, "seed " + std::to_string(seed),
                          "soak-" + std::to_string(seed));
        }
    }
    std::cout << "soak: passed, " << options.keys << " keys in " << seconds() << " s\n";
    return 0;
}
