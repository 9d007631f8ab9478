# Writes OUT with every .raw file of SONGS_DIR, in the order of their names: with FORM cpp (the
# default) a C++ source of their bytes for song::DemoSongs(), with FORM js a module for the page
# (DEMO_SONGS, each a name and its text). Run as
#   cmake -DSONGS_DIR=... -DOUT=... [-DFORM=js] -P embed_songs.cmake
file(GLOB songs ${SONGS_DIR}/*.raw)
list(SORT songs)
set(entries "")
foreach(path IN LISTS songs)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  # Every byte as \xHH: whatever a song's texts hold, the string stays one, in either language.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  if(FORM STREQUAL "js")
    string(APPEND entries "  {name: '${name}', text: '${escaped}'},\n")
  else()
    string(APPEND entries "    {\"${name}\", std::string_view(\"${escaped}\", ${bytes})},\n")
  endif()
endforeach()
if(FORM STREQUAL "js")
  set(text "// Made from the program's data/songs when the page is built.
export const DEMO_SONGS = [
${entries}];
")
else()
  set(text "// Made from ${SONGS_DIR} when the program is built.
#include \"cli/demo_songs.h\"

namespace song {
namespace {

constexpr DemoSong kSongs[] = {
${entries}};

}  // namespace

std::span<const DemoSong> DemoSongs() { return kSongs; }

}  // namespace song
")
endif()
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
