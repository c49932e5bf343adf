# Libraries from Debian's packages, found once for every target.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem)
find_package(nlohmann_json REQUIRED)
# What the application links, for the about view's credits (cmake/credits.cmake).
set(VYR_LINKED_PACKAGES Boost nlohmann_json)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# pkg_check_modules that also lists the modules among the linked packages.
macro(vyr_pkg_modules prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
  list(APPEND VYR_LINKED_PACKAGES ${ARGN})
endmacro()

vyr_pkg_modules(GTK3 gtk+-3.0 x11)
vyr_pkg_modules(EPOXY epoxy)
vyr_pkg_modules(SNDFILE sndfile)
vyr_pkg_modules(MPG123 libmpg123)
vyr_pkg_modules(RUBBERBAND rubberband)
vyr_pkg_modules(SAMPLERATE samplerate)
vyr_pkg_modules(AUBIO aubio)
vyr_pkg_modules(TEXT cairo pangocairo pangofc fontconfig harfbuzz freetype2 libpng zlib)
