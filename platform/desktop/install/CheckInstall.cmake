# Installs the build into a temporary prefix and checks it as a desktop would see it.
# -DBUILD_DIR -DAPP_ID -DVERSION -DHAS_PROGRAM
string(RANDOM LENGTH 8 tag)
set(prefix ${BUILD_DIR}/desktop/install-check-${tag})
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

set(share ${prefix}/share)
foreach(f applications/${APP_ID}.desktop metainfo/${APP_ID}.metainfo.xml icons/hicolor/scalable/apps/${APP_ID}.svg
          brivanta/art/catalogue.json)
  if(NOT EXISTS ${share}/${f})
    message(FATAL_ERROR "missing after install: share/${f}")
  endif()
endforeach()
foreach(px 48 64 128 256)
  set(icon ${share}/icons/hicolor/${px}x${px}/apps/${APP_ID}.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "missing icon: ${icon}")
  endif()
  # The PNG's own width and height (big-endian, bytes 16-23) must be the folder's size.
  file(READ ${icon} header LIMIT 24 HEX)
  string(SUBSTRING ${header} 32 8 w)
  string(SUBSTRING ${header} 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT w EQUAL px OR NOT h EQUAL px)
    message(FATAL_ERROR "icon ${px}x${px} is ${w}x${h}")
  endif()
endforeach()

execute_process(COMMAND desktop-file-validate ${share}/applications/${APP_ID}.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${share}/metainfo/${APP_ID}.metainfo.xml
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${out}")
endif()

if(NOT HAS_PROGRAM)
  file(REMOVE_RECURSE ${prefix})
  message("SKIPPED: the program brivanta is not built yet; the rest of the installation is checked")
  return()
endif()
# From another folder, with no hint where the package is: it is found from the executable.
set(elsewhere ${prefix}/elsewhere)
file(MAKE_DIRECTORY ${elsewhere})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=BRIVANTA_ASSETS ${prefix}/bin/brivanta --version
                WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^brivanta ${VERSION}\n$")
  message(FATAL_ERROR "installed brivanta --version: rc ${rc}, \"${out}\" ${err}")
endif()
# Started from there, it finds its package under share/brivanta and shows its first frame.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=BRIVANTA_ASSETS XDG_STATE_HOME=${elsewhere}/state
                        ${prefix}/bin/brivanta --exit-after-first-frame --data-dir ${elsewhere}/data --size 480x320
                WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
# (A build whose screens do not exist yet stops after finding the package, saying so.)
if(err MATCHES "no game files" OR NOT (rc EQUAL 0 AND out MATCHES "first frame after" OR err MATCHES "no screens to show"))
  message(FATAL_ERROR "installed brivanta did not start from its package: rc ${rc}, ${out} ${err}")
endif()
file(REMOVE_RECURSE ${prefix})
message("installed into a temporary prefix: menu entry, metadata, icons and the program check out")
