#include "uploadlist/ConvertAll.h"

#include <vector>

#include "platform/CancelRegistry.h"
#include "platform/ControlValues.h"
#include "uploadlist/AdmissionRules.h"
#include "uploadlist/UploadList.h"

namespace uploadlist {
namespace {

using Variant = platform::ControlType;

}  // namespace

int ConvertAll(IConversionHost& host, uploadlist::UploadList& list, std::string& currentName,
               int& cancelled) {
  const Variant variant = platform::ControlTypeOf(host.ControlType());
  host.ClearCancelRequest();

  std::string boxText;
  int sizeType = 0;
  if (variant == Variant::SingleImage) {
    boxText = kSingleImageBox;
    sizeType = kSingleImageSizeType;
  } else {
    boxText = variant == Variant::DropZone ? host.ConversionSize() : host.CurrentConversionSize();
    sizeType = host.ConversionSizeType();
    if (sizeType == 0) return 1;
  }

  // Copied now: the host may be gone after a pump, and only the registry is read then.
  const std::string cancelKey = host.CancelKey();
  const int count = static_cast<int>(list.GetCount());
  const uint32_t total = list.GetTotalSize();
  int index = 1;
  int position = 100;
  host.SetProgressRange(variant == Variant::DropZone ? kDropZoneProgressRange : kProgressRange);
  host.SetProgressPosition(0, 0);

  // False when the pass must stop: the control was closed (before or during the pump) or the
  // user cancelled.
  auto keepGoing = [&]() {
    if (platform::IsCancelled(cancelKey) != 0) return false;
    host.PumpPendingMessages();
    if (platform::IsCancelled(cancelKey) != 0) return false;
    if (host.IsCancelRequested()) {
      cancelled = 1;
      return false;
    }
    return true;
  };
  auto setPosition = [&host](int value) { host.SetProgressPosition(value, value); };

  // The walk goes over the keys as they stand now, and an entry is looked up again after every
  // pump: the page may add, remove or even start another pass in there, and a held entry or the
  // list's own cursor would then point into what is gone.
  std::vector<std::string> keys;
  {
    std::string key;
    uploadlist::UploadEntry* entry = nullptr;
    list.ResetIteration();
    while (list.GetNext(key, entry)) keys.push_back(key);
  }

  std::vector<std::string> nonImages;
  for (const std::string& key : keys) {
    uploadlist::UploadEntry* entry = list.Find(key);
    if (entry == nullptr) {
      ++index;
      position += 100;
      continue;
    }
    currentName = key;
    host.SetProgressText(key, entry->GetSize(), total, index, count);
    // The picture area is measured before the image test, so that the file is decoded once for
    // the test, the thumbnail and the copy.
    int width = 0;
    int height = 0;
    if (variant == Variant::Standard) host.GetPictureSize(width, height);
    entry->ExpectConversion(boxText, sizeType, host.ScaleDynamic(), width, height);
    if (entry->IsImage()) {
      if (variant == Variant::Standard) host.ShowThumbnail(entry->MakeThumbnail(width, height));
      setPosition(position / count);
      if (!keepGoing()) return 0;
      entry = list.Find(key);
      if (entry != nullptr && entry->CreateConvertedCopy(boxText, sizeType, host.ScaleDynamic(),
                                                         host.ConvertSize()) == 0) {
        // The standard and drop-zone controls upload the file's own bytes instead.
        cancelled = 0;
        if (variant == Variant::SingleImage) return 0;
      }
      setPosition((position + 50) / count);
    } else if (variant == Variant::Standard) {
      host.HideThumbnail();
    } else if (variant == Variant::DropZone) {
      setPosition(position / count);
      setPosition((position + 50) / count);
      nonImages.push_back(entry->GetPath());
    }
    if (!keepGoing()) return 0;
    ++index;
    position += 100;
  }

  if (!nonImages.empty()) {
    uploadlist::ShowNotImageNotice(host.Owner(), nonImages);
    list.RemoveFiles(nonImages);
  }
  return 1;
}

}  // namespace uploadlist
