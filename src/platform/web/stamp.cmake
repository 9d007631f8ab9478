# Writes the service worker with the name of its cache made from the program's build.
file(SHA256 ${STAMP_FROM} VRANDOLK_BUILD)
string(SUBSTRING ${VRANDOLK_BUILD} 0 16 VRANDOLK_BUILD)
configure_file(${IN} ${OUT} @ONLY)
