/*
 * Drives the Qt dialog service through real modal dialogs. Each test first queues a callback with
 * WhenModal, then calls the service. The service's modal loop runs the callback, which inspects
 * the dialog and ends it by a button, a key, accept or reject. The fixture registers a plain
 * widget under a fresh window handle, so the service finds an owner for its dialogs. The tests
 * cover filter conversion, message box icons and answers, file dialog modes and chosen paths, and
 * the batch size dialog's answers and layout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/WindowHandle.h"
#include "platform/qt/BatchSizeDialog.h"
#include "platform/qt/QtDialogService.h"
#include "platform/qt/WindowRegistry.h"
#include "tests/support/Sandbox.h"

using namespace platform;

namespace {

// Runs `act` on the modal dialog once it is up (from inside its own event loop).
void WhenModal(std::function<void(QWidget*)> act, int triesLeft = 200) {
  // A zero timer fires from the event loop that the service's modal call is running, so the
  // callback sees the open dialog. While no visible modal widget exists yet, the callback
  // re-queues itself. After 200 tries it stops without calling act.
  QTimer::singleShot(0, [act = std::move(act), triesLeft] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible())
      act(modal);
    else if (triesLeft > 0)
      WhenModal(act, triesLeft - 1);
  });
}

// Returns the first push button whose text matches exactly, or nullptr when none does.
QPushButton* ButtonWithText(QWidget* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

const std::string kSizeMessage =
    "Die ausgewählten Fotos sind größer als die maximal erlaubte Dateigröße von 12 MB.\n\n"
    "Folgende Fotos können nicht hochgeladen werden:";

// A registered control window that owns the boxes.
class QtDialogServiceTest : public ::testing::Test {
 protected:
  // Registering owner_ under handle_ lets the service resolve the handle to this widget. The tests
  // expect that widget as each dialog's parent.
  QtDialogServiceTest() : handle_(NewWindowHandle()) {
    owner_.resize(400, 300);
    WindowRegistry::Register(handle_, &owner_);
  }
  QWidget owner_;
  WindowHandle handle_;
  QtDialogService service_;
};

}  // namespace

TEST(QtDialogServiceFilter, SystemFiltersBecomeQtFilters) {
  struct Case {
    const char* system;
    const char* qt;
  };
  const Case cases[] = {
      {"alle Dateien (*.*)|*.*||", "alle Dateien (*)"},
      {"Bilder|*.jpg;*.png|alle Dateien (*.*)|*.*||", "Bilder (*.jpg *.png);;alle Dateien (*)"},
      {"JPEG (*.jpg)|*.jpg|", "JPEG (*.jpg)"},
      {"", ""},
  };
  // The pipe-separated text is read as label and pattern pairs. In "Bilder|*.jpg;*.png|alle
  // Dateien (*.*)|*.*||", ";" between patterns becomes a space and "*.*" becomes "*". A label's
  // own bracket is replaced by the pattern list, and the pairs are joined with ";;". An empty
  // filter stays empty.
  for (const Case& c : cases)
    EXPECT_EQ(QtDialogService::ConvertFilter(c.system).toStdString(), c.qt) << c.system;
}

TEST_F(QtDialogServiceTest, MessageBoxesShowIconButtonsAndAnswer) {
  struct Case {
    unsigned style;
    QMessageBox::Icon icon;
    QStringList buttons;
    QString press;  // empty: close with Escape
    int answer;
  };
  // Escape ends the error box with OK and the yes/no question with No, so each case gives the
  // answer a rejected box must produce.
  const Case cases[] = {
      {kMbInfoForeground, QMessageBox::Information, {"OK"}, "OK", kIdOk},
      {kMbErrorForeground, QMessageBox::Critical, {"OK"}, "", kIdOk},
      {kMbQuestionYesNo, QMessageBox::Question, {"Ja", "Nein"}, "Ja", kIdYes},
      {kMbQuestionYesNo, QMessageBox::Question, {"Ja", "Nein"}, "Nein", kIdNo},
      {kMbQuestionYesNo, QMessageBox::Question, {"Ja", "Nein"}, "", kIdNo},
      {kMbIconExclamation, QMessageBox::Warning, {"OK"}, "OK", kIdOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    bool seen = false;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return;
      seen = true;
      EXPECT_EQ(box->parentWidget(), &owner_);
      EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Hinweis!"));
      EXPECT_EQ(box->text(), QString::fromUtf8("Zeile eins\nZeile <zwei> & drei"));
      EXPECT_EQ(box->icon(), c.icon);
      QStringList texts;
      for (QAbstractButton* button : box->buttons()) texts << button->text();
      // Sorting both lists compares the set of buttons whatever order the style lays them out in.
      texts.sort();
      QStringList expected = c.buttons;
      expected.sort();
      EXPECT_EQ(texts, expected);
      if (c.press.isEmpty()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
        // If Escape did not close the box, reject() ends it, so the modal loop still returns and
        // the service can answer.
        if (box->isVisible()) box->reject();
      } else {
        ButtonWithText(box, c.press)->click();
      }
    });
    // The message's "\r\n" must arrive in the box as "\n", while "<", ">" and "&" arrive
    // unchanged.
    EXPECT_EQ(service_.MessageBox(handle_, "Zeile eins\r\nZeile <zwei> & drei", "Hinweis!", c.style),
              c.answer);
    EXPECT_TRUE(seen);
  }
}

TEST_F(QtDialogServiceTest, FileDialogAnswersTheChosenPaths) {
  // Without native dialogs the modal widget is the QFileDialog itself, so the callback can cast it
  // and find its "fileNameEdit" child.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
  const std::string folder = testsupport::MakeTempFolder("files");
  for (const char* name : {"a.jpg", "b.png", "README"})
    ASSERT_TRUE(testsupport::WriteFile(folder + "/" + name, "x"));
  FileDialogRequest request;
  request.owner = handle_;
  request.filter = "alle Dateien (*.*)|*.*||";
  // With multi-select the dialog opens in ExistingFiles mode. The filter for all files turns into
  // a single Qt name filter.
  request.flags = kOfnAllowMultiSelect | kOfnPathMustExist | kOfnFileMustExist;

  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"alle Dateien (*)"});
    dialog->setDirectory(QString::fromStdString(folder));
    // Two quoted names in the edit field select two files. The answer lists them in the order
    // typed, README before a.jpg, each joined to the chosen folder.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("\"README\" \"a.jpg\"");
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reached through QDialog
  });
  std::vector<std::string> paths;
  ASSERT_TRUE(service_.FileDialog(request, paths));
  EXPECT_EQ(paths, (std::vector<std::string>{folder + "/README", folder + "/a.jpg"}));

  WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  paths = {"unchanged"};
  // A rejected dialog answers false and leaves the caller's vector exactly as it was.
  EXPECT_FALSE(service_.FileDialog(request, paths));
  EXPECT_EQ(paths, std::vector<std::string>{"unchanged"});
}

TEST_F(QtDialogServiceTest, SizeDialogAnswersByItsButtons) {
  const std::vector<std::string> refused = {"/home/anna/Bilder/urlaub 1.jpg",
                                            "/home/anna/Bilder/urlaub 2.jpg"};
  struct Case {
    const char* what;
    bool uploadEnabled;
    const char* press;  // "Hochladen", "Abbrechen" or "Escape"
    bool answer;
  };
  const Case cases[] = {
      {"upload", true, "Hochladen", true},
      {"cancel", true, "Abbrechen", false},
      {"closed with Escape", true, "Escape", false},
      {"everything refused: Hochladen does nothing", false, "Hochladen", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool seen = false;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<BatchSizeDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      seen = true;
      EXPECT_EQ(dialog->parentWidget(), &owner_);
      EXPECT_EQ(dialog->windowTitle(), QString("Fehler"));
      // The dialog must carry the stay-on-top flag and take its title from the service call.
      EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
      EXPECT_EQ(dialog->MessageLabel()->text().toStdString(), kSizeMessage);
      ASSERT_EQ(dialog->PathList()->count(), 2);
      // The refused paths are listed in the order given, one item each.
      EXPECT_EQ(dialog->PathList()->item(1)->text().toStdString(), refused[1]);
      EXPECT_EQ(dialog->UploadButton()->text(), QString("Hochladen"));
      EXPECT_EQ(dialog->CancelButton()->text(), QString("Abbrechen"));
      EXPECT_EQ(dialog->UploadButton()->isEnabled(), c.uploadEnabled);
      const std::string press = c.press;
      if (press == "Escape") {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
      } else {
        (press == "Hochladen" ? dialog->UploadButton() : dialog->CancelButton())->click();
      }
      // A disabled "Hochladen" leaves the dialog up; only "Abbrechen" closes it.
      if (dialog->isVisible()) {
        EXPECT_FALSE(c.uploadEnabled);
        dialog->CancelButton()->click();
      }
    });
    EXPECT_EQ(service_.SizeDialog(handle_, "Fehler", kSizeMessage, refused, c.uploadEnabled),
              c.answer);
    EXPECT_TRUE(seen);
  }
}

TEST_F(QtDialogServiceTest, SizeDialogRendersItsGermanTexts) {
  std::vector<std::string> refused;
  for (int i = 1; i <= 10; ++i)
    refused.push_back("/home/anna/Bilder/Sommerurlaub Südtirol " + std::to_string(i) + ".jpg");
  QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  QFont font("Verdana");
  font.setPixelSize(11);
  BatchSizeDialog dialog(&owner_, "Fehler", QString::fromStdString(kSizeMessage), refused, true,
                         icon, font);
  dialog.show();
  // processEvents lets the dialog, once shown, lay itself out before its geometry is read and its
  // picture grabbed.
  QCoreApplication::processEvents();
  const QImage picture = dialog.grab().toImage();
  const QString file = QDir::tempPath() + "/size-dialog.png";
  ASSERT_TRUE(picture.save(file));
  // The picture always goes to the temp folder. If UPLOAD_SIZE_DIALOG_PNG is set, it names a
  // second copy to keep for inspection.
  if (const char* keep = std::getenv("UPLOAD_SIZE_DIALOG_PNG")) picture.save(keep);
  // The message sits above the list, the buttons below it, side by side, "Hochladen" first.
  const QRect message = dialog.MessageLabel()->geometry();
  const QRect list = dialog.PathList()->geometry();
  const QRect upload = dialog.UploadButton()->geometry();
  const QRect cancel = dialog.CancelButton()->geometry();
  EXPECT_LE(message.bottom(), list.top());
  EXPECT_LE(list.bottom(), upload.top());
  EXPECT_EQ(upload.top(), cancel.top());
  EXPECT_LT(upload.right(), cancel.left());
  // The upload button must be exactly 100 pixels wide.
  EXPECT_EQ(upload.width(), 100);
  EXPECT_GT(picture.width(), 0);
  dialog.close();
}

TEST_F(QtDialogServiceTest, FileDialogModesFollowTheFlags) {
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
  struct Case {
    bool save;
    unsigned flags;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
    bool confirmOverwrite;
  };
  // The first case's flag word gives ExistingFiles. A lone kOfnFileMustExist gives ExistingFile,
  // and no flags give AnyFile. Each open case expects overwrite confirmation on. A save dialog has
  // it off unless kOfnOverwritePrompt is given.
  const Case cases[] = {
      {false, 0x1A00, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, true},
      {false, kOfnFileMustExist, QFileDialog::ExistingFile, QFileDialog::AcceptOpen, true},
      {false, 0, QFileDialog::AnyFile, QFileDialog::AcceptOpen, true},
      {true, kOfnOverwritePrompt, QFileDialog::AnyFile, QFileDialog::AcceptSave, true},
      {true, 0, QFileDialog::AnyFile, QFileDialog::AcceptSave, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    FileDialogRequest request;
    request.save = c.save;
    request.flags = c.flags;
    // The default extension must become the dialog's default suffix in every mode.
    request.defaultExtension = "jpg";
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->fileMode(), c.mode);
      EXPECT_EQ(dialog->acceptMode(), c.accept);
      EXPECT_EQ(!dialog->testOption(QFileDialog::DontConfirmOverwrite), c.confirmOverwrite);
      EXPECT_EQ(dialog->defaultSuffix(), QString("jpg"));
      dialog->reject();
    });
    std::vector<std::string> paths;
    // Every dialog here is rejected, so every call must answer false.
    EXPECT_FALSE(service_.FileDialog(request, paths));
  }
}
