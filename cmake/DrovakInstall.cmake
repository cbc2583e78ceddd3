# Run paths of what the build makes, and how the installed files get theirs.
#
# The build tree is used from wherever it is seen: the demo and the tests
# reach it through bind mounts and symbolic links at paths other than the one
# it was built at. Its programs and libraries therefore find the build's own
# libraries (the modules' state library, the token library stand-in) relative
# to their own place, $ORIGIN, never by the absolute path of the build folder.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# CMake rewrites the run path of an installed target in place, and to leave
# room for that it pads the build tree's run path with separators: empty
# elements, which the loader reads as the current folder, so a module loaded
# by a setuid program would take libraries from whatever folder its caller
# stands in. So no build tree target is installed as it is.
#
# dv_install_relinked(<target> DESTINATION <dir> [RPATH <dir>])
# Installs <target> linked anew from the same objects and libraries for its
# installed place: with the run path RPATH (an absolute, root-owned folder),
# or none, where the system's own library folders hold what it needs. The
# copy is built beside the target, in installed/, by every build.
function(dv_install_relinked target)
    cmake_parse_arguments(ARG "" "DESTINATION;RPATH" "" ${ARGN})
    if(NOT ARG_DESTINATION)
        message(FATAL_ERROR "dv_install_relinked(${target}): no DESTINATION")
    endif()
    set(copy ${target}-installed)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        add_executable(${copy} $<TARGET_OBJECTS:${target}>)
        set(kind RUNTIME)
    elseif(type STREQUAL "MODULE_LIBRARY")
        add_library(${copy} MODULE $<TARGET_OBJECTS:${target}>)
        set(kind LIBRARY)
    elseif(type STREQUAL "SHARED_LIBRARY")
        add_library(${copy} SHARED $<TARGET_OBJECTS:${target}>)
        set(kind LIBRARY)
    else()
        message(FATAL_ERROR "dv_install_relinked(${target}): cannot relink a ${type}")
    endif()
    target_link_libraries(${copy} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
    target_link_options(${copy} PRIVATE $<TARGET_PROPERTY:${target},LINK_OPTIONS>)
    set_target_properties(${copy} PROPERTIES
        LINKER_LANGUAGE CXX
        PREFIX ""
        SUFFIX ""
        OUTPUT_NAME $<TARGET_FILE_NAME:${target}>
        ${kind}_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/installed
        LINK_DEPENDS "$<TARGET_PROPERTY:${target},LINK_DEPENDS>"
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "${ARG_RPATH}")
    install(TARGETS ${copy} ${kind} DESTINATION ${ARG_DESTINATION})
endfunction()
