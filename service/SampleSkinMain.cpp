// make-sample-skin FOLDER: writes the sample skin "Kupfer" (1.bmp, 2.bmp, pfeil.bmp, arrow.bmp)
// into FOLDER, for `upload-service --skins FOLDER`.
#include <cstdio>
#include <string>

#include "service/SampleSkin.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample-skin FOLDER\n");
    return 2;
  }
  std::string error;
  if (!service::WriteSampleSkin(argv[1], error)) {
    std::fprintf(stderr, "make-sample-skin: %s\n", error.c_str());
    return 1;
  }
  std::printf("sample skin written to %s\n", argv[1]);
  return 0;
}
