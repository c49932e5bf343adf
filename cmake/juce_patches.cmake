# Mends to Debian's audio library that cannot wait for a new release. Each
# mend copies one module file from /usr/share/juce/modules into the build
# folder with exact textual replacements; configuring fails when a text to
# replace is no longer there, so a changed library is noticed at once.

set(VYR_JUCE_MODULES /usr/share/juce/modules)
set(VYR_JUCE_PATCHED ${CMAKE_BINARY_DIR}/juce_patched)

# vyr_patch_juce_file(<path in the modules folder> [<text> <replacement>...]); no pairs copies it as it is.
function(vyr_patch_juce_file relative)
    set(source ${VYR_JUCE_MODULES}/${relative})
    file(READ ${source} text)
    # Indexed arguments keep the semicolons of C++ text (a list would split there).
    math(EXPR odd "${ARGC} % 2")
    if(NOT odd)
        message(FATAL_ERROR "vyr_patch_juce_file(${relative}): give texts and replacements in pairs")
    endif()
    set(i 1)
    while(i LESS ARGC)
        math(EXPR j "${i} + 1")
        set(from "${ARGV${i}}")
        set(to "${ARGV${j}}")
        string(FIND "${text}" "${from}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "The audio library's ${relative} no longer holds the text this project mends:\n${from}")
        endif()
        string(REPLACE "${from}" "${to}" text "${text}")
        math(EXPR i "${i} + 2")
    endwhile()
    # Written only when it changes, so that reconfiguring rebuilds nothing.
    file(WRITE ${VYR_JUCE_PATCHED}/${relative}.new "${text}")
    configure_file(${VYR_JUCE_PATCHED}/${relative}.new ${VYR_JUCE_PATCHED}/${relative} COPYONLY)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    set_property(GLOBAL APPEND PROPERTY VYR_JUCE_MENDED_FILES ${relative})
endfunction()

# The module file that compiles a module's sources, copied beside its mended
# files: a relative include finds a mended file there first, and Debian's
# module for everything else (the module's folder and the folders of the
# mended files, whose own relative includes then find their neighbours).
# Replaces the module's sources in its target with the copy.
function(vyr_compile_juce_module_with_mends module)
    vyr_patch_juce_file(${module}/${module}.cpp)
    set(copy ${VYR_JUCE_PATCHED}/${module}/${module}.cpp)
    get_property(mended GLOBAL PROPERTY VYR_JUCE_MENDED_FILES)
    set(includes ${VYR_JUCE_MODULES}/${module})
    set(copies "")
    set(digests "")
    foreach(relative ${mended})
        if(relative MATCHES "^${module}/" AND NOT relative STREQUAL "${module}/${module}.cpp")
            get_filename_component(folder ${VYR_JUCE_MODULES}/${relative} DIRECTORY)
            list(APPEND includes ${folder})
            list(APPEND copies ${VYR_JUCE_PATCHED}/${relative})
            file(MD5 ${VYR_JUCE_PATCHED}/${relative} digest)
            string(APPEND digests ${digest})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES includes)
    # The records of includes (ninja's, the compiler cache's) name Debian's
    # file until a copy shadows it: the copies are dependencies, and a digest
    # of them is on the command line, so a new or changed copy compiles the
    # module again.
    string(MD5 digest "${digests}")
    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/${module}/${module}\\.cpp$" "${copy}")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${sources}")
    set_source_files_properties(${copy} PROPERTIES
        INCLUDE_DIRECTORIES "${includes}"
        OBJECT_DEPENDS "${copies}"
        COMPILE_DEFINITIONS "VYR_JUCE_MENDS=${digest}")
endfunction()
