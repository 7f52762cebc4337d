# The Debian package (cpack -G DEB in the build directory): what `cmake --install` puts into
# /usr, stripped. Shared-library dependencies are computed; the rest are what the app loads or
# starts at run time: the X11 platform plugin (in libqt6gui6), the SVG icon engine, libsecret
# (QtKeychain opens it), the accessibility bus, the icon theme and xdg-open for the browser.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestavine)
set(CPACK_PACKAGE_VENDOR Kestavine)
set(CPACK_PACKAGE_CONTACT "Kestavine <dev@kestavine.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Deliver your prompts into any text field")
set(CPACK_PACKAGE_DESCRIPTION "Kestavine keeps a personal cloud library of prompts and skills in your own
Firebase project and delivers them into the text field you are typing in, in any
other application: press the global shortcut or click the tray icon, search,
fill the prompt's placeholders, and the text is inserted through the
accessibility interface, pasted with your clipboard restored, or copied.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6gui6, libqt6svg6, libsecret-1-0, at-spi2-core, hicolor-icon-theme, xdg-utils")
# The Secret Service that keeps the session: one of the desktops' own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | libkf5wallet-bin | keepassxc")
include(CPack)
