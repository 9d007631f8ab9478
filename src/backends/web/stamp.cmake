# Writes the service worker IN as PAGE/sw.js with FILES, every file of the folder PAGE but the
# worker itself, and CACHE, its cache's name, made from their names and bytes: a change to any
# one file of the page reaches whoever keeps it offline. Written only when it changes.
get_filename_component(PAGE ${PAGE} ABSOLUTE)
file(GLOB names LIST_DIRECTORIES false RELATIVE ${PAGE} ${PAGE}/*)
list(REMOVE_ITEM names sw.js)
list(SORT names)
set(listing "")
set(quoted "")
foreach(name ${names})
  file(SHA256 ${PAGE}/${name} hash)
  string(APPEND listing "${name} ${hash}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 VRANDOLK_BUILD "${listing}")
string(SUBSTRING ${VRANDOLK_BUILD} 0 16 VRANDOLK_BUILD)
list(JOIN quoted ", " VRANDOLK_FILES)
configure_file(${IN} ${PAGE}/sw.js @ONLY)
