# The audio library, compiled once from Debian's module sources into one
# static library that every target of the project links.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
list(APPEND VYR_LINKED_PACKAGES JUCE)
vyr_pkg_modules(JUCE_SYSLIBS
    zlib flac vorbis vorbisenc vorbisfile ogg libpng libjpeg freetype2 alsa jack)

# One mend to the library's processor graph, which gave its output buffer the
# length of each render and so reallocated it on the audio thread whenever a
# render was shorter than a block (the first render of every crossfaded
# block): the buffer keeps the room it was prepared with.
include(${CMAKE_CURRENT_LIST_DIR}/juce_patches.cmake)
vyr_patch_juce_file(juce_audio_processors/processors/juce_AudioProcessorGraph.cpp
    "currentAudioOutputBuffer.setSize (jmax (1, buffer.getNumChannels()), numSamples);"
    "currentAudioOutputBuffer.setSize (jmax (1, buffer.getNumChannels()), numSamples, false, false, true);")
vyr_compile_juce_module_with_mends(juce_audio_processors)

add_library(juce_static STATIC)
target_link_libraries(juce_static
    PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_audio_basics
            juce::juce_audio_devices juce::juce_audio_formats juce::juce_audio_processors
            juce::juce_audio_utils juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    PUBLIC  PkgConfig::JUCE_SYSLIBS Threads::Threads ${CMAKE_DL_LIBS} rt)
target_include_directories(juce_static PRIVATE ${PROJECT_SOURCE_DIR}/third_party/vst2shim)
target_compile_definitions(juce_static PUBLIC
    JUCE_STANDALONE_APPLICATION=1 JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_LADSPA=1 JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_JACK=1 JUCE_ALSA=1
    JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    INTERFACE $<TARGET_PROPERTY:juce_static,COMPILE_DEFINITIONS>)
target_include_directories(juce_static SYSTEM INTERFACE $<TARGET_PROPERTY:juce_static,INCLUDE_DIRECTORIES>)
set_target_properties(juce_static PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The library's own sources are not ours to warn about.
target_compile_options(juce_static PRIVATE -w)
# The name the audio server's patchbays show for the application.
set_source_files_properties(/usr/share/juce/modules/juce_audio_devices/juce_audio_devices.cpp
    PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Brevant VYR2\"")
