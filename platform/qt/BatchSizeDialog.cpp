/*
 * Builds the modal batch size dialog in its constructor: an optional icon beside the wrapped
 * plain-text message, a non-selectable list of refused paths below it, and two fixed-width buttons
 * wired to accept and reject. showEvent then recentres, raises and activates the dialog each time
 * the program itself shows it.
 */
#include "platform/qt/BatchSizeDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {
namespace {
constexpr int kButtonWidth = 100;
constexpr int kIconSize = 32;
constexpr int kMinimumWidth = 440;
constexpr int kMaxVisiblePaths = 8;
}  // namespace

BatchSizeDialog::BatchSizeDialog(QWidget* owner, const QString& caption, const QString& message,
                                 const std::vector<std::string>& refusedPaths, bool uploadEnabled,
                                 const QIcon& icon, const QFont& messageFont)
    : QDialog(owner) {
  setObjectName(QStringLiteral("BatchSizeDialog"));
  setWindowTitle(caption);
  if (!icon.isNull()) setWindowIcon(icon);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  setMinimumWidth(kMinimumWidth);

  auto* top = new QHBoxLayout();
  if (!icon.isNull()) {
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    iconLabel->setPixmap(icon.pixmap(kIconSize, kIconSize));
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    top->addWidget(iconLabel, 0, Qt::AlignTop);
  }
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("message"));
  // Plain text, so a path containing "<" or "&" in the message is shown literally.
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setFont(messageFont);
  message_->setText(message);
  top->addWidget(message_, 1);

  paths_ = new QListWidget(this);
  paths_->setObjectName(QStringLiteral("paths"));
  paths_->setFont(messageFont);
  paths_->setSelectionMode(QAbstractItemView::NoSelection);
  paths_->setFocusPolicy(Qt::NoFocus);
  for (const std::string& path : refusedPaths) paths_->addItem(QString::fromStdString(path));
  // Reserves between 1 and 8 rows: no paths still reserve one, 3 paths three, 20 paths eight with
  // the rest scrolled. With a 13 px font height, 3 rows and a 1 px frame the minimum is 3*15+2+4 =
  // 51 px.
  const int rows = std::max(1, std::min<int>(static_cast<int>(refusedPaths.size()), kMaxVisiblePaths));
  const int rowHeight = QFontMetrics(messageFont).height() + 2;
  paths_->setMinimumHeight(rows * rowHeight + 2 * paths_->frameWidth() + 4);

  upload_ = new QPushButton(QStringLiteral("Hochladen"), this);
  upload_->setObjectName(QStringLiteral("upload"));
  cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancel_->setObjectName(QStringLiteral("cancel"));
  for (QPushButton* button : {upload_, cancel_}) {
    button->setFixedWidth(kButtonWidth);
    // Without auto-default, Enter triggers only the button marked default, not whichever button
    // has focus.
    button->setAutoDefault(false);
  }
  // When nothing would remain to upload, Hochladen is disabled and Abbrechen becomes the default,
  // so Enter cancels.
  upload_->setEnabled(uploadEnabled);
  (uploadEnabled ? upload_ : cancel_)->setDefault(true);
  connect(upload_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(upload_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(paths_, 1);
  layout->addLayout(buttons);
}

void BatchSizeDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as restoring after minimizing; only the
  // program's own show repositions, so a dialog the user moved stays put.
  if (event->spontaneous()) return;
  // Centred over the owner's window, or on the screen when there is no owner.
  QRect area;
  if (QWidget* owner = parentWidget()) {
    QWidget* window = owner->window();
    area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // The area stays invalid only with no owner and no primary screen; then Qt's own placement is
  // kept.
  if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
  raise();
  activateWindow();
}

}  // namespace platform
