// What the soak reads of the process and its directory: open descriptors, files, and the songs
// it puts beside the program before it starts.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace soak {

// The descriptors the process holds now, the listing's own not counted.
std::set<int> OpenDescriptors();
// Closes those not in `kept`, as the end of a real process would.
void CloseDescriptorsBeyond(const std::set<int>& kept);

// The whole file in the current directory, or nullopt when there is none.
std::optional<std::string> ReadWholeFile(const std::string& name);
// Names in the current directory starting with ".", the file named ".raw" (a song saved with
// an empty name) not counted: what a save may leave behind.
std::vector<std::string> HiddenNames();

// Songs of every shape the program must take: an ordinary one, one longer than the graph with
// a line longer than 255 characters, one shorter than its header, an empty one, one without
// tones and with the largest delay. Their names are in the editor's pool of file names.
std::map<std::string, std::string> SeedSongs();

}  // namespace soak
