/*
 * Builds one progress strip: a gradient bar and plain-text labels laid out per strip family, plus
 * free helpers that pick a family and place the first row. The setters (SetRange, SetProgress,
 * SetRemaining, SetFile, Clear) only store what the windows are to show and call MarkPending,
 * which fires the pending notify once until the next Present. Present copies each stored value to
 * its window only where it differs, so many reports between two frames cost at most one change per
 * window. SetProgress asks the bar-text gate whether to renew the percent text and whether to move
 * the bar; SetRange resets that gate.
 */
#include "panels/ProgressStrip.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <climits>

#include "platform/ControlValues.h"
#include "platform/ProcessValues.h"
#include "uploadlist/FormatSize.h"
#include "widgets/DesignFont.h"
#include "widgets/Drawing.h"
#include "widgets/GradientProgress.h"
#include "widgets/OwnerDrawButton.h"

namespace panels {
namespace {

constexpr int kRowHeight = 15;
constexpr int kSecondRowY = 25;
constexpr int kSecondRowHeight = 25;
constexpr int kNarrowWidth = 75;
// The drop-zone family's first row: small labels above the bar.
constexpr int kDropZoneRowHeight = 12;
constexpr int kDropZoneTimeWidth = 80;
constexpr int kDropZoneNameWidth = 110;
// The drop-zone family shows this many characters of a file name, then "...".
constexpr int kDropZoneNameCharacters = 12;
// Files below this size show their size in kilobytes in the drop-zone family.
constexpr uint32_t kDropZoneKilobyteLimit = 1048576;

// The byte count is passed, so the whole std::string is converted, embedded zero bytes included.
QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

// The platform's labels break lines at "\r\n"; a QLabel at "\n".
QString LabelText(const std::string& text) {
  QString shown = Utf8(text);
  // A single-image batch line such as "a.jpg...   \r\n(Datei 2 von 3)" thus shows as two lines.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// The first `characters` characters of `name` and "..." when it is longer (a surrogate pair is
// never split).
QString Shortened(const QString& name, int characters) {
  // For example "Sommerurlaub_am_See.jpg" with 12 characters becomes "Sommerurlaub...".
  if (name.size() <= characters) return name;
  int cut = characters;
  // Keeping a high surrogate as the last unit would drop its low half, so one unit fewer is kept.
  if (name.at(cut - 1).isHighSurrogate()) --cut;
  return name.left(cut) + QStringLiteral("...");
}

// "Datei 2 von 3" and the like: the file's position (from 1) and the number of files.
std::string FileCount(const char* before, int position, int count, const char* after) {
  // FileCount("(Datei ", 2, 3, ")") gives "(Datei 2 von 3)"; callers pass the 0-based position
  // plus 1.
  return before + std::to_string(position) + " von " + std::to_string(count) + after;
}

// A one-line label whose text, when wider than the label, is shown from its start and cut with
// an ellipsis instead of in the middle of a letter, or at both ends when centred (the single
// image's percent label is 85 pixels wide, the drop zone's file name label 110).
class CEllipsisLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QFontMetrics metrics(font());
    // Text that fits is left to QLabel, which honours the label's alignment.
    if (metrics.horizontalAdvance(text()) <= contentsRect().width()) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Only wider text is drawn by hand, at the contents' left top in the foreground colour, with
    // its end replaced by an ellipsis.
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(text(), Qt::ElideRight, contentsRect().width()));
  }
};

void Place(QWidget* widget, int x, int y, int width, int height) {
  // A strip narrower than the fixed offsets would give negative sizes; they are clamped to 0. A
  // label the family never made is null and skipped.
  if (widget) widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

}  // namespace

StripFamily StripFamilyOf(platform::ControlType type) {
  // Every other control type falls to the standard family.
  switch (type) {
    case platform::ControlType::SingleImage:
      return StripFamily::SingleImage;
    case platform::ControlType::DropZone:
      return StripFamily::DropZone;
    default:
      return StripFamily::Standard;
  }
}

StripFamily StripFamilyOf(int16_t controlType) {
  return StripFamilyOf(platform::ControlTypeOf(controlType));
}

void PlaceStripBarRow(StripFamily family, int width, QWidget* bar, QWidget* percent,
                      QWidget* timeCaption, QWidget* time) {
  const int w = width;
  switch (family) {
    // The standard row keeps 400 pixels on the right for texts: at width 600 the bar spans 5 to
    // 200, percent 205 to 320, caption 325 to 440, time 445 to 600.
    case StripFamily::Standard:
      Place(bar, 5, 5, w - 405, kRowHeight);
      Place(percent, w - 395, 5, 115, kRowHeight);
      Place(timeCaption, w - 275, 5, 115, kRowHeight);
      Place(time, w - 155, 5, 155, kRowHeight);
      break;
    case StripFamily::SingleImage:
      // The texts sit above a 10-pixel bar at y 25.
      Place(bar, 5, 25, w - 10, 10);
      Place(percent, 5, 5, 85, kRowHeight);
      Place(timeCaption, 95, 5, 35, kRowHeight);
      Place(time, 135, 5, w - 135, kRowHeight);
      break;
    case StripFamily::DropZone:
      // The bar sits under the 12-pixel label row; the time takes the last 80 pixels. Percent and
      // caption are not placed.
      Place(bar, 5, 15, w - 5, kRowHeight);
      Place(time, w - kDropZoneTimeWidth, 2, kDropZoneTimeWidth, kDropZoneRowHeight);
      break;
  }
}

QColor StripBarBackground(const QColor& background) {
  // Only red, green and blue are compared: QColor::rgb reports alpha as opaque.
  return background.rgb() == QColor(Qt::white).rgb() ? kStripWhiteReplacement : background;
}

CProgressStrip::CProgressStrip(StripFamily family, StripKind kind, QWidget* parent)
    : QWidget(parent), family_(family), kind_(kind) {
  const bool batch = kind == StripKind::Batch;
  setObjectName(batch ? "progressorPanelAll" : "progressorPanelSingle");
  setProperty(widgets::kChildIdProperty, batch ? kBatchStripId : kFileStripId);
  const QColor backgroundColor = widgets::FromColorRef(platform::BackgroundColor());
  // A single-image strip paints white, yet its bar's background below still comes from the process
  // colour.
  background_ = family == StripFamily::SingleImage ? QColor(Qt::white) : backgroundColor;
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Until SetFile runs, the percent text ends with a formatted size of 0.
  totalSizeText_ = uploadlist::FormatSize(0, uploadlist::kSizeMegabytes);

  bar_ = new widgets::GradientProgress(this);
  bar_->setProperty(widgets::kChildIdProperty, kStripBarId);
  bar_->SetStartColor(kStripBarStart);
  bar_->SetEndColor(kStripBarEnd);
  bar_->SetBkColor(StripBarBackground(backgroundColor));
  bar_->setTextVisible(false);

  percent_ = MakeLabel(kStripPercentId, QString(), new CEllipsisLabel(this));
  const char* caption = family == StripFamily::SingleImage ? "Zeit:" : "verbleibende Zeit:";
  timeCaption_ = MakeLabel(kStripTimeCaptionId, QString::fromUtf8(caption));
  time_ = MakeLabel(kStripTimeId);
  // A child id of -1 leaves the labels without the child-id property.
  narrow_ = MakeLabel(-1);
  wide_ = MakeLabel(-1);
  // The counter label is where the drop-zone family writes "(Datei %d von %d)"; it stays hidden
  // in every family, as the file line says all there is to say.
  narrow_->hide();
  if (family == StripFamily::DropZone) {
    percent_->hide();
    timeCaption_->hide();
    wide_->hide();
    // Right alignment makes the time end at the strip's right edge.
    time_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    sendingCaption_ = MakeLabel(-1, QString::fromUtf8("Übertrage:"));
    sendingName_ = MakeLabel(-1, QString(), new CEllipsisLabel(this));
    sendingName_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  }
  // Placed once now for the starting width; resizeEvent places again.
  Layout();
}

CProgressStrip::~CProgressStrip() = default;

QLabel* CProgressStrip::MakeLabel(int childId, const QString& text, QLabel* made) {
  QLabel* label = made ? made : new QLabel(this);
  // Plain text keeps characters such as "<" in file names from being read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFont(widgets::MakeDesignFont(widgets::kNormalFont));
  if (childId >= 0) label->setProperty(widgets::kChildIdProperty, childId);
  label->setText(text);
  return label;
}

void CProgressStrip::Layout() {
  const int w = width();
  PlaceStripBarRow(family_, w, bar_, percent_, timeCaption_, time_);
  switch (family_) {
    case StripFamily::Standard:
      Place(narrow_, 5, kSecondRowY, kNarrowWidth, kSecondRowHeight);
      Place(wide_, 5, kSecondRowY, w - 5, kSecondRowHeight);
      break;
    case StripFamily::SingleImage:
      Place(narrow_, 5, kSecondRowY, kNarrowWidth, kSecondRowHeight);
      Place(wide_, 5, 40, w - 5, kSecondRowHeight);
      break;
    case StripFamily::DropZone: {
      // Integer halving comes first: width 400 or 401 gives a = 210, so the caption spans 5 to 210
      // and the name starts at 210.
      const int a = static_cast<int>((w / 2) * 1.25 - 40);
      Place(sendingCaption_, 5, 2, a - 5, kDropZoneRowHeight);
      Place(sendingName_, a, 2, kDropZoneNameWidth, kDropZoneRowHeight);
      Place(narrow_, 5, kSecondRowY, kNarrowWidth, kSecondRowHeight);
      Place(wide_, 5, kSecondRowY, w - 5, kSecondRowHeight);
      break;
    }
  }
}

int32_t CProgressStrip::BarPosition(uint32_t value) const {
  // The value is clamped to the range, then shifted: with range 3,000,000,000 (shift 1), a value
  // of 4,000,000,000 gives position 1,500,000,000.
  const uint32_t position = std::min(value, gate_.Range()) >> barShift_;
  return static_cast<int32_t>(position);
}

void CProgressStrip::SetRange(uint32_t range) {
  gate_.Reset(range);
  // One bit is always enough, as the largest uint32 halved fits an int32.
  barShift_ = range > static_cast<uint32_t>(INT32_MAX) ? 1 : 0;
  barMaximum_ = static_cast<int32_t>(range >> barShift_);
  barPosition_ = 0;
  percentText_.clear();
  // The bar's own range is set in Present, before its position.
  rangeChanged_ = true;
  MarkPending();
}

void CProgressStrip::SetProgress(int percent, uint32_t value) {
  const transfer::BarTextGate::Decision decision = gate_.Update(value);
  if (decision.renewText) {
    ++textRenewals_;
    percentText_ =
        percent < 0 ? QString() : Utf8(transfer::FormatPercentText(percent, totalSizeText_));
  }
  if (decision.moveBar) {
    ++barMoves_;
    barPosition_ = BarPosition(value);
  }
  // A step that neither renews nor moves marks nothing, so no frame is requested.
  if (decision.renewText || decision.moveBar) MarkPending();
}

void CProgressStrip::SetRemaining(int seconds) {
  // Every negative value becomes -1, so -5 followed by -1 counts as unchanged and makes no text.
  if (seconds < 0) seconds = -1;
  // Most steps leave the shown time as it was: no text is made for them.
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  timeText_ = Utf8(transfer::FormatRemainingTime(seconds));
  MarkPending();
}

void CProgressStrip::SetFile(const std::string& name, uint32_t fileSize, uint32_t batchTotal,
                             int position, int count) {
  const bool batch = kind_ == StripKind::Batch;
  const std::string counter = FileCount("(Datei ", position + 1, count, ")");
  switch (family_) {
    case StripFamily::Standard:
      // Standard: the batch strip shows "Datei 2 von 3...", the file strip the name.
      wideText_ =
          batch ? LabelText(FileCount("Datei ", position + 1, count, "...")) : LabelText(name);
      break;
    case StripFamily::SingleImage:
      wideText_ = batch ? LabelText(name + "...   \r\n" + counter) : LabelText(name);
      break;
    case StripFamily::DropZone:
      // The drop-zone family writes the sending line and the counter; the counter label stays
      // hidden.
      sendingText_ =
          QString::fromUtf8("Übertrage: ") + Shortened(Utf8(name), kDropZoneNameCharacters);
      narrowText_ = LabelText(counter);
      break;
  }
  const uint32_t shownTotal = batch ? batchTotal : fileSize;
  // Here the file's size is shown, not the batch total: 500,000 bytes in kilobytes, 1,048,576 and
  // more in megabytes.
  if (family_ == StripFamily::DropZone && batch) {
    totalSizeText_ = uploadlist::FormatSize(fileSize, fileSize < kDropZoneKilobyteLimit
                                                          ? uploadlist::kSizeKilobytes
                                                          : uploadlist::kSizeMegabytes);
  } else {
    totalSizeText_ = uploadlist::FormatSize(shownTotal, uploadlist::kSizeMegabytes);
  }
  MarkPending();
}

void CProgressStrip::Clear() {
  // The gate is reset with its own range, so its memory clears while the range, barMaximum_ and
  // the bar's range stay.
  gate_.Reset(gate_.Range());
  barPosition_ = 0;
  percentText_.clear();
  shownSeconds_ = -1;
  timeText_.clear();
  wideText_.clear();
  narrowText_.clear();
  sendingText_.clear();
  MarkPending();
}

void CProgressStrip::MarkPending() {
  // Only the first change since the last Present notifies; later ones just add to what waits.
  if (pending_) return;
  pending_ = true;
  if (pendingNotify_) pendingNotify_();
}

bool CProgressStrip::Present() {
  if (!pending_) return false;
  // Cleared before the windows are touched, so a setter reached meanwhile marks the strip again.
  pending_ = false;
  bool changed = false;
  if (rangeChanged_) {
    rangeChanged_ = false;
    // The range goes first so the following position is taken against the new range.
    bar_->SetRange(0, barMaximum_);
    changed = true;
  }
  // Compared with the bar's own position, so an unchanged value is not set again.
  if (bar_->Pos() != barPosition_) {
    bar_->SetPos(barPosition_);
    changed = true;
  }
  auto show = [&changed](QLabel* label, const QString& text) {
    // Null labels, such as the sending name outside the drop zone, are skipped, as are texts
    // already shown.
    if (!label || label->text() == text) return;
    label->setText(text);
    changed = true;
  };
  show(percent_, percentText_);
  show(time_, timeText_);
  show(wide_, wideText_);
  show(narrow_, narrowText_);
  show(sendingName_, sendingText_);
  return changed;
}

void CProgressStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The base handler runs first; then the children are placed for the new width.
  Layout();
}

void CProgressStrip::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // With WA_OpaquePaintEvent set the strip must fill its whole damaged area itself; the children
  // paint their own parts.
  painter.fillRect(event->rect(), background_);
}

}  // namespace panels
