# JUCE configuration shared by every target that compiles JUCE.
#
# JUCE's CMake support compiles the module sources into each target that links a
# module. To keep build times down JUCE is compiled exactly twice per configuration:
#   - into the plug-in's shared code (target `Pulsotrope`), which the modules, the unit
#     tests and the benchmarks link;
#   - into the hosting library (target `pulsotrope_hosting`), which every test host and
#     tool that loads a built module links.
# Other targets link one of those two through the functions below and never link a
# juce:: module target themselves.

add_library(pulsotrope_juce_options INTERFACE)
target_compile_definitions(pulsotrope_juce_options INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Without this JUCE's VST3 client adds 2080 "MIDI CC" parameters to the 107 of its own.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    # Needed by the test hosts that pump the message loop; harmless in the modules.
    JUCE_MODAL_LOOPS_PERMITTED=1)

# Our own code compiles with JUCE's recommended warnings; JUCE's module sources, compiled
# into the two JUCE builds, keep the compiler's defaults.
add_library(pulsotrope_warnings INTERFACE)
target_link_libraries(pulsotrope_warnings INTERFACE juce::juce_recommended_warning_flags)

get_target_property(PULSOTROPE_WARNING_FLAGS juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)

# Adds our own sources to a target that also compiles JUCE, with our warning flags.
function(pulsotrope_target_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${PULSOTROPE_WARNING_FLAGS}")
endfunction()

# Gives `target` the headers, definitions and objects of the plug-in's shared code.
function(pulsotrope_link_shared_code target)
    target_link_libraries(${target} PRIVATE Pulsotrope pulsotrope_warnings)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Pulsotrope,INCLUDE_DIRECTORIES>)
endfunction()

# Gives `target` the headers, definitions and objects of the hosting library.
function(pulsotrope_link_hosting target)
    target_link_libraries(${target} PRIVATE pulsotrope_hosting pulsotrope_warnings)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:pulsotrope_hosting,INCLUDE_DIRECTORIES>)
endfunction()
