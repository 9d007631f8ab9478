#include "export/musicxml_zip.h"

#include <zip.h>

#include <memory>
#include <pugixml.hpp>

namespace exporter::musicxml {
namespace {

// As much as a melody's input may be, as the command line takes it: an archive of a few bytes
// may claim gigabytes.
constexpr zip_uint64_t kLargestScoreBytes = zip_uint64_t{64} << 20;
constexpr std::string_view kContainer = "META-INF/container.xml";

struct Discard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct Close {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, Discard>;

Failure Wrong(std::string what) { return {0, {}, std::move(what), false}; }

Result<std::string> Entry(zip_t* archive, const std::string& name) {
    const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
    if (index < 0) return Wrong("the archive has no " + name);
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, at, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
        stat.size > kLargestScoreBytes) {
        return Wrong(name + " in the archive: more than 64 MiB");
    }
    const std::unique_ptr<zip_file_t, Close> file(zip_fopen_index(archive, at, 0));
    if (!file) return Wrong(name + " in the archive: " + zip_strerror(archive));
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), block, sizeof block);
        if (read < 0) return Wrong(name + " in the archive: " + zip_file_strerror(file.get()));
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
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    Archive archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        if (source) zip_source_free(source);
        Failure failure =
            Wrong(std::string("not a zip archive libzip reads: ") + zip_error_strerror(&error));
        zip_error_fini(&error);
        return failure;
    }
    zip_error_fini(&error);
    const Result<std::string> container = Entry(archive.get(), std::string(kContainer));
    if (!container) return container.failure();
    const Result<std::string> name = RootFile(*container);
    if (!name) return name.failure();
    Result<std::string> score = Entry(archive.get(), *name);
    if (!score) return score.failure();
    return Archived{*name, std::move(*score)};
}

}  // namespace exporter::musicxml
