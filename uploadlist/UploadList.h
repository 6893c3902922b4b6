#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ControlValues.h"
#include "platform/WindowHandle.h"
#include "uploadlist/ExtensionLists.h"
#include "uploadlist/UploadEntry.h"

namespace platform {
class IUploadControl;
}

namespace uploadlist {

// The files chosen for upload, keyed by display name in byte order, with the admission rules
// applied while adding and the server check's verdicts. Sends no notifications: whoever changes
// it refreshes its own view. Used on the UI thread only; it has no lock.
class UploadList {
 public:
  using Entries = std::map<std::string, UploadEntry>;

  // Every caller passes directory mode -1; controlType starts at 0, maxImageSizeMB at 4.
  explicit UploadList(int16_t directoryMode = platform::DirectoryMode::kNone);
  virtual ~UploadList();
  UploadList(const UploadList&) = delete;
  UploadList& operator=(const UploadList&) = delete;

  // Shows the wrong-extension notice for the files refused since the last call (nothing in the
  // drop-zone control) and forgets them. Answers true when nothing had been refused.
  virtual bool ShowRefusedNotice(platform::WindowHandle parent);
  // Adds one file, or a folder walked to any depth, through the admission rules. `parent` owns
  // the notices shown at once (4 GB, folder, single image); refusals by extension and by the
  // per-file size limit are gathered for ShowRefusedNotice and ShowTooLargeNotice. A path that is
  // neither a regular file nor a folder is ignored. Inside a walk, links to folders are not
  // followed, so a link back up the tree cannot loop.
  virtual void Add(platform::WindowHandle parent, const std::string& path, bool topLevel);
  virtual void Remove(const std::string& key);
  virtual void RemoveAll();
  virtual uint32_t GetCount() const;
  // Sums of the entries' sizes, in 32 bits as the status box shows them (they wrap past 4 GB;
  // see GetTotalUploadSize64 for a byte count to announce on the wire).
  virtual uint32_t GetTotalSize() const;
  // Sum of (converted ? convertedSize : size): the bytes an upload sends.
  virtual uint32_t GetTotalUploadSize() const;
  // Traversal: ResetIteration, then GetNext until it answers false. Do not add during a
  // traversal; removing is safe (the cursor moves past a removed entry).
  virtual void ResetIteration();
  virtual bool GetNext(std::string& key, UploadEntry*& entry);
  virtual void SetExtensionList(const std::string& text, int index);
  virtual void RemoveExtension(const std::string& text, int index);
  virtual void ClearExtensionList(int index);
  virtual void SetDirectoryMode(int16_t directoryMode);
  virtual int16_t GetDirectoryMode() const;
  virtual void SetBatchCheckResult(int32_t code, const std::string& text);
  virtual void GetBatchCheckResult(int32_t& code, std::string& text) const;
  // Gives the verdict to the first entry (in key order) whose fileName or relativeName (for a
  // converted entry: uploadFileName or convertedRelativeName) equals `name` exactly.
  virtual bool SetCheckResultByName(const std::string& name, int32_t code,
                                    const std::string& message);
  // Removes every entry whose checkCode is not 0, including entries the check never reported.
  virtual void RemoveFilesWithError();
  // Removes every entry whose path is one of `paths` (exact comparison).
  virtual void RemoveFiles(const std::vector<std::string>& paths);
  virtual std::string GetExtensionListText(int index) const;

  void SetLastFileCheckResult(int32_t code, const std::string& text);
  void GetLastFileCheckResult(int32_t& code, std::string& text) const;
  void SetFileErrorRecords(const std::string& text);
  const std::string& GetFileErrorRecords() const { return fileErrorRecords_; }
  void SetControlType(int16_t controlType) { controlType_ = controlType; }
  int16_t GetControlType() const { return controlType_; }
  void SetMaxImageSize(int32_t megabytes) { maxImageSizeMB_ = megabytes; }
  int32_t GetMaxImageSize() const { return maxImageSizeMB_; }
  // Shows the per-file size notice (drop-zone control only) for the files refused since the last
  // call, and forgets them in every case.
  void ShowTooLargeNotice(platform::WindowHandle parent);

  // Copies the control's ControlType and MaxImageSize and refills the three extension lists from
  // ExtAllow, ExtDeny and ConvertExtAllow (each cleared first), as the transfer area does when it
  // is created.
  void ApplyControlProperties(const platform::IUploadControl& control);

  // The 64-bit sum of the bytes an upload sends; never wraps.
  uint64_t GetTotalUploadSize64() const;
  // The entry with this key, or nullptr.
  UploadEntry* Find(const std::string& key);
  const UploadEntry* Find(const std::string& key) const;
  // Read-only view of the entries in key order, for painting and summing.
  const Entries& GetEntries() const { return entries_; }
  const ExtensionLists& GetExtensionLists() const { return extensions_; }
  bool IsExtensionRefused(const std::string& fileName) const;
  bool IsConvertible(const std::string& path) const;
  // Full paths refused by extension, each followed by "\r\n", not yet reported.
  const std::string& GetRefusedNames() const { return refusedNames_; }
  // Full paths refused by the per-file size limit, not yet reported.
  const std::vector<std::string>& GetTooLargeNames() const { return tooLargeNames_; }

 private:
  void AddFolder(platform::WindowHandle parent, const std::string& folder);
  void AddFile(platform::WindowHandle parent, const std::string& path);
  Entries::iterator Erase(Entries::iterator position);

  Entries entries_;
  Entries::iterator cursor_;
  ExtensionLists extensions_;
  // Index of the last "/" of the top-level folder being walked; -1 for a single file.
  long baseIndex_ = -1;
  // Folders being walked; members of a walk get relative names with "\" between folders.
  int walkDepth_ = 0;
  int16_t directoryMode_ = platform::DirectoryMode::kNone;
  int16_t controlType_ = 0;
  int32_t maxImageSizeMB_ = 4;
  int32_t batchCheckCode_ = 0;
  int32_t lastFileCheckCode_ = 0;
  std::string batchCheckText_;
  std::string lastFileCheckText_;
  std::string fileErrorRecords_;
  std::string refusedNames_;
  std::vector<std::string> tooLargeNames_;
};

}  // namespace uploadlist
