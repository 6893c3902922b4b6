# The module object, self-registration, the old-toolbar check, the about box and the property
# page (upload_module), and the loadable module Upload.so with its entry points.
add_library(upload_module STATIC
  Module.cpp
  Registration.cpp
  OldToolbar.cpp
  AboutBox.cpp
  PropertyPage.cpp
)
target_include_directories(upload_module PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(upload_module PUBLIC upload_platform upload_resources upload_widgets Qt6::Widgets)
if(TARGET upload_imaging)
  target_link_libraries(upload_module PUBLIC upload_imaging)
  target_compile_definitions(upload_module PRIVATE UPLOAD_HAVE_IMAGE_LIBRARY)
endif()
target_compile_options(upload_module PRIVATE ${UPLOAD_WARNINGS})

if(TARGET upload_control_lib)
  # build/bin/Upload.so: only the entry points are exported; the static libraries inside keep
  # their symbols to themselves, so a host linking its own copies never mixes them up.
  add_library(Upload MODULE ClassFactory.cpp ModuleEntry.cpp)
  set_target_properties(Upload PROPERTIES PREFIX "" OUTPUT_NAME "Upload")
  target_link_libraries(Upload PRIVATE upload_control_lib upload_module upload_platform_qt)
  target_link_options(Upload PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  target_compile_options(Upload PRIVATE ${UPLOAD_WARNINGS})
endif()
