/*
 * Checks the about box and the property page. The about box is shown modally through ShowAboutBox,
 * and a zero-delay timer acts on it from inside the modal loop; an installed presenter replaces
 * that loop. The page's text, size and help strings are compared with fixed values, and sizes are
 * given in dialog units.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "control/AboutBox.h"
#include "control/PropertyPage.h"

namespace {

using control::CAboutDlg;

// Runs `act` on the about box once it is up as the modal dialog.
void WhenAboutBoxIsUp(std::function<void(CAboutDlg&)> act) {
  // The timer must be set before ShowAboutBox blocks; it fires once the modal loop runs events, by
  // which time the dialog is the active modal widget.
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only the lambda, so the dialog stays open and the test does not
    // finish.
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

TEST(AboutBox, BlocksUntilOkAndShowsItsTexts) {
  bool pressed = false;
  WhenAboutBoxIsUp([&pressed](CAboutDlg& dialog) {
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "About Upload Control");
    EXPECT_EQ(dialog.VersionLabel()->text(), "Upload Control, Version 1.0.28.0");
    EXPECT_FALSE(dialog.NoticeLabel()->text().isEmpty());
    EXPECT_EQ(dialog.ComboBox()->count(), 0);
    EXPECT_TRUE(dialog.OkButton()->isDefault());
    // Sizes are written in dialog units, so the expectation follows the same font the dialog uses.
    EXPECT_EQ(dialog.size(), QSize(CAboutDlg::DluX(260), CAboutDlg::DluY(55)));
    EXPECT_EQ(dialog.OkButton()->geometry(), QRect(CAboutDlg::DluX(221), CAboutDlg::DluY(7),
                                                   CAboutDlg::DluX(32), CAboutDlg::DluY(14)));
    // Each label must be at least as wide as its text needs, so no text is cut off.
    for (const QLabel* label : {dialog.VersionLabel(), dialog.NoticeLabel()}) {
      EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    }
    pressed = true;
    dialog.OkButton()->click();
  });
  control::ShowAboutBox();
  EXPECT_TRUE(pressed);
  // After OK no modal dialog is left behind.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(AboutBox, TheCloseBoxEndsItToo) {
  bool closed = false;
  WhenAboutBoxIsUp([&closed](CAboutDlg& dialog) {
    closed = true;
    dialog.close();
  });
  control::ShowAboutBox();
  EXPECT_TRUE(closed);
}

TEST(AboutBox, AnInstalledPresenterReplacesTheModalLoop) {
  QString seen;
  control::SetAboutBoxPresenter([&seen](CAboutDlg& dialog) { seen = dialog.windowTitle(); });
  control::ShowAboutBox();
  // Resetting the presenter gives later tests the modal loop again.
  control::SetAboutBoxPresenter(nullptr);
  EXPECT_EQ(seen, "About Upload Control");
}

TEST(PropertyPage, CarriesOnlyItsPlaceholderText) {
  control::CUploadPropPage page;
  EXPECT_EQ(control::CUploadPropPage::PageCaption(), "General");
  EXPECT_EQ(page.windowTitle(), "General");
  EXPECT_EQ(page.TextLabel()->text(),
            "ZU ERLEDIGEN: Steuerelemente zum Bearbeiten der Eigenschaften von Upload Control in "
            "dieses Dialogfeld platzieren.");
  EXPECT_EQ(page.size(), QSize(CAboutDlg::DluX(250), CAboutDlg::DluY(62)));
  EXPECT_STREQ(control::CUploadPropPage::kHelpDescription, "Names to appear in the control");
  EXPECT_STREQ(control::CUploadPropPage::kHelpFile, "UPLOAD.HLP");
  // The label is the page's only child widget.
  EXPECT_EQ(page.findChildren<QWidget*>().size(), 1);
  // The whole text is visible, whatever the font's width.
  const QLabel& label = *page.TextLabel();
  EXPECT_GE(label.height(), label.heightForWidth(label.width()));
  EXPECT_LE(label.geometry().bottom(), page.height());
}

}  // namespace
