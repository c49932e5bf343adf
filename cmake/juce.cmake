# The audio library, compiled once from Debian's module sources into one
# static library that every target of the project links.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
list(APPEND VYR_LINKED_PACKAGES JUCE)
vyr_pkg_modules(JUCE_SYSLIBS
    zlib flac vorbis vorbisenc vorbisfile ogg libpng libjpeg freetype2 alsa jack)

# Mends to the library's plug-in hosting and processor graph, each an exact
# text of Debian's module files replaced at configure time (cmake/juce_patches.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/juce_patches.cmake)

# The graph gave its output buffer the length of each render and so
# reallocated it on the audio thread whenever a render was shorter than a
# block (the first render of every crossfaded block): the buffer keeps the
# room it was prepared with.
vyr_patch_juce_file(juce_audio_processors/processors/juce_AudioProcessorGraph.cpp
    "currentAudioOutputBuffer.setSize (jmax (1, buffer.getNumChannels()), numSamples);"
    "currentAudioOutputBuffer.setSize (jmax (1, buffer.getNumChannels()), numSamples, false, false, true);")

# A VST2 plug-in that asks for the host's sample rate while it is being made
# (before the library has tied it to its instance, as DPF plug-ins do) was
# told 44.1 kHz whatever the device ran at, and a convolution plug-in
# complains of its impulse's rate then. It is told the rate last given to
# juce::vyrSetVst2CreationSampleRate (44.1 kHz until then).
vyr_patch_juce_file(juce_audio_processors/format_types/juce_VSTPluginFormat.cpp
  "            case Vst2::audioMasterGetSampleRate:                return (pointer_sized_int) defaultVSTSampleRateValue;"
  "            case Vst2::audioMasterGetSampleRate:                return (pointer_sized_int) vyrVst2CreationSampleRate.load();"
  "static const int defaultVSTBlockSizeValue = 512;"
  "static const int defaultVSTBlockSizeValue = 512;
// Brevant VYR2: the rate told to a plug-in that asks while it is being made.
static std::atomic<int> vyrVst2CreationSampleRate { defaultVSTSampleRateValue };
void vyrSetVst2CreationSampleRate (int rate) noexcept { vyrVst2CreationSampleRate.store (rate); }")

# Some LV2 plug-ins (swh's combs, all-passes and delays) free in cleanup what
# only activate makes, so freeing an instance never activated (the library's
# prepareToPlay remakes the first one; a plug-in tried for a slot goes
# unused) freed whatever its memory held. An instance never activated is
# activated and deactivated once before it is freed; its control ports are
# connected since it was made.
vyr_patch_juce_file(juce_audio_processors/format_types/juce_LV2PluginFormat.cpp
  "    void activate() { lilv_instance_activate (instance.get()); }"
  "    // Brevant VYR2: an instance is activated once before it is freed.
    ~Instance()
    {
        if (instance != nullptr && ! everActivated)
        {
            activate();
            deactivate();
        }
    }

    Instance (Instance&&) = default;
    Instance& operator= (Instance&&) = default;

    void activate() { everActivated = true; lilv_instance_activate (instance.get()); }"
  "    Ptr instance;"
  "    Ptr instance;
    bool everActivated = false;")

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
