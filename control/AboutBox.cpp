/*
 * Builds the about dialog with every widget placed in dialog units converted to pixels, and draws
 * the control's icon with QPainter. ShowAboutBox hands the dialog to the presenter kept in a
 * function-local static, or runs it modally when none is installed. The dialog lives on
 * ShowAboutBox's stack, so a presenter can use it only during its call.
 */
#include "control/AboutBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace control {
namespace {

// Constructed on first use; an empty std::function means the default modal exec().
AboutBoxPresenter& Presenter() {
  static AboutBoxPresenter presenter;
  return presenter;
}

// Our icon: a blue tile with a white upward arrow.
QPixmap UploadIcon(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2A, 0x5B, 0xA8));
  // The 0.5 offset and the size reduced by 1 keep the antialiased edge of the 4-pixel-radius tile
  // inside the pixmap.
  painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0), 4, 4);
  QPainterPath arrow;
  const double w = width, h = height;
  // Points are fractions of the size so the arrow scales: tip at top centre (15% height), head
  // from 15% to 85% width at mid height, shaft from 38% to 62% width down to 85% height.
  arrow.moveTo(w * 0.5, h * 0.15);
  arrow.lineTo(w * 0.85, h * 0.5);
  arrow.lineTo(w * 0.62, h * 0.5);
  arrow.lineTo(w * 0.62, h * 0.85);
  arrow.lineTo(w * 0.38, h * 0.85);
  arrow.lineTo(w * 0.38, h * 0.5);
  arrow.lineTo(w * 0.15, h * 0.5);
  arrow.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(arrow);
  return pixmap;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("About Upload Control"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QFont dialogFont(QStringLiteral("MS Sans Serif"));
  dialogFont.setStyleHint(QFont::SansSerif);
  dialogFont.setPixelSize(11);
  setFont(dialogFont);
  // 260 by 55 units give 390 by 89 pixels (55 * 13 / 8 = 89 in integer arithmetic).
  setFixedSize(DluX(260), DluY(55));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setGeometry(DluX(10), DluY(10), DluX(21), DluY(20));
  // The pixmap is drawn at the label's own size, 31 by 32 pixels.
  icon->setPixmap(UploadIcon(DluX(21), DluY(20)));

  version_ = new QLabel(QStringLiteral("Upload Control, Version 1.0.28.0"), this);
  version_->setGeometry(DluX(40), DluY(10), DluX(170), DluY(8));

  notice_ = new QLabel(QStringLiteral("Copyright (C) 2026 QUENTO"), this);
  notice_->setGeometry(DluX(40), DluY(25), DluX(120), DluY(15));
  notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setGeometry(DluX(221), DluY(7), DluX(32), DluY(14));
  ok_->setDefault(true);
  // Clicking accepts the dialog, which ends exec() with Accepted.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("201"));
  combo_->setEditable(true);
  combo_->setGeometry(DluX(167), DluY(25), DluX(60), DluY(14));
}

QIcon ControlIcon(int size) { return QIcon(UploadIcon(size, size)); }

// Moving in an empty function restores the default modal display.
void SetAboutBoxPresenter(AboutBoxPresenter presenter) { Presenter() = std::move(presenter); }

void ShowAboutBox(QWidget* owner) {
  // The active window may itself be nullptr, leaving the dialog without an owner.
  if (!owner) owner = QApplication::activeWindow();
  CAboutDlg dialog(owner);
  if (Presenter()) {
    // The presenter must not keep the reference: the dialog is destroyed when this function
    // returns.
    Presenter()(dialog);
    return;
  }
  dialog.exec();
}

}  // namespace control
