# The web page's build runs the generators of the text font, the delivered files and the demo
# content in a build of brazzel for this machine, since they run at build time. The host build
# also gives the browser test the headless game and the converter to compare the page with.
set(BRAZZEL_HOST_BUILD ${CMAKE_BINARY_DIR}/host CACHE PATH
    "A build of brazzel for this machine (for instance build-ci); made there when it has none")

set(brazzel_host_tools
    psf2cpp tools/textfont/psf2cpp
    brazzel_mkassets assets/brazzel_mkassets
    brazzel_mkdemo assets/brazzel_mkdemo
    brazzel_mkicon tools/icon/brazzel_mkicon
    brazzel_host_game game/brazzel
    brazzel_host_convert game/brazzel-convert)
set(brazzel_host_files)
set(brazzel_host_targets)
while(brazzel_host_tools)
    list(POP_FRONT brazzel_host_tools name path)
    set(file ${BRAZZEL_HOST_BUILD}/${path})
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${file})
    list(APPEND brazzel_host_files ${file})
    list(APPEND brazzel_host_targets ${name})
endwhile()
list(TRANSFORM brazzel_host_targets REPLACE "^brazzel_host_game$" "brazzel")
list(TRANSFORM brazzel_host_targets REPLACE "^brazzel_host_convert$" "brazzel-convert")

add_custom_target(brazzel_host
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBINARY=${BRAZZEL_HOST_BUILD}
            "-DTARGETS=${brazzel_host_targets}" -P ${CMAKE_CURRENT_LIST_DIR}/buildhost.cmake
    BYPRODUCTS ${brazzel_host_files}
    COMMENT "Building the generators for this machine in ${BRAZZEL_HOST_BUILD}"
    VERBATIM)
