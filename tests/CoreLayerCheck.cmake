# Fails when a source of the core folders (no Qt: uploadlist/, transfer/, resources/,
# imaging/ and platform/ without their qt/ folders) includes a Qt header or a header of the Qt
# side (a qt/ folder, panels/, widgets/, control/, host/), or declares a Qt object.
#   cmake -DSOURCE_DIR=<tree> -P CoreLayerCheck.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(core_folders uploadlist transfer resources imaging platform)
# <QString>, <QtCore/QString>, <qstring.h>, "imaging/qt/DIBPainter.h", "panels/ConverterBox.h"
set(qt_include "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z0-9_]*(/[^>\"]*)?|q[a-z0-9_]*\\.h|[A-Za-z]+/qt/[^>\"]*|(panels|widgets|control|host)/[^>\"]*)[>\"]")
set(qt_macro "^[ \t]*(Q_OBJECT|Q_GADGET|Q_PROPERTY|Q_SIGNALS|Q_SLOTS|signals:|slots:)")

set(sources)
foreach(folder IN LISTS core_folders)
  file(GLOB_RECURSE found LIST_DIRECTORIES false
    "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp"
    "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.cc")
  list(APPEND sources ${found})
endforeach()
list(FILTER sources EXCLUDE REGEX "/(imaging|platform)/qt/")

set(breaches)
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "${qt_include}|${qt_macro}")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    string(STRIP "${line}" line)
    list(APPEND breaches "${name}: ${line}")
  endforeach()
endforeach()

list(LENGTH sources count)
if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "The core folders must not use Qt:\n  ${text}")
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "No core sources under ${SOURCE_DIR}")
endif()
message(STATUS "${count} core sources, none uses Qt")
