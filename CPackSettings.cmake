# The Debian package: `make package` (or `cpack` in a build folder) builds
# halvorn_VERSION_ARCH.deb from the install rules. Library dependencies come from
# dpkg-shlibdeps; the Qt Quick modules the interface loads at run time are no
# linked libraries, and neither is the SVG image plugin that draws the panel,
# so they are named here.
set(CPACK_PACKAGE_NAME halvorn)
set(CPACK_PACKAGE_VENDOR "Halvorn contributors")
set(CPACK_PACKAGE_CONTACT "Halvorn contributors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rescue the data on Yamaha SY77, SY99 and TG77 floppy disks")
set(CPACK_PACKAGE_DESCRIPTION
  "Halvorn reads a folder copied from a synthesizer floppy disk, or one raw disk image, without ever\n"
  "writing to it, classifies every file, and writes rescue packages: an untouched back-up, Standard\n"
  "MIDI Files, TG77-safe voice SysEx banks and a disk report. halvorn-cli offers the same actions\n"
  "for scripts.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-shapes, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, libqt6svg6")
endif()

include(CPack)
