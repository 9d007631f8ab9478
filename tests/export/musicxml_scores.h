// Small MusicXML scores for the reader's tests, written from their measures.
#pragma once

#include <string>
#include <vector>

namespace exporter::scores {

// A <note> of a pitch ("C5", "F#4", "Bb3", "G+5" a quarter-tone sharp, "r" a rest) lasting
// `duration` divisions, with `more` in it (<chord/>, a tie, <grace/>).
inline std::string Note(const std::string& pitch, int duration, const std::string& more = "") {
    std::string note = "<note>" + more;
    if (pitch == "r") {
        note += "<rest/>";
    } else {
        const std::string accidental = pitch.substr(1, pitch.size() - 2);
        const std::string alter = accidental == "#"    ? "1"
                                  : accidental == "##" ? "2"
                                  : accidental == "b"  ? "-1"
                                  : accidental == "bb" ? "-2"
                                  : accidental == "+"  ? "0.5"
                                  : accidental == "-"  ? "-0.5"
                                                       : "";
        note += "<pitch><step>" + pitch.substr(0, 1) + "</step>" +
                (alter.empty() ? "" : "<alter>" + alter + "</alter>") + "<octave>" +
                pitch.substr(pitch.size() - 1) + "</octave></pitch>";
    }
    return note + "<duration>" + std::to_string(duration) + "</duration></note>";
}

inline std::string Divisions(int divisions) {
    return "<attributes><divisions>" + std::to_string(divisions) + "</divisions></attributes>";
}

inline std::string Backup(int duration) {
    return "<backup><duration>" + std::to_string(duration) + "</duration></backup>";
}

inline std::string Forward(int duration) {
    return "<forward><duration>" + std::to_string(duration) + "</duration></forward>";
}

inline std::string Tempo(const std::string& quarters_per_minute) {
    return "<direction><direction-type><words>Allegro</words></direction-type><sound tempo=\"" +
           quarters_per_minute + "\"/></direction>";
}

// A score-partwise of parts, each its measures' bodies; `head` goes before the part list
// (work, identification), and the parts are named `names`, else "Part 1" and on.
inline std::string Partwise(const std::vector<std::vector<std::string>>& parts,
                            const std::string& head = "",
                            const std::vector<std::string>& names = {}) {
    std::string list;
    std::string written;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string id = "P" + std::to_string(i + 1);
        const std::string name = i < names.size() ? names[i] : "Part " + std::to_string(i + 1);
        list += "<score-part id=\"" + id + "\"><part-name>" + name + "</part-name></score-part>";
        written += "<part id=\"" + id + "\">\n";
        for (std::size_t m = 0; m < parts[i].size(); ++m) {
            written +=
                "<measure number=\"" + std::to_string(m + 1) + "\">" + parts[i][m] + "</measure>\n";
        }
        written += "</part>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n" + head +
           "<part-list>" + list + "</part-list>\n" + written + "</score-partwise>\n";
}

// A score of one part.
inline std::string Partwise(const std::vector<std::string>& measures,
                            const std::string& head = "") {
    return Partwise(std::vector<std::vector<std::string>>{measures}, head);
}

}  // namespace exporter::scores
