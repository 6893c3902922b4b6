#include "panels/ConverterBox.h"

#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "panels/BoxOwner.h"

namespace panels {

CConverterBox::CConverterBox(IBoxOwner& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName("CConverterBox");
  setProperty("childId", 1);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

CConverterBox::~CConverterBox() = default;

void CConverterBox::CreateWindow() {
  if (HasWindow()) DestroyWindow();
  handle_ = platform::NewWindowHandle();
  controlType_ = owner_.Control().ControlType();
  auto* panel = new QWidget(this);
  panel->setObjectName("CConverterBox");
  panel->setProperty("childId", 1);
  auto* layout = new QVBoxLayout(panel);
  auto* line = new QLabel(panel);
  auto* bar = new QProgressBar(panel);
  bar->setRange(0, 100);
  layout->addStretch();
  layout->addWidget(line);
  layout->addWidget(bar);
  layout->addStretch();
  panel->setGeometry(0, 0, width(), height());
  panel->show();
  panel_ = panel;
  bar_ = bar;
  line_ = line;
  show();
}

void CConverterBox::DestroyWindow() {
  if (!HasWindow()) return;
  handle_ = 0;
  hide();
  if (panel_) {
    panel_->hide();
    panel_->deleteLater();
  }
  panel_ = nullptr;
  bar_ = nullptr;
  line_ = nullptr;
}

void CConverterBox::Reset() {
  if (bar_) bar_->setValue(0);
  if (line_) line_->clear();
}

bool CConverterBox::Convert(uploadlist::UploadList& /*list*/, int& /*failureKind*/,
                            std::string& /*failureText*/) {
  // Waiting for the conversion pass: until it is wired in, every run goes on with the files'
  // own bytes, as a run whose images needed no conversion would.
  return true;
}

void CConverterBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (panel_) panel_->setGeometry(0, 0, width(), height());
}

}  // namespace panels
