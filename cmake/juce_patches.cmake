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
endfunction()

# The module file that compiles a module's sources, copied beside its mended
# files: a relative include finds a mended file there first, and the module's
# folder in Debian's tree (the include path given here) for everything else.
# Replaces the module's sources in its target with the copy.
function(vyr_compile_juce_module_with_mends module)
    vyr_patch_juce_file(${module}/${module}.cpp)
    set(copy ${VYR_JUCE_PATCHED}/${module}/${module}.cpp)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/${module}/${module}\\.cpp$" "${copy}")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${sources}")
    set_source_files_properties(${copy} PROPERTIES INCLUDE_DIRECTORIES ${VYR_JUCE_MODULES}/${module})
endfunction()
