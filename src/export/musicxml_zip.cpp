#include "export/musicxml_zip.h"

#include <zip.h>

#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "core/loaded_library.h"

namespace exporter::musicxml {
namespace {

// libzip is loaded at the first compressed score: linked, it brings libcrypto, which costs
// every run of the program and its commands some 1.5 MB of memory, for a reader of one format.
struct Libzip {
    decltype(&zip_discard) discard = nullptr;
    decltype(&zip_error_fini) error_fini = nullptr;
    decltype(&zip_error_init) error_init = nullptr;
    decltype(&zip_error_strerror) error_strerror = nullptr;
    decltype(&zip_fclose) fclose = nullptr;
    decltype(&zip_file_strerror) file_strerror = nullptr;
    decltype(&zip_fopen_index) fopen_index = nullptr;
    decltype(&zip_fread) fread = nullptr;
    decltype(&zip_name_locate) name_locate = nullptr;
    decltype(&zip_open_from_source) open_from_source = nullptr;
    decltype(&zip_source_buffer_create) source_buffer_create = nullptr;
    decltype(&zip_source_free) source_free = nullptr;
    decltype(&zip_stat_index) stat_index = nullptr;
    decltype(&zip_stat_init) stat_init = nullptr;
    decltype(&zip_strerror) strerror = nullptr;
};

// The library, or none where it is not installed.
const Libzip* LoadLibzip() {
    static const std::optional<Libzip> loaded = []() -> std::optional<Libzip> {
        static LoadedLibrary library("libzip.so.4");
        Libzip z;
        const bool found =
            library.Find("zip_discard", z.discard) &&
            library.Find("zip_error_fini", z.error_fini) &&
            library.Find("zip_error_init", z.error_init) &&
            library.Find("zip_error_strerror", z.error_strerror) &&
            library.Find("zip_fclose", z.fclose) &&
            library.Find("zip_file_strerror", z.file_strerror) &&
            library.Find("zip_fopen_index", z.fopen_index) && library.Find("zip_fread", z.fread) &&
            library.Find("zip_name_locate", z.name_locate) &&
            library.Find("zip_open_from_source", z.open_from_source) &&
            library.Find("zip_source_buffer_create", z.source_buffer_create) &&
            library.Find("zip_source_free", z.source_free) &&
            library.Find("zip_stat_index", z.stat_index) &&
            library.Find("zip_stat_init", z.stat_init) && library.Find("zip_strerror", z.strerror);
        if (!found) return std::nullopt;
        return z;
    }();
    return loaded ? &*loaded : nullptr;
}

// As much as a melody's input may be, as the command line takes it: an archive of a few bytes
// may claim gigabytes.
constexpr zip_uint64_t kLargestScoreBytes = zip_uint64_t{64} << 20;
constexpr std::string_view kContainer = "META-INF/container.xml";

struct Discard {
    void operator()(zip_t* archive) const { LoadLibzip()->discard(archive); }
};
struct Close {
    void operator()(zip_file_t* file) const { LoadLibzip()->fclose(file); }
};
using Archive = std::unique_ptr<zip_t, Discard>;

Failure Wrong(std::string what) { return {0, {}, std::move(what), false}; }

Result<std::string> Entry(const Libzip& z, zip_t* archive, const std::string& name) {
    const zip_int64_t index = z.name_locate(archive, name.c_str(), 0);
    if (index < 0) return Wrong("the archive has no " + name);
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    z.stat_init(&stat);
    if (z.stat_index(archive, at, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
        stat.size > kLargestScoreBytes) {
        return Wrong(name + " in the archive: more than 64 MiB");
    }
    const std::unique_ptr<zip_file_t, Close> file(z.fopen_index(archive, at, 0));
    if (!file) return Wrong(name + " in the archive: " + z.strerror(archive));
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const zip_int64_t read = z.fread(file.get(), block, sizeof block);
        if (read < 0) return Wrong(name + " in the archive: " + z.file_strerror(file.get()));
        if (read == 0) return bytes;
        // The size it claims may be a lie: what it holds is counted as it comes.
        if (bytes.size() + static_cast<zip_uint64_t>(read) > kLargestScoreBytes) {
            return Wrong(name + " in the archive: more than 64 MiB");
        }
        bytes.append(block, static_cast<std::size_t>(read));
    }
}

// The first root file the container names.
Result<std::string> RootFile(const std::string& container) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        container.data(), container.size(), pugi::parse_default, pugi::encoding_auto);
    const std::string path = document.child("container")
                                 .child("rootfiles")
                                 .child("rootfile")
                                 .attribute("full-path")
                                 .value();
    if (!parsed || path.empty()) {
        return Wrong(std::string(kContainer) + " in the archive names no score");
    }
    return path;
}

}  // namespace

bool IsZip(std::string_view bytes) { return bytes.starts_with("PK\x03\x04"); }

Result<Archived> ArchivedScore(std::string_view bytes) {
    const Libzip* loaded = LoadLibzip();
    if (loaded == nullptr) {
        return Wrong("a compressed score needs libzip (libzip.so.4), which is not installed");
    }
    const Libzip& z = *loaded;
    zip_error_t error;
    z.error_init(&error);
    zip_source_t* source = z.source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    Archive archive(source ? z.open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        if (source) z.source_free(source);
        Failure failure =
            Wrong(std::string("not a zip archive libzip reads: ") + z.error_strerror(&error));
        z.error_fini(&error);
        return failure;
    }
    z.error_fini(&error);
    const Result<std::string> container = Entry(z, archive.get(), std::string(kContainer));
    if (!container) return container.failure();
    const Result<std::string> name = RootFile(*container);
    if (!name) return name.failure();
    Result<std::string> score = Entry(z, archive.get(), *name);
    if (!score) return score.failure();
    return Archived{*name, std::move(*score)};
}

}  // namespace exporter::musicxml
