// `vrandolk --demo-songs DIR`: the songs that come with the program, copied into DIR (made if
// it is not there) as song files F3 loads. A song file already there is left as it is.
#pragma once

#include <string>

// 0 once every song is in DIR, copied now or there before; else the exporter's exit code for
// an output that cannot be made (73) or written (74), said on standard error.
int CopyDemoSongs(const std::string& directory);
