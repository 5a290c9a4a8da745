# Installs the build into a fresh prefix and checks that the program, its
# desktop entry, AppStream file, man page and icon land where a Linux desktop
# looks for them.
# Run with -DBUILD_DIR=<build tree> -DVERSION=<project version>
# -DPREFIX=<empty directory to install into>.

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
# It takes the file a file manager hands it and is offered for CSV and TSV files.
foreach(line "[Desktop Entry]" "Type=Application" "Name=Quorvel" "Exec=quorvel %f" "Icon=quorvel")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
    endif()
endforeach()
list(FILTER entry INCLUDE REGEX "^MimeType=")
foreach(type text/csv text/tab-separated-values)
    if(NOT entry MATCHES "[=;]${type};")
        message(FATAL_ERROR "the desktop entry's MimeType lacks ${type}: ${entry}")
    endif()
endforeach()

# The checkers of the freedesktop and AppStream formats, where they are installed.
function(expect_valid tool)
    find_program(checker ${tool})
    if(checker)
        execute_process(COMMAND ${checker} ${ARGN} RESULT_VARIABLE result
            OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${tool} ${ARGN} failed:\n${output}")
        endif()
    else()
        message(STATUS "${tool} not installed: not checked")
    endif()
    unset(checker CACHE)
endfunction()
expect_valid(desktop-file-validate "${PREFIX}/share/applications/quorvel.desktop")

# The AppStream file: valid, and naming the installed entry and program.
set(metainfo share/metainfo/org.quorvel.quorvel.metainfo.xml)
expect_file(${metainfo})
expect_valid(appstreamcli validate --no-net "${PREFIX}/${metainfo}")
file(READ "${PREFIX}/${metainfo}" text)
foreach(part "<launchable type=\"desktop-id\">quorvel.desktop</launchable>"
        "<binary>quorvel</binary>" "<release version=\"${VERSION}\"")
    string(FIND "${text}" "${part}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${metainfo} lacks ${part}")
    endif()
endforeach()

# The man page, of this version.
expect_file(share/man/man1/quorvel.1)
file(STRINGS "${PREFIX}/share/man/man1/quorvel.1" title LIMIT_COUNT 1)
if(NOT title MATCHES "^\\.TH QUORVEL 1 \"[0-9-]+\" \"Quorvel ${VERSION}\"")
    message(FATAL_ERROR "the man page begins \"${title}\"")
endif()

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
