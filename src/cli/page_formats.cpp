// Writes the page's lists of formats from the program's table of them (web.cmake, at the build):
// the melodies Upload takes and the formats Download makes, as a module of the page.
#include <cstdio>
#include <string>
#include <string_view>

#include "export/formats.h"

namespace {

// `text` as a string of JavaScript.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char ch : text) {
        if (ch == '\'' || ch == '\\') quoted += '\\';
        quoted += ch;
    }
    return quoted + "'";
}

std::string Lists() {
    std::string extensions;
    std::string downloads;
    for (const exporter::Format& format : exporter::Formats()) {
        if (exporter::Goes(format, exporter::Way::In)) {
            for (const std::string_view extension : format.extensions) {
                extensions += (extensions.empty() ? "" : ", ") + Quoted(extension);
            }
        }
        // What the page makes: a whole file in memory; the rest only libsndfile writes.
        if (format.write == nullptr) continue;
        downloads += "  {name: " + Quoted(format.name) + ", label: " + Quoted(format.label) +
                     ", keeps: " + Quoted(format.keeps) + "},\n";
    }
    return "// Made by the build from the program's table of formats (src/export/formats.cpp).\n"
           "// The extensions of the melodies Upload takes besides song files.\n"
           "export const MELODY_EXTENSIONS = [" +
           extensions +
           "];\n"
           "// The formats Download makes besides the song file: their names, their labels and "
           "what\n// they keep of a song.\n"
           "export const DOWNLOAD_FORMATS = [\n" +
           downloads + "];\n";
}

}  // namespace

// The module to the file named by the argument.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: page_formats OUTPUT.js\n", stderr);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const std::string lists = Lists();
    const bool written = std::fputs(lists.c_str(), out) >= 0;
    return std::fclose(out) == 0 && written ? 0 : 1;
}
