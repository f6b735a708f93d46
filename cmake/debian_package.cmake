# The Debian package, made by `cpack -G DEB` in the build folder: the program, its desktop entry,
# icon and AppStream description under /usr, the libraries it links found by dpkg-shlibdeps, and
# the QML modules and Qt plugins it loads at run time named here (no tool can see those).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pendra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pendra maintainers <maintainers@pendra.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time tracker for work requests, on a strip at the screen's edge")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Pendra collects the time spent on requests of the company's work-log server,\n"
       "shows it on a thin strip at the top or bottom edge of the screen, and sends it\n"
       "to the server, spread over calendar days.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-layouts, "
    "qml6-module-qtquick-shapes, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, fonts-jetbrains-mono, xdg-utils")
# The keyring that keeps the sign-in (any Secret Service does).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# What Debian asks of every package: the copyright, and a changelog compressed reproducibly.
set(debian_doc ${CMAKE_BINARY_DIR}/debian-doc)
file(MAKE_DIRECTORY ${debian_doc})
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/debian/changelog
                OUTPUT_FILE ${debian_doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${debian_doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pendra)

include(CPack)
