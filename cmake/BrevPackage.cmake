# The Debian package of what `cmake --install` installs (`make package`, or
# `cpack -G DEB` in the build folder): the program, its two modules, the
# desktop entry, file types, icon, metainfo and manual page, under /usr. The
# dependencies are the libraries' packages as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevane)
set(CPACK_PACKAGE_VENDOR "Brevane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "edit, process and master audio files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brevane developers <brevane@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "edit, process and master audio files\n Waveform editing, offline processing, effects and LV2 plug-ins, a mixer and\n recorders, an audio-CD layout with DDP images and burning, a batch processor\n and projects.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Only the installed files: the build and test folders stay out.
set(CPACK_STRIP_FILES ON)
include(CPack)
