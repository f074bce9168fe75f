# Feeds the asset generator broken sources made on the spot and checks that each one is
# refused with its reason and leaves no output behind, and that sound sources still pass.
# Run by CTest: cmake -DMKASSETS=<generator> -DWORK_DIR=<scratch dir> -P mkassets_test.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Extra arguments after the content go to the generator.
function(run_generator name mode content)
    file(WRITE ${WORK_DIR}/${name}.txt "${content}")
    execute_process(
        COMMAND ${MKASSETS} ${mode} ${WORK_DIR}/${name}.txt ${WORK_DIR}/${name}.out ${ARGN}
        RESULT_VARIABLE rc ERROR_VARIABLE err)
    set(rc ${rc} PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_refused name mode content reason)
    run_generator(${name} ${mode} "${content}" ${ARGN})
    if(rc EQUAL 0)
        message(SEND_ERROR "${name}: accepted, expected a refusal with '${reason}'")
    elseif(NOT err MATCHES "${reason}")
        message(SEND_ERROR "${name}: refused with '${err}', expected '${reason}'")
    endif()
    if(EXISTS ${WORK_DIR}/${name}.out)
        message(SEND_ERROR "${name}: refused but wrote its output")
    endif()
endfunction()

function(expect_accepted name mode content size)
    run_generator(${name} ${mode} "${content}")
    if(NOT rc EQUAL 0)
        message(SEND_ERROR "${name}: refused with '${err}'")
        return()
    endif()
    file(SIZE ${WORK_DIR}/${name}.out written)
    if(NOT written EQUAL size)
        message(SEND_ERROR "${name}: wrote ${written} bytes, expected ${size}")
    endif()
endfunction()

# Pictures.
set(legend "size 3 2\n. = 0\n# = 15\npixels\n")
expect_accepted(picture_ok picture "${legend}#.#\n.#.\n" 126)
expect_refused(short_row picture "${legend}#.#\n.#\n" "row 1 has 2 characters")
expect_refused(long_row picture "${legend}#.##\n.#.\n" "row 0 has 4 characters")
expect_refused(missing_row picture "${legend}#.#\n" "has 1 pixel rows")
expect_refused(unknown_character picture "${legend}#.#\n.x.\n" "'x' is not in the legend")
expect_refused(attribute_too_big picture "size 1 1\n# = 16\npixels\n#\n" "0 to 15")
expect_refused(too_wide picture "size 631 1\n# = 15\npixels\n" "630 x 290")
expect_refused(below_minimum picture "${legend}#.#\n.#.\n" "at least 4 x 2" --min 4x2)

# The font sheet: 41 glyph cells of 5 x 6, here all body, then glyph 1 spoilt.
string(REPEAT "#####." 39 rest)
set(font_row "#####.#####.${rest}")
set(font_head "size 246 6\n. = 0\n+ = 7\n# = 15\n- = 8\npixels\n")
string(REPEAT "${font_row}\n" 5 five_rows)
expect_accepted(font_ok font "${font_head}${five_rows}${font_row}\n" 862)
set(spoilt_row "#####.##-##.${rest}")
expect_refused(font_other_value font "${font_head}${five_rows}${spoilt_row}\n"
               "glyph 1 'B' has attribute 8")
set(hollow_row "#####.......${rest}")
string(REPEAT "${hollow_row}\n" 6 hollow)
expect_refused(font_empty_glyph font "${font_head}${hollow}" "glyph 1 'B' has no body pixel")

# The help text: 142 lines of at most 100 printable ASCII characters.
string(REPEAT "ZEILE\n" 141 help_141)
string(REPEAT "x" 100 full_line)
expect_accepted(help_ok help "${help_141}${full_line}\n" 14200)
expect_refused(help_short help "${help_141}" "has 141 lines")
expect_refused(help_long help "${help_141}${full_line}x\n" ":142: has 101 characters")
expect_refused(help_umlaut help "${help_141}GRÜN\n" ":142: column 3 holds byte")
expect_refused(help_tab help "A\tB\n${help_141}" ":1: column 2 holds byte 9")

# An output named as a delivered sheet must hold every picture the game reads from it; the
# same picture under another name passes.
function(expect_sheet output width height accepted)
    string(REPEAT "." ${width} row)
    string(REPEAT "${row}\n" ${height} rows)
    file(WRITE ${WORK_DIR}/sheet.txt "size ${width} ${height}\n. = 0\npixels\n${rows}")
    file(REMOVE ${WORK_DIR}/${output})
    execute_process(COMMAND ${MKASSETS} picture ${WORK_DIR}/sheet.txt ${WORK_DIR}/${output}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(accepted AND NOT rc EQUAL 0)
        message(SEND_ERROR "${output} ${width} x ${height}: refused with '${err}'")
    elseif(NOT accepted AND (rc EQUAL 0 OR NOT err MATCHES "the game reads at least"))
        message(SEND_ERROR "${output} ${width} x ${height}: accepted or refused with '${err}'")
    endif()
endfunction()
expect_sheet(visiere.bmp 174 25 TRUE)
expect_sheet(visiere.bmp 173 25 FALSE)
expect_sheet(visiere.bmp 174 24 FALSE)
expect_sheet(schrift2.bmp 250 122 TRUE)
expect_sheet(schrift2.bmp 249 122 FALSE)
expect_sheet(alarm.bmp 214 21 TRUE)
expect_sheet(alarm.bmp 214 20 FALSE)
expect_sheet(other.bmp 1 1 TRUE)
