# In the page's directory DIR: writes sw.js from TEMPLATE with the files it keeps and the
# version of this build (a hash of their names and contents, so that any change makes a new
# version), then a gzip copy beside each file that shrinks, made anew when the file is newer.
file(GLOB delivered RELATIVE ${DIR} ${DIR}/*.html ${DIR}/*.js ${DIR}/*.wasm ${DIR}/*.webmanifest
     ${DIR}/icons/*/apps/*.png ${DIR}/game/*)
list(FILTER delivered EXCLUDE REGEX "(\\.gz|^sw\\.js)$")
list(SORT delivered)
set(digest "")
foreach(name ${delivered})
    file(SHA256 ${DIR}/${name} sum)
    string(APPEND digest "${name} ${sum}\n")
endforeach()
string(SHA256 version "${digest}")
string(SUBSTRING ${version} 0 16 BRAZZEL_WEB_VERSION)
# The page itself is asked for as the directory too.
list(JOIN delivered " " BRAZZEL_WEB_FILES)
set(BRAZZEL_WEB_FILES "./ ${BRAZZEL_WEB_FILES}")
configure_file(${TEMPLATE} ${DIR}/sw.js @ONLY)

foreach(name ${delivered} sw.js)
    if(name MATCHES "\\.png$")
        continue()
    endif()
    set(in ${DIR}/${name})
    if(NOT EXISTS ${in}.gz OR ${in} IS_NEWER_THAN ${in}.gz)
        execute_process(COMMAND gzip -9nc ${in} OUTPUT_FILE ${in}.gz.new RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            file(REMOVE ${in}.gz.new)
            message(FATAL_ERROR "gzip ${in}: ${status}")
        endif()
        file(RENAME ${in}.gz.new ${in}.gz)
    endif()
endforeach()
