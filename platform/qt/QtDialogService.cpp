/*
 * Implements the dialog service with Qt widgets: message boxes built from a style bit mask, a file
 * dialog driven by a system-style filter and flags, and the batch size dialog. Each resolves its
 * owner handle through WindowRegistry; without a QApplication each returns at once with what
 * closing would answer, or false. Clicked buttons are mapped back to kId values.
 */
#include "platform/qt/QtDialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "platform/qt/BatchSizeDialog.h"
#include "platform/qt/WindowRegistry.h"

namespace platform {
namespace {

// Button sets of the style's low nibble that the system uses or may meet.
constexpr unsigned kMbOkCancel = 0x1;
constexpr unsigned kMbYesNoCancel = 0x3;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Boxes take plain text whose lines may end in "\r\n".
QString BoxText(const std::string& text) {
  // "\r\n" is replaced first so each pair becomes one newline; a lone "\r" then becomes "\n" too,
  // e.g. "a\r\nb\rc" gives "a\nb\nc".
  QString result = FromUtf8(text);
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

QMessageBox::Icon IconOf(unsigned style) {
  // Only the icon bits in 0xF0 count; a value matching none of the four constants shows no icon.
  switch (style & 0xF0) {
    case kMbIconError: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconExclamation: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QWidget* OwnerWidget(WindowHandle owner) { return owner ? WindowRegistry::Find(owner) : nullptr; }

// Widgets need a QApplication; without one every box answers as if closed at once.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

int QtDialogService::MessageBox(WindowHandle owner, const std::string& text,
                                const std::string& caption, unsigned style) {
  struct Choice {
    QMessageBox::StandardButton button;
    const char* label;
    int answer;
  };
  std::vector<Choice> choices;
  int closedAnswer = kIdOk;  // what closing the box without a button answers
  // The low nibble picks the buttons and the answer for closing without a click: Yes/No closes as
  // No, the two sets with Cancel close as Cancel, any other value shows one OK.
  switch (style & 0xF) {
    case kMbYesNo:
      choices = {{QMessageBox::Yes, "Ja", kIdYes}, {QMessageBox::No, "Nein", kIdNo}};
      closedAnswer = kIdNo;
      break;
    case kMbYesNoCancel:
      choices = {{QMessageBox::Yes, "Ja", kIdYes},
                 {QMessageBox::No, "Nein", kIdNo},
                 {QMessageBox::Cancel, "Abbrechen", kIdCancel}};
      closedAnswer = kIdCancel;
      break;
    case kMbOkCancel:
      choices = {{QMessageBox::Ok, "OK", kIdOk}, {QMessageBox::Cancel, "Abbrechen", kIdCancel}};
      closedAnswer = kIdCancel;
      break;
    default:
      choices = {{QMessageBox::Ok, "OK", kIdOk}};
      break;
  }
  // Decided before any widget exists, so without a QApplication the caller gets exactly what
  // closing the box would answer.
  if (!HaveWidgets()) return closedAnswer;

  QMessageBox box(IconOf(style), FromUtf8(caption), BoxText(text), QMessageBox::NoButton,
                  OwnerWidget(owner));
  box.setTextFormat(Qt::PlainText);  // file names may hold "<" and "&"
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  for (const Choice& choice : choices) {
    QPushButton* button = box.addButton(choice.button);
    button->setText(QString::fromUtf8(choice.label));
    buttons.emplace_back(button, choice.answer);
  }
  box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
  // For Yes/No, Escape is bound to Nein so it agrees with closedAnswer.
  if (closedAnswer == kIdNo) box.setEscapeButton(buttons.back().first);

  if (style & kMbSetForeground) {
    // A zero timer fires only once exec's loop runs, after the box is shown; with the box as
    // context it cannot outlive it.
    QTimer::singleShot(0, &box, [&box] {
      box.raise();
      box.activateWindow();
    });
  }
  box.exec();
  // clickedButton may match none of the added buttons, e.g. when it is null; then the close answer
  // is returned.
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, answer] : buttons)
    if (button == clicked) return answer;
  return closedAnswer;
}

// Works on pairs of "|"-separated parts; a trailing odd part is ignored. E.g. "Bilder
// (*.jpg)|*.jpg;*.jpeg|Alle|*.*||" gives "Bilder (*.jpg *.jpeg);;Alle (*)": old parentheses are
// cut, and the empty pair from "||" stops the loop.
QString QtDialogService::ConvertFilter(const std::string& filter) {
  const QStringList parts = FromUtf8(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    const QString patternText = parts[i + 1].trimmed();
    if (description.isEmpty() && patternText.isEmpty()) break;  // the closing "||"
    QStringList patterns;
    for (QString pattern : patternText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      pattern = pattern.trimmed();
      // "*.*" means every file here, also names without a dot.
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
      if (!pattern.isEmpty()) patterns << pattern;
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    // Qt reads the patterns from the description's trailing parentheses, so a description that
    // already names them there loses that part and gets the converted ones.
    if (description.endsWith(QLatin1Char(')'))) {
      const qsizetype open = description.lastIndexOf(QLatin1Char('('));
      if (open >= 0) description = description.left(open).trimmed();
    }
    filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

bool QtDialogService::FileDialog(const FileDialogRequest& request,
                                 std::vector<std::string>& paths) {
  if (!HaveWidgets()) return false;
  QWidget* owner = OwnerWidget(request.owner);
  // An unregistered owner falls back to the active window, which may also be null.
  if (!owner) owner = QApplication::activeWindow();
  QFileDialog dialog(owner);
  const QString filter = ConvertFilter(request.filter);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  // Save dialogs accept any name and confirm overwriting only with the overwrite-prompt flag; open
  // dialogs allow several files only with the multi-select flag, and a single file must exist only
  // with the file-must-exist flag.
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & kOfnOverwritePrompt));
  } else if (request.flags & kOfnAllowMultiSelect) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode((request.flags & kOfnFileMustExist) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
  }
  if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(FromUtf8(request.defaultExtension));
  if (!request.initialName.empty()) dialog.selectFile(FromUtf8(request.initialName));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  // The caller's list is replaced only on success; on cancel or an empty selection it keeps its
  // contents.
  paths.clear();
  for (const QString& path : chosen) paths.push_back(path.toStdString());
  return true;
}

bool QtDialogService::SizeDialog(WindowHandle owner, const std::string& caption,
                                 const std::string& message,
                                 const std::vector<std::string>& refusedPaths,
                                 bool uploadEnabled) {
  if (!HaveWidgets()) return false;
  QFont font = font_;
  // The stored font wins once SetDialogFont was called, otherwise Verdana at 11 px; the
  // application icon stands in for an unset icon.
  if (!hasFont_) {
    font = QFont(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
  }
  const QIcon icon = icon_.isNull() ? QApplication::windowIcon() : icon_;
  BatchSizeDialog dialog(OwnerWidget(owner), FromUtf8(caption), BoxText(message), refusedPaths,
                         uploadEnabled, icon, font);
  // True only when accepted and upload was enabled, so a disabled upload always reads as
  // Abbrechen.
  return dialog.exec() == QDialog::Accepted && uploadEnabled;
}

}  // namespace platform
