#pragma once

#include <QFrame>
#include <cstdint>
#include <string>

class QComboBox;
class QLabel;

namespace platform {
class IUploadControl;
}

namespace panels {

// The child id of the status box inside the standard transfer-area panel.
inline constexpr int kStatusBoxId = 1036;

// The child ids of the status box's windows ("Anzahl:" and the count share theirs).
struct StatusBoxIds {
  static constexpr int kCount = 1029;
  static constexpr int kTotalLabel = 1030;
  static constexpr int kTotal = 1031;
  static constexpr int kDurationLabel = 1032;
  static constexpr int kDuration = 1033;
  static constexpr int kFileSizeChoice = 1034;
  static constexpr int kPictureSizeChoice = 1035;
  static constexpr int kFileSizeLabel = 1051;
  static constexpr int kPictureSizeLabel = 1052;
};

// The strip under the standard panel's transfer list: how many files the list holds, their
// total size and their expected upload time, and the two conversion choices (a target file
// size, shown when ConversionQualityActive is set, and a target picture size, shown when
// ConversionSizeType is above 0). The picture-size choice starts at the process's saved size
// choice and is saved back as that choice when the box goes. UI thread only.
class CStatusBox : public QFrame {
  Q_OBJECT

 public:
  CStatusBox(const platform::IUploadControl& control, QWidget* parent);
  ~CStatusBox() override;

  // The figures of the transfer list; a negative duration leaves the duration text as it was.
  void Update(uint32_t count, uint32_t totalBytes, int seconds);
  // The chosen picture size without its "Max. " ("1024x768"); empty for "[nicht anpassen]".
  std::string CurrentConversionSize() const;
  // The conversion size the picture-size choice with that index gives; empty for index 0
  // ("[nicht anpassen]") and for an index outside the list.
  static std::string SizeTextOfChoice(int index);
  // Shows or hides the two choice rows after a change of the conversion properties.
  void SyncRows();

  QLabel* CountText() const { return count_; }
  QLabel* TotalText() const { return total_; }
  QLabel* DurationText() const { return duration_; }
  QComboBox* FileSizeChoice() const { return fileSizeChoice_; }
  QComboBox* PictureSizeChoice() const { return pictureSizeChoice_; }
  QLabel* FileSizeLabel() const { return fileSizeLabel_; }
  QLabel* PictureSizeLabel() const { return pictureSizeLabel_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();

  const platform::IUploadControl& control_;
  QLabel* countLabel_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* durationLabel_ = nullptr;
  QLabel* duration_ = nullptr;
  QLabel* fileSizeLabel_ = nullptr;
  QComboBox* fileSizeChoice_ = nullptr;
  QLabel* pictureSizeLabel_ = nullptr;
  QComboBox* pictureSizeChoice_ = nullptr;
};

}  // namespace panels
