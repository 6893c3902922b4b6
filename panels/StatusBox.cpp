/*
 * Builds the status strip under the standard panel's transfer list. A first row of labels shows
 * the file count, total size and expected duration, and a second row holds two conversion choices.
 * Update rewrites the first row's values. Layout runs from the constructor, from each resize and
 * from SyncRows; it places both rows and shows each choice only when the upload control's matching
 * conversion property asks for it, moving the picture-size pair left when the file-size pair is
 * hidden. The picture-size index is read from the process's saved setting at construction and
 * written back in the destructor.
 */
#include "panels/StatusBox.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <cstdio>

#include "platform/ProcessValues.h"
#include "platform/UploadControl.h"
#include "transfer/RateEstimate.h"
#include "uploadlist/FormatSize.h"
#include "widgets/DesignFont.h"
#include "widgets/Drawing.h"
#include "widgets/OwnerDrawButton.h"

namespace panels {
namespace {

constexpr char kNoConversion[] = "[nicht anpassen]";
// Index 0 of both lists means no conversion; the picture-size indices are the values
// platform::SizeType holds and SizeTextOfChoice maps to a size.
constexpr const char* kFileSizeItems[] = {kNoConversion, "Max. 100 KB", "Max. 250 KB",
                                          "Max. 500 KB", "Max. 1 MB"};
constexpr const char* kPictureSizeItems[] = {kNoConversion, "Max. 100x100", "Max. 640x480",
                                             "Max. 800x600", "Max. 1024x768"};
// The picture-size items start with "Max. ", which the conversion size leaves out.
constexpr int kSizePrefixLength = 5;

// The two rows of the box.
constexpr int kFirstRowY = 2;
constexpr int kFirstRowHeight = 18;
constexpr int kSecondRowY = 25;
constexpr int kFileSizeLabelHeight = 20;
constexpr int kChoiceWidth = 180;
constexpr int kPictureSizeLabelWidth = 205;

QLabel* MakeLabel(const char* text, int id, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setProperty(widgets::kChildIdProperty, id);
  label->setFont(font);
  return label;
}

QComboBox* MakeChoice(const char* const* items, int count, int id, const QFont& font,
                      QWidget* parent) {
  auto* choice = new QComboBox(parent);
  choice->setProperty(widgets::kChildIdProperty, id);
  choice->setFont(font);
  for (int i = 0; i < count; ++i) choice->addItem(QString::fromUtf8(items[i]));
  return choice;
}

}  // namespace

CStatusBox::CStatusBox(const platform::IUploadControl& control, QWidget* parent)
    : QFrame(parent), control_(control) {
  setObjectName("CStatusBox");
  setProperty(widgets::kChildIdProperty, kStatusBoxId);
  const QFont normal = widgets::MakeDesignFont(widgets::kNormalFont);
  const QFont bold = widgets::MakeDesignFont(widgets::kBoldFont);
  setFont(normal);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, widgets::FromColorRef(platform::BackgroundColor()));
  setPalette(colours);
  setAutoFillBackground(true);
  // A thin border; the children are placed in the box's own coordinates, inside it.
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);

  // "Anzahl:" reuses kCount, so the label and the count carry the same child id.
  countLabel_ = MakeLabel("Anzahl:", StatusBoxIds::kCount, normal, this);
  count_ = MakeLabel("0 Dateien", StatusBoxIds::kCount, normal, this);
  totalLabel_ = MakeLabel("Gesamt:", StatusBoxIds::kTotalLabel, normal, this);
  total_ = MakeLabel("", StatusBoxIds::kTotal, normal, this);
  durationLabel_ = MakeLabel("voraussichtliche Dauer:", StatusBoxIds::kDurationLabel, normal, this);
  duration_ = MakeLabel("0 sec", StatusBoxIds::kDuration, normal, this);
  fileSizeLabel_ = MakeLabel("Dateigrösse", StatusBoxIds::kFileSizeLabel, normal, this);
  fileSizeChoice_ = MakeChoice(kFileSizeItems, static_cast<int>(std::size(kFileSizeItems)),
                               StatusBoxIds::kFileSizeChoice, normal, this);
  // The file-size choice always starts at "[nicht anpassen]"; unlike the picture-size choice it is
  // neither read from nor saved to the process settings.
  fileSizeChoice_->setCurrentIndex(0);
  pictureSizeLabel_ =
      MakeLabel("Automatische Bildumrechnung:", StatusBoxIds::kPictureSizeLabel, bold, this);
  pictureSizeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  pictureSizeChoice_ = MakeChoice(kPictureSizeItems, static_cast<int>(std::size(kPictureSizeItems)),
                                  StatusBoxIds::kPictureSizeChoice, normal, this);
  // A saved 2 selects "Max. 640x480"; a saved 7 or -1 leaves nothing chosen, and
  // CurrentConversionSize then gives an empty text.
  const int saved = platform::SizeType();
  // A saved choice outside the list leaves no item chosen, as an unknown index does.
  pictureSizeChoice_->setCurrentIndex(saved >= 0 && saved < pictureSizeChoice_->count() ? saved
                                                                                        : -1);
  Layout();
}

// Stores the current index, -1 when nothing is chosen, so the constructor restores the same state
// next time.
CStatusBox::~CStatusBox() { platform::SetSizeType(pictureSizeChoice_->currentIndex()); }

void CStatusBox::Update(uint32_t count, uint32_t totalBytes, int seconds) {
  char text[32];
  // Only exactly one file takes the singular; 0 gives "0 Dateien". The buffer holds any 32-bit
  // count in the plural form.
  if (count == 1) {
    std::snprintf(text, sizeof text, "1 Datei");
  } else {
    std::snprintf(text, sizeof text, "%u Dateien", count);
  }
  count_->setText(QString::fromUtf8(text));
  // The total is always formatted in megabytes, whatever its size.
  total_->setText(
      QString::fromStdString(uploadlist::FormatSize(totalBytes, uploadlist::kSizeMegabytes)));
  // A negative duration keeps the previous text, which starts as "0 sec".
  if (seconds >= 0) {
    duration_->setText(QString::fromStdString(transfer::FormatExpectedDuration(seconds)));
  }
}

std::string CStatusBox::SizeTextOfChoice(int index) {
  // Index 0, the -1 of an empty choice and any index past the last item all give an empty text,
  // meaning no conversion.
  if (index <= 0 || index >= static_cast<int>(std::size(kPictureSizeItems))) return {};
  // The pointer skips the "Max. " prefix, which every item after index 0 carries with exactly five
  // characters.
  return std::string(kPictureSizeItems[index] + kSizePrefixLength);
}

std::string CStatusBox::CurrentConversionSize() const {
  return SizeTextOfChoice(pictureSizeChoice_->currentIndex());
}

void CStatusBox::SyncRows() { Layout(); }

void CStatusBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Layout();
}

void CStatusBox::Layout() {
  // The first row uses fixed x positions from 5 to 660 pixels, whatever the box's width.
  countLabel_->setGeometry(5, kFirstRowY, 60, kFirstRowHeight);
  count_->setGeometry(65, kFirstRowY, 145, kFirstRowHeight);
  totalLabel_->setGeometry(210, kFirstRowY, 60, kFirstRowHeight);
  total_->setGeometry(270, kFirstRowY, 120, kFirstRowHeight);
  durationLabel_->setGeometry(390, kFirstRowY, 180, kFirstRowHeight);
  duration_->setGeometry(570, kFirstRowY, 90, kFirstRowHeight);

  // The second row's controls take the combo box's preferred height so their text fits.
  const int choiceHeight = pictureSizeChoice_->sizeHint().height();
  int x = 5;
  const bool quality = control_.ConversionQualityActive() != 0;
  if (quality) {
    fileSizeLabel_->setGeometry(5, kSecondRowY, 150, kFileSizeLabelHeight);
    fileSizeChoice_->setGeometry(155, kSecondRowY, kChoiceWidth, choiceHeight);
    // With the file-size pair shown (155 + 180 = 335) the picture-size pair starts at 340;
    // otherwise it starts at 5.
    x = 340;
  }
  // Visibility is set on every pass, so SyncRows also hides a row whose property was turned off; a
  // hidden row keeps its last geometry.
  fileSizeLabel_->setVisible(quality);
  fileSizeChoice_->setVisible(quality);

  const bool pictureSize = control_.ConversionSizeType() > 0;
  if (pictureSize) {
    pictureSizeLabel_->setGeometry(x, kSecondRowY, kPictureSizeLabelWidth, choiceHeight);
    // The choice follows its 205-pixel label: at x 545 with both pairs shown, or 210 alone.
    pictureSizeChoice_->setGeometry(x + kPictureSizeLabelWidth, kSecondRowY, kChoiceWidth,
                                    choiceHeight);
  }
  pictureSizeLabel_->setVisible(pictureSize);
  pictureSizeChoice_->setVisible(pictureSize);
}

}  // namespace panels
