# The browser build (emcmake): the program on the web backend as vrandolk.js and .wasm, the
# synthesizer alone as synth.wasm for the sound worklet, and the page's own files beside them.
set(WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VRANDOLK_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page is put together")
# Where the page's modules are gathered before they go into one (main.js).
set(PAGE_MODULES_DIR ${CMAKE_BINARY_DIR}/page-modules)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VRANDOLK_PAGE_DIR})

# The backend.
add_library(vrandolk_web_backend OBJECT ${WEB_DIR}/backend.cpp)
target_link_libraries(vrandolk_web_backend PUBLIC vrandolk_input vrandolk_gfx vrandolk_core
  vrandolk_platform)

# The program.
add_executable(vrandolk_web ${PROJECT_SOURCE_DIR}/src/cli/web_main.cpp)
target_link_libraries(vrandolk_web PRIVATE vrandolk_app vrandolk_web_backend)
set_target_properties(vrandolk_web PROPERTIES OUTPUT_NAME vrandolk SUFFIX .js)
# What the page calls: the song file's name, the screen's language before the start, and the
# bar's Load (its name in the program's memory).
set(PAGE_FUNCTIONS _main _malloc _free _vrandolk_song_file_name _vrandolk_set_language
  _vrandolk_load_song)
list(JOIN PAGE_FUNCTIONS "','" page_functions)
target_link_options(vrandolk_web PRIVATE
  -sASYNCIFY
  # Only the waits yield; the rest of the program need not unwind.
  "-sASYNCIFY_IMPORTS=['vrandolk_sleep']"
  -sASYNCIFY_STACK_SIZE=16384
  -sMODULARIZE -sEXPORT_NAME=Vrandolk
  -sFORCE_FILESYSTEM
  -sINITIAL_MEMORY=16MB
  -sALLOW_MEMORY_GROWTH
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','stringToUTF8','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['${page_functions}']"
  --js-library ${WEB_DIR}/library.js)
set_property(TARGET vrandolk_web APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/library.js)

# The page's conversions of songs by the formats library (web_songs.cpp), a module of their own
# that the page loads at its first upload or download: the program starts without them.
add_executable(vrandolk_web_formats ${PROJECT_SOURCE_DIR}/src/cli/web_songs.cpp)
target_link_libraries(vrandolk_web_formats PRIVATE vrandolk_export)
set_target_properties(vrandolk_web_formats PROPERTIES OUTPUT_NAME formats SUFFIX .js)
set(FORMATS_FUNCTIONS _malloc _free _vrandolk_import_song _vrandolk_export_song
  _vrandolk_page_file_made _vrandolk_page_file_bytes _vrandolk_page_file_size
  _vrandolk_page_file_message _vrandolk_page_file_free)
list(JOIN FORMATS_FUNCTIONS "','" formats_functions)
target_link_options(vrandolk_web_formats PRIVATE
  -sMODULARIZE -sEXPORT_ES6 -sENVIRONMENT=web -sFILESYSTEM=0
  # A download's WAV may take a few hundred MB for a moment.
  -sALLOW_MEMORY_GROWTH
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString']"
  "-sEXPORTED_FUNCTIONS=['${formats_functions}']")

# The page's lists of formats (format-lists.js), written from the formats library's table by a
# build of page_formats.cpp that node runs: on the real files, its .wasm read as one (node's
# fetch, which the asynchronous start would use, takes no paths). Node by name: the emulator
# emcmake sets passes it an option that later versions refuse.
find_program(VRANDOLK_NODE NAMES nodejs node REQUIRED)
add_executable(vrandolk_page_formats ${PROJECT_SOURCE_DIR}/src/cli/page_formats.cpp)
target_link_libraries(vrandolk_page_formats PRIVATE vrandolk_export)
target_link_options(vrandolk_page_formats PRIVATE -sENVIRONMENT=node -sNODERAWFS
  -sWASM_ASYNC_COMPILATION=0)
set_target_properties(vrandolk_page_formats PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(
  OUTPUT ${PAGE_MODULES_DIR}/format-lists.js
  COMMAND ${VRANDOLK_NODE} $<TARGET_FILE:vrandolk_page_formats> ${PAGE_MODULES_DIR}/format-lists.js
  DEPENDS vrandolk_page_formats
  VERBATIM)

# The synthesizer's module for the sound worklet.
add_executable(vrandolk_synth ${WEB_DIR}/synth_module.cpp)
target_link_libraries(vrandolk_synth PRIVATE vrandolk_audio)
set_target_properties(vrandolk_synth PROPERTIES OUTPUT_NAME synth SUFFIX .wasm)
target_link_options(vrandolk_synth PRIVATE -sSTANDALONE_WASM --no-entry -sINITIAL_MEMORY=1MB
  -sALLOW_MEMORY_GROWTH=0 -sTOTAL_STACK=64KB)

# The page's files. Its modules, with the two the build writes, go into one, main.js, so that
# the browser fetches one module beside the program rather than a dozen, more than it asks of a
# server at once; the worklet's module, the worker and the rest go as they are. The service
# worker is written after every build with the list of all the files in the page's folder and
# its cache's name made from them (stamp.cmake), so that a change to any one of them replaces
# what browsers keep.
find_program(VRANDOLK_ESBUILD esbuild REQUIRED)
file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${WEB_DIR}/page/*)
list(FILTER PAGE_FILES EXCLUDE REGEX "/sw\\.js$")
set(page_modules "")
foreach(page_file ${PAGE_FILES})
  get_filename_component(name ${page_file} NAME)
  if(name MATCHES "\\.js$" AND NOT name STREQUAL "worklet.js")
    configure_file(${page_file} ${PAGE_MODULES_DIR}/${name} COPYONLY)
    list(APPEND page_modules ${PAGE_MODULES_DIR}/${name})
  else()
    configure_file(${page_file} ${VRANDOLK_PAGE_DIR}/${name} COPYONLY)
  endif()
endforeach()
# The songs that come with the program, for the page's list: made from data/songs, as the
# program's own copy is.
file(GLOB demo_song_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/songs/*.raw)
add_custom_command(
  OUTPUT ${PAGE_MODULES_DIR}/demo-songs.js
  COMMAND ${CMAKE_COMMAND} -DSONGS_DIR=${PROJECT_SOURCE_DIR}/data/songs
          -DOUT=${PAGE_MODULES_DIR}/demo-songs.js -DFORM=js
          -P ${PROJECT_SOURCE_DIR}/cmake/embed_songs.cmake
  DEPENDS ${demo_song_files} ${PROJECT_SOURCE_DIR}/cmake/embed_songs.cmake
  VERBATIM)
# The formats' module stays a file of its own, loaded at the first upload or download.
add_custom_command(
  OUTPUT ${VRANDOLK_PAGE_DIR}/main.js
  COMMAND ${VRANDOLK_ESBUILD} ${PAGE_MODULES_DIR}/main.js --bundle --format=esm
          --external:./formats.js --log-level=warning --outfile=${VRANDOLK_PAGE_DIR}/main.js
  DEPENDS ${page_modules} ${PAGE_MODULES_DIR}/demo-songs.js ${PAGE_MODULES_DIR}/format-lists.js
  VERBATIM)
add_custom_target(vrandolk_page_modules ALL DEPENDS ${VRANDOLK_PAGE_DIR}/main.js)
add_custom_target(vrandolk_offline ALL
  COMMAND ${CMAKE_COMMAND} -DIN=${WEB_DIR}/page/sw.js -DPAGE=${VRANDOLK_PAGE_DIR}
          -P ${WEB_DIR}/stamp.cmake
  BYPRODUCTS ${VRANDOLK_PAGE_DIR}/sw.js
  VERBATIM)
add_dependencies(vrandolk_offline vrandolk_web vrandolk_web_formats vrandolk_synth
  vrandolk_page_modules)
