/*
 * Builds the fixed-size property page widget with one word-wrapped placeholder label. Sizes and
 * positions come from CAboutDlg::DluX and DluY, and the caption comes from string table entry
 * kStringPageGeneral.
 */
#include "control/PropertyPage.h"

#include <QLabel>
#include <algorithm>

#include "control/AboutBox.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace control {

CUploadPropPage::CUploadPropPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CUploadPropPage"));
  setWindowTitle(PageCaption());
  QFont dialogFont(QStringLiteral("MS Sans Serif"));
  dialogFont.setStyleHint(QFont::SansSerif);
  dialogFont.setPixelSize(11);
  setFont(dialogFont);
  // The page's size is fixed, so the label placed below must fit inside DluX(250) by DluY(62).
  setFixedSize(CAboutDlg::DluX(250), CAboutDlg::DluY(62));
  text_ = new QLabel(
      QString::fromUtf8("ZU ERLEDIGEN: Steuerelemente zum Bearbeiten der Eigenschaften von Upload "
                        "Control in dieses Dialogfeld platzieren."),
      this);
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The placeholder keeps its place; fonts wider than the dialog font get the lines they need.
  const int width = CAboutDlg::DluX(229);
  // heightForWidth gives the wrapped text's height at that width; the larger of it and DluY(16) is
  // used.
  const int height = std::max(CAboutDlg::DluY(16), text_->heightForWidth(width));
  text_->setGeometry(CAboutDlg::DluX(7), CAboutDlg::DluY(25), width, height);
}

QString CUploadPropPage::PageCaption() {
  return QString::fromStdString(resources::LoadString(resources::kStringPageGeneral));
}

}  // namespace control
