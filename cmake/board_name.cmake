# The board's name: the first line of the [title] section of the ad
# description the built-in picture is drawn from. The ANSI screen's SAUCE
# title carries it; the built-in ad's web site takes its words from the
# same description (tools/make_site).
set(BBSAD_AD_DESCRIPTION ${PROJECT_SOURCE_DIR}/assets/ad.txt CACHE FILEPATH
    "The description of the built-in picture, whose title names the board")

function(bbsad_board_name out_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BBSAD_AD_DESCRIPTION})
  file(STRINGS ${BBSAD_AD_DESCRIPTION} ad_lines ENCODING UTF-8)
  set(name "")
  set(in_title FALSE)
  foreach(line IN LISTS ad_lines)
    string(STRIP "${line}" line)
    if(line MATCHES "^\\[.*\\]$")
      set(in_title FALSE)
      if(line STREQUAL "[title]")
        set(in_title TRUE)
      endif()
    elseif(in_title AND NOT line STREQUAL "" AND NOT line MATCHES "^#")
      set(name "${line}")
      break()
    endif()
  endforeach()
  if(name STREQUAL "")
    message(FATAL_ERROR "${BBSAD_AD_DESCRIPTION} has no [title] line to name the board")
  endif()
  set(${out_var} "${name}" PARENT_SCOPE)
endfunction()
