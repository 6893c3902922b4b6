// make-demo-files FOLDER: writes the demo page's sample photos and files into FOLDER.
#include <cstdio>
#include <string>

#include "host/demo/DemoPhotos.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-demo-files FOLDER\n");
    return 2;
  }
  std::string error;
  if (!host::WriteDemoFiles(argv[1], error)) {
    std::fprintf(stderr, "make-demo-files: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
