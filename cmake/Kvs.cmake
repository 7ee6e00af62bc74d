# Helpers shared by the subsystem folders.

# kvs_subsystem(<sub> CORE_LIBS ... UI_LIBS ...)
# Builds <sub>_core from the u*.cpp units (QtCore and QtSql only: a widget include there fails to
# compile) and <sub>_ui from the w*.cpp and dw*.cpp units with their .ui forms.
function(kvs_subsystem sub)
  cmake_parse_arguments(ARG "" "" "CORE_LIBS;UI_LIBS" ${ARGN})
  file(GLOB core_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/u*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/u*.h)
  file(GLOB ui_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/w*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/w*.h
                                     ${CMAKE_CURRENT_SOURCE_DIR}/dw*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/dw*.h)
  add_library(${sub}_core STATIC ${core_src})
  target_include_directories(${sub}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${sub}_core PUBLIC Qt6::Core Qt6::Sql ${ARG_CORE_LIBS})
  add_library(${sub}_ui STATIC ${ui_src} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  set_target_properties(${sub}_ui PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/resources/forms)
  target_include_directories(${sub}_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${sub}_ui PUBLIC ${sub}_core Qt6::Widgets ${ARG_UI_LIBS})
endfunction()
