#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/WindowHandle.h"

#include <QLabel>
#include <QProgressBar>

namespace uploadlist {
class UploadList;
}

namespace panels {

class IBoxOwner;

// The converter box: shown while the images of a run are shrunk into the work folder. Like the
// other boxes, the object lives as long as the control and its window is rebuilt.
class CConverterBox : public QWidget {
  Q_OBJECT

 public:
  CConverterBox(IBoxOwner& owner, QWidget* parent);
  ~CConverterBox() override;

  void CreateWindow();
  void DestroyWindow();
  bool HasWindow() const { return handle_ != 0; }
  platform::WindowHandle Handle() const { return handle_; }

  // Bar at zero, no file line.
  void Reset();
  // Converts the list's images. Answers true on success; on failure the kind and the file name
  // say what failed (1: cancelled at that file, other kinds: it could not be converted).
  bool Convert(uploadlist::UploadList& list, int& failureKind, std::string& failureText);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  IBoxOwner& owner_;
  int16_t controlType_ = 0;
  platform::WindowHandle handle_ = 0;
  QPointer<QWidget> panel_;
  QPointer<QProgressBar> bar_;
  QPointer<QLabel> line_;
};

}  // namespace panels
