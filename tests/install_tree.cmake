# Installs the build into a fresh prefix and checks that the program, its
# desktop entry and its icon land where a Linux desktop looks for them.
# Run with -DBUILD_DIR=<build tree> -DPREFIX=<empty directory to install into>.

cmake_policy(VERSION 3.21)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

function(expect_file path)
    if(NOT EXISTS "${PREFIX}/${path}" OR IS_DIRECTORY "${PREFIX}/${path}")
        message(FATAL_ERROR "missing from the install tree: ${path}")
    endif()
endfunction()

expect_file(bin/quorvel)
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PREFIX}/bin/quorvel" RESOLVED_DEPENDENCIES_VAR deps
    UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
    message(FATAL_ERROR "the installed program needs libraries not found: ${unresolved}")
endif()

# The entry names the program and the icon by the names installed.
expect_file(share/applications/quorvel.desktop)
file(STRINGS "${PREFIX}/share/applications/quorvel.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Quorvel" "Exec=quorvel" "Icon=quorvel")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
    endif()
endforeach()

# Every icon is a PNG of the size its folder names.
foreach(size 16 32 48 256)
    set(icon "share/icons/hicolor/${size}x${size}/apps/quorvel.png")
    expect_file(${icon})
    file(READ "${PREFIX}/${icon}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "${icon} is not a ${size} x ${size} PNG")
    endif()
endforeach()

# The README the about window links to, when the source tree has one.
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(EXISTS "${source_dir}/README.md")
    expect_file(share/doc/quorvel/README.md)
endif()
