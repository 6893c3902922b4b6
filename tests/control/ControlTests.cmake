# Tests of the control object: dispatch, properties, life cycle, the upload sequence and
# persistence. One source file per line.
upload_add_test(control_tests QT
  SOURCES
    DispatchTest.cpp
    PersistenceTest.cpp
    PropertyTableTest.cpp
    UploadCtrlTest.cpp
    UploadRunTest.cpp
  LIBS upload_control_lib)

# The Upload method end to end against a loopback server (the transfer tests' capture server).
upload_add_test(control_upload_tests QT
  SOURCES
    ControlUploadTest.cpp
    ConverterRunTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/transfer/CaptureServer.cpp
  LIBS upload_control_lib PkgConfig::GRAPHICSMAGICKPP)

# The skin bitmaps: cache paths and records, and the downloads against the reference service
# (in-process, free port) and a loopback server for slow and cut replies.
upload_add_test(control_skin_tests QT
  SOURCES
    SkinCacheTest.cpp
    SkinDownloadTest.cpp
  LIBS upload_control_lib upload_service_lib)
