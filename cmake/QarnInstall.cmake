# The installed layout. The programs find everything they ship through
# their own folder (the program folder: message texts, language-processor
# data, the libraries they load by name, the demonstration dictionary), so
# all of it goes into one folder, QARN_INSTALL_PKGDIR (P/lib/qarn), and P/bin
# holds links to the commands a user starts. The program folder is only
# read: every user's own files live in that user's folders.
#
#   P/bin/qarnu, qnconv32, qnclose, qarn-relay     -> ../lib/qarn/<name>
#   P/lib/qarn/                                    programs, libraries, data
#   P/share/applications/qarnu.desktop             the desktop entry
#   P/share/icons/hicolor/scalable/apps/qarnu.svg  its icon
#
# The test helpers and developer tools built beside the programs in the
# build's bin folder are not installed.
set(QARN_INSTALL_PKGDIR "lib/qarn" CACHE STRING "Folder of the programs and their files, below the prefix")

set(qarn_commands qarnu qnconv32 qnclose qarn-relay)
# Started by qarnu from its own folder, not by the user.
set(qarn_helpers qntr64 qarn-doc2txt)
set(qarn_modules bregonig nkfu qnapiu qnapiw qntrapu skylex yovu yovw)
foreach(target ${qarn_commands} ${qarn_helpers} ${qarn_modules})
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION ${QARN_INSTALL_PKGDIR} LIBRARY DESTINATION ${QARN_INSTALL_PKGDIR})
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${QARN_INSTALL_PKGDIR})
# Made by the build beside the programs: the book driver's texts and code
# tables, the conversion's gaiji table, and the demonstration dictionary
# when the build could import it.
install(FILES ${QARN_BIN_DIR}/libyovu.txr ${QARN_BIN_DIR}/libyovw.txr ${QARN_BIN_DIR}/ROVEZ.TBL
              ${QARN_BIN_DIR}/CP932.TXT ${QARN_BIN_DIR}/CP1252.TXT
        DESTINATION ${QARN_INSTALL_PKGDIR})
if(TARGET qarnu_demo_dictionary)
  install(FILES ${QARN_BIN_DIR}/qarnu.dic DESTINATION ${QARN_INSTALL_PKGDIR})
endif()

# Links, the desktop entry and the icon are written at install time, so that
# the entry names the prefix given to "cmake --install --prefix".
set(qarn_desktop_in ${PROJECT_SOURCE_DIR}/programs/qarnu/qarnu.desktop.in)
install(FILES ${PROJECT_SOURCE_DIR}/programs/qarnu/qarnu.svg DESTINATION share/icons/hicolor/scalable/apps)
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/bin\")
  foreach(name ${qarn_commands})
    set(link \"\${root}/bin/\${name}\")
    if(IS_SYMLINK \"\${link}\" OR EXISTS \"\${link}\")
      file(REMOVE \"\${link}\")
    endif()
    file(CREATE_LINK \"../${QARN_INSTALL_PKGDIR}/\${name}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")
  endforeach()
  set(QARN_BIN \"\${CMAKE_INSTALL_PREFIX}/bin\")
  set(QARN_ICON \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/scalable/apps/qarnu.svg\")
  configure_file(\"${qarn_desktop_in}\" \"\${root}/share/applications/qarnu.desktop\" @ONLY)
  message(STATUS \"Installing: \${root}/share/applications/qarnu.desktop\")
")
