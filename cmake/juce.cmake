# The audio library, compiled once from Debian's module sources into one
# static library that every target of the project links.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
list(APPEND VYR_LINKED_PACKAGES JUCE)
vyr_pkg_modules(JUCE_SYSLIBS
    zlib flac vorbis vorbisenc vorbisfile ogg libpng libjpeg freetype2 alsa jack)

# One fix to the library's processor graph, which gave its output buffer the
# length of each render and so reallocated it on the audio thread whenever a
# render was shorter than a block (the first render of every crossfaded
# block): the module is compiled from a copy of its file list that finds the
# fixed graph beside it and everything else in Debian's module.
set(juce_fixed_processors ${PROJECT_SOURCE_DIR}/third_party/juce_fixes/juce_audio_processors/juce_audio_processors.cpp)
get_target_property(juce_processor_sources juce_audio_processors INTERFACE_SOURCES)
list(TRANSFORM juce_processor_sources REPLACE ".*/juce_audio_processors/juce_audio_processors\\.cpp$" "${juce_fixed_processors}")
set_target_properties(juce_audio_processors PROPERTIES INTERFACE_SOURCES "${juce_processor_sources}")

# A second fix, made at configure time to a copy of Debian's VST2 host: a
# plug-in that asks for the host's sample rate while it is being made (before
# the library has tied it to its instance, as DPF plug-ins do) was told
# 44.1 kHz whatever the device ran at, and a convolution plug-in complains of
# its impulse's rate then. It is told the rate last given to
# juce::vyrSetVst2CreationSampleRate (44.1 kHz until then). The fixed file
# list finds the patched copy before Debian's module.
set(juce_vst2_host /usr/share/juce/modules/juce_audio_processors/format_types/juce_VSTPluginFormat.cpp)
set(juce_patched_processors ${CMAKE_BINARY_DIR}/juce_patched/juce_audio_processors)
file(READ ${juce_vst2_host} juce_vst2_text)
set(juce_vst2_old_rate
    "            case Vst2::audioMasterGetSampleRate:                return (pointer_sized_int) defaultVSTSampleRateValue;")
set(juce_vst2_new_rate
    "            case Vst2::audioMasterGetSampleRate:                return (pointer_sized_int) vyrVst2CreationSampleRate.load();")
set(juce_vst2_old_default "static const int defaultVSTBlockSizeValue = 512;")
set(juce_vst2_new_default "static const int defaultVSTBlockSizeValue = 512;
// Brevant VYR2: the rate told to a plug-in that asks while it is being made.
static std::atomic<int> vyrVst2CreationSampleRate { defaultVSTSampleRateValue };
void vyrSetVst2CreationSampleRate (int rate) noexcept { vyrVst2CreationSampleRate.store (rate); }")
foreach(change rate default)
  string(FIND "${juce_vst2_text}" "${juce_vst2_old_${change}}" juce_vst2_at)
  if(juce_vst2_at EQUAL -1)
    message(FATAL_ERROR "${juce_vst2_host} no longer holds the line to patch:\n${juce_vst2_old_${change}}")
  endif()
  string(REPLACE "${juce_vst2_old_${change}}" "${juce_vst2_new_${change}}" juce_vst2_text "${juce_vst2_text}")
endforeach()
file(WRITE ${juce_patched_processors}/format_types/juce_VSTPluginFormat.cpp.new "${juce_vst2_text}")
# Rewritten only when it changes, so that a new configure compiles nothing again.
configure_file(${juce_patched_processors}/format_types/juce_VSTPluginFormat.cpp.new
               ${juce_patched_processors}/format_types/juce_VSTPluginFormat.cpp COPYONLY)
# The patched copy's own includes are found beside Debian's original.
set_source_files_properties(${juce_fixed_processors} PROPERTIES
    INCLUDE_DIRECTORIES "${juce_patched_processors};/usr/share/juce/modules/juce_audio_processors;/usr/share/juce/modules/juce_audio_processors/format_types")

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
