# The about view's credits: the names of every package the application links
# (VYR_LINKED_PACKAGES, gathered where each is found), in the order found and
# each once. A package without a name here stops the configuration, so the
# credits cannot leave out what the build uses or name what it does not.
set(vyr_credit_names
  "JUCE=JUCE" "Boost=Boost" "nlohmann_json=nlohmann/json" "gtk+-3.0=GTK" "epoxy=libepoxy"
  "sndfile=libsndfile" "libmpg123=mpg123" "rubberband=Rubber Band Library" "samplerate=libsamplerate"
  "aubio=aubio" "cairo=Cairo" "pangocairo=Pango" "pangofc=Pango" "fontconfig=Fontconfig"
  "harfbuzz=HarfBuzz" "freetype2=FreeType" "libpng=libpng" "zlib=zlib" "flac=FLAC" "vorbis=Vorbis"
  "vorbisenc=Vorbis" "vorbisfile=Vorbis" "ogg=Ogg" "libjpeg=libjpeg" "alsa=ALSA" "jack=JACK" "x11=Xlib")

set(vyr_credits "")
foreach(package ${VYR_LINKED_PACKAGES})
  set(credit "")
  foreach(entry ${vyr_credit_names})
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} key)
    if(key STREQUAL package)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${entry}" ${at} -1 credit)
    endif()
  endforeach()
  if(credit STREQUAL "")
    message(FATAL_ERROR "cmake/credits.cmake: the linked package ${package} has no credit name")
  endif()
  list(APPEND vyr_credits "${credit}")
endforeach()
list(REMOVE_DUPLICATES vyr_credits)
list(JOIN vyr_credits ", " VYR_CREDITS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_credits.h.in ${CMAKE_BINARY_DIR}/generated/views/build_credits.h @ONLY)
