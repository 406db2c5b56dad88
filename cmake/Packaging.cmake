# The install package folder for the wizard, the files of a system install
# (launcher, desktop entry, icons, AppStream data, seed files) and the cpack
# packages: a .deb and a .tar.gz of the package folder.

set(VANTREL_RELEASE_DATE 2026-12-24)
set(VANTREL_RELEASE_RFC2822 "Thu, 24 Dec 2026 12:00:00 +0000")
set(CPACK_PACKAGE_CONTACT "Dorvale <vantrel@dorvale.com>")
set(VANTREL_APP_ID com.dorvale.Vantrel)

cmake_path(ABSOLUTE_PATH VANTREL_INSTALL_PROGRAMDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE
  OUTPUT_VARIABLE VANTREL_PROGRAM_FOLDER)
string(REGEX REPLACE "(.)/$" "\\1" VANTREL_PROGRAM_FOLDER "${VANTREL_PROGRAM_FOLDER}")
set(VANTREL_LAUNCHER ${VANTREL_PROGRAM_FOLDER}/vantrel)

# The seed database: an empty medic.mdb with its workgroup file.
set(seed_dir ${CMAKE_BINARY_DIR}/seed)
add_custom_command(OUTPUT ${seed_dir}/medic.mdb ${seed_dir}/medic.mdw
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${seed_dir}
  # A sanitizer build's leak report must not stop the build.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:vantrel-sample> --empty --out ${seed_dir}
  DEPENDS vantrel-sample
  COMMENT "Making the seed database"
  VERBATIM)

# The wizard's package: the folder `install` copies from.
set(VANTREL_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(help_file ${CMAKE_BINARY_DIR}/bin/medic.qch)
set(package_outputs)
foreach(name install medic medic.qch nologo.bmp medic.mdw medic.mdb medics.ini license.txt)
  list(APPEND package_outputs ${VANTREL_PACKAGE_DIR}/${name})
endforeach()
add_custom_command(OUTPUT ${package_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTREL_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vantrel-install> ${VANTREL_PACKAGE_DIR}/install
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:medic> ${help_file} ${seed_dir}/medic.mdb ${seed_dir}/medic.mdw
    ${CMAKE_SOURCE_DIR}/resources/nologo.bmp ${CMAKE_SOURCE_DIR}/resources/medics.ini
    ${CMAKE_SOURCE_DIR}/resources/license.txt ${VANTREL_PACKAGE_DIR}
  DEPENDS vantrel-install medic medic_help ${help_file} ${seed_dir}/medic.mdb ${seed_dir}/medic.mdw
    ${CMAKE_SOURCE_DIR}/resources/nologo.bmp ${CMAKE_SOURCE_DIR}/resources/medics.ini
    ${CMAKE_SOURCE_DIR}/resources/license.txt
  COMMENT "Assembling the install package folder"
  VERBATIM)
add_custom_target(package_folder ALL DEPENDS ${package_outputs})

# A system install: the program folder is not the users' to write, so the
# launcher gives each user a data folder seeded from these files.
install(FILES ${seed_dir}/medic.mdb ${seed_dir}/medic.mdw resources/medics.ini
  DESTINATION ${VANTREL_INSTALL_PROGRAMDIR}/seed)
configure_file(resources/app/vantrel.in ${CMAKE_BINARY_DIR}/desktop/vantrel @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/desktop/vantrel DESTINATION ${VANTREL_INSTALL_PROGRAMDIR})

configure_file(resources/app/${VANTREL_APP_ID}.desktop.in ${CMAKE_BINARY_DIR}/desktop/${VANTREL_APP_ID}.desktop @ONLY)
configure_file(resources/app/${VANTREL_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/desktop/${VANTREL_APP_ID}.metainfo.xml
  @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${VANTREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${VANTREL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size 48 128 256)
  install(FILES resources/app/vantrel${size}.png DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
    RENAME vantrel.png)
endforeach()
install(FILES resources/app/vantrel.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# Debian's documentation files: the copyright (the licence, each line indented
# as the format wants) and a compressed changelog.
file(READ resources/license.txt license_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS resources/license.txt)
string(REGEX REPLACE "\n$" "" license_text "${license_text}")
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n" "\n " VANTREL_LICENSE_TEXT " ${license_text}")
configure_file(resources/app/copyright.in ${CMAKE_BINARY_DIR}/desktop/copyright @ONLY)
configure_file(resources/app/changelog.in ${CMAKE_BINARY_DIR}/desktop/changelog @ONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/desktop/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nf -k ${CMAKE_BINARY_DIR}/desktop/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/desktop/changelog
  VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/desktop/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/desktop/copyright ${CMAKE_BINARY_DIR}/desktop/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vantrel)
install(FILES resources/app/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME vantrel)

set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR Dorvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/resources/license.txt)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins Qt loads at run time, which the library scan cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantrel keeps the certification records of an emergency medical service:
medics, their sites and supervisors, certification types, certifications
and continuing-education hours. It finds certifications that are overdue
or expire within 90 days and writes reminder letters and e-mails, prints
certification reports and exports the medics to CSV.")
# The .tar.gz is the wizard's package folder; the project config picks it per generator.
configure_file(cmake/PackagingProject.cmake.in ${CMAKE_BINARY_DIR}/PackagingProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackagingProject.cmake)
include(CPack)
