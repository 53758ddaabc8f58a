# Brivanta as a desktop program: `cmake --install` puts the game in bin/, its package directory in
# share/brivanta/ (the program finds it from its own executable), and a menu entry, AppStream
# metadata and hicolor icons rendered from our logo with the art renderer.
include(GNUInstallDirs)
set(BRIVANTA_APP_ID org.brivanta.Brivanta)
set(desktop_src ${PROJECT_SOURCE_DIR}/platform/desktop/install)
set(BRIVANTA_RELEASE_DATE 2026-12-25)

if(TARGET brivanta)
  install(TARGETS brivanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${BRIVANTA_PACKAGE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brivanta)

install(FILES ${desktop_src}/${BRIVANTA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${desktop_src}/${BRIVANTA_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/desktop/${BRIVANTA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${BRIVANTA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons: the SVG is a picture of a one-entry catalogue, rendered at each size by brivanta-tool.
set(icon_assets ${CMAKE_BINARY_DIR}/desktop/icon-assets)
add_custom_command(OUTPUT ${icon_assets}/art/catalogue.json ${icon_assets}/art/brivanta-icon.svg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_assets}/art
  COMMAND ${CMAKE_COMMAND} -E copy ${desktop_src}/brivanta-icon.svg ${icon_assets}/art/brivanta-icon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${desktop_src}/icon-catalogue.json ${icon_assets}/art/catalogue.json
  DEPENDS ${desktop_src}/brivanta-icon.svg ${desktop_src}/icon-catalogue.json)
set(icon_outputs "")
foreach(px 48 64 128 256)
  set(out ${CMAKE_BINARY_DIR}/desktop/icons/${px}/${BRIVANTA_APP_ID}.png)
  math(EXPR scale_milli "${px} * 1000 / 256")
  if(scale_milli LESS 100)
    set(scale "0.0${scale_milli}")
  elseif(scale_milli LESS 1000)
    set(scale "0.${scale_milli}")
  else()
    set(scale "1")
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/icons/${px}
    COMMAND brivanta-tool art render brivanta_icon.png --scale ${scale} --out ${out} --assets ${icon_assets}
    DEPENDS brivanta-tool ${icon_assets}/art/catalogue.json ${icon_assets}/art/brivanta-icon.svg)
  list(APPEND icon_outputs ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${icon_outputs})
install(FILES ${desktop_src}/brivanta-icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${BRIVANTA_APP_ID}.svg)

# The whole installation checked in a temporary prefix.
add_test(NAME desktop_install
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DAPP_ID=${BRIVANTA_APP_ID}
          -DVERSION=${PROJECT_VERSION} -DHAS_PROGRAM=$<TARGET_EXISTS:brivanta>
          -P ${desktop_src}/CheckInstall.cmake)
set_tests_properties(desktop_install PROPERTIES ENVIRONMENT "${BRIVANTA_TEST_ENV}" TIMEOUT 600
                     SKIP_REGULAR_EXPRESSION "SKIPPED:")
