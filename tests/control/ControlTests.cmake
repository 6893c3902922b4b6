# Tests of the control object: dispatch, properties, life cycle, the upload sequence and
# persistence. One source file per line.
upload_add_test(control_tests QT
  SOURCES
    DispatchTest.cpp
    PersistenceTest.cpp
    UploadCtrlTest.cpp
    UploadRunTest.cpp
  LIBS upload_control_lib)
