# Builds the Debian package of the build tree with cpack and checks what it
# holds (dpkg-deb -c), what it says of itself (dpkg-deb -I), and that the program
# unpacked from it runs. Without dpkg-deb and dpkg-shlibdeps there is nothing to check.
# Run with -DBUILD_DIR=<build tree> -DVERSION=<project version> -DSCRATCH=<empty directory>
# -DCPACK=<the cpack program>.

cmake_policy(VERSION 3.21)

find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
    message(STATUS "dpkg-deb or dpkg-shlibdeps not installed: no package checked")
    return()
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${SCRATCH}" --config "${BUILD_DIR}/CPackConfig.cmake"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages "${SCRATCH}/quorvel_${VERSION}_*.deb")
list(LENGTH packages count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack -G DEB made no single quorvel_${VERSION}_*.deb:\n${output}")
endif()

function(dpkg_deb option out)
    execute_process(COMMAND "${DPKG_DEB}" ${option} "${packages}" ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-deb ${option} failed: ${error}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(expect_match text pattern what)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "the package ${what}:\n${text}")
    endif()
endfunction()

# Its control fields: the name, version, and the libraries the program links.
dpkg_deb(-I info)
expect_match("${info}" "\n Package: quorvel\n" "is not named quorvel")
expect_match("${info}" "\n Version: ${VERSION}\n" "is not of version ${VERSION}")
expect_match("${info}" "\n Maintainer: [^\n]+\n" "names no maintainer")
foreach(library libqt6widgets6 libqt6gui6 libqt6core6 libstdc\\+\\+6 libc6)
    expect_match("${info}" "\n Depends: [^\n]*${library}[ ,(\n]" "does not depend on ${library}")
endforeach()

# Its files, below /usr.
dpkg_deb(-c contents)
foreach(path bin/quorvel share/applications/quorvel.desktop
        share/metainfo/org.quorvel.quorvel.metainfo.xml share/man/man1/quorvel.1
        share/icons/hicolor/48x48/apps/quorvel.png share/doc/quorvel/README.md)
    expect_match("${contents}" " \\./usr/${path}\n" "lacks /usr/${path}")
endforeach()
if(contents MATCHES " \\./(home|opt|usr/local|work|tmp)/")
    message(FATAL_ERROR "the package holds files outside /usr:\n${contents}")
endif()

# Unpacked into a scratch root, the program runs and is this version.
dpkg_deb(-x unused "${SCRATCH}/root")
execute_process(COMMAND "${SCRATCH}/root/usr/bin/quorvel" --version
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT output STREQUAL "quorvel ${VERSION}\n")
    message(FATAL_ERROR "the packaged program answered ${result}: ${output}${error}")
endif()
