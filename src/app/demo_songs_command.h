// `vrandolk --demo-songs DIR`: the songs that come with the program, copied into DIR (made if
// it is not there) as song files F3 loads. A song file already there is left as it is.
#pragma once

#include <string>

// 0 once every song is in DIR, copied now or there before; 73 (EX_CANTCREAT) when DIR or a
// song cannot be written, said on standard error.
int CopyDemoSongs(const std::string& directory);
