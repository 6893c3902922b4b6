# Tests of the module object, registration, the old-toolbar check, the about box and property
# page, and (through dlopen of build/bin/Upload.so) the module's entry points.
upload_add_test(module_tests QT
  SOURCES ModuleTest.cpp RegistrationTest.cpp OldToolbarTest.cpp AboutBoxTest.cpp
  LIBS upload_module)
if(TARGET Upload)
  upload_add_test(module_entry_tests QT SOURCES ClassFactoryTest.cpp LIBS upload_platform ${CMAKE_DL_LIBS})
  add_dependencies(module_entry_tests Upload)
  # Where Upload.so is when the environment does not say (UPLOAD_BIN_DIR wins).
  target_compile_definitions(module_entry_tests PRIVATE
    UPLOAD_DEFAULT_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endif()
