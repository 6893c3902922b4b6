/*
 * Maps string ids to fixed texts and answers a copy of the text for a requested id. Table builds
 * the map once, on its first call, and LoadString only looks ids up in it. Some texts carry a "%d"
 * placeholder, so they must go through a printf-style formatter with an integer. The paired start
 * and end texts open and close a quote, so they read whole only with a name placed between them.
 */
#include "resources/StringTable.h"

#include <map>

#include "resources/StringIds.h"

namespace resources {
namespace {

// Ids without a text of their own in the product (216, 219, 220) answer the empty text.
const std::map<int, const char*>& Table() {
  // A function-local static is initialised once and, by the language's rules, safely even when the
  // first LoadString calls come from several threads at once. Keys are the constants from
  // StringIds.h; if two of them shared a value, the map would keep only one of the pairs. The
  // texts are stored exactly as written, so some break lines with "\n" and others with "\r\n", and
  // callers get them unchanged.
  static const std::map<int, const char*> table = {
      {kStringControlName, "QUENTO Pixwerk Upload Control"},
      {kStringPropertyPageName, "Upload Property Page"},
      {kStringPageGeneral, "General"},
      {kStringColumnName, "Name"},
      {kStringColumnSize, "Größe"},
      {kStringColumnType, "Typ"},
      {kStringEmptyFolder, "(leer)"},
      {kStringHintLine1, "Wählen Sie Dateien im rechten Fenster aus, ziehen sie in den unteren Bereich"},
      {kStringHintLine2, "und klicken dann auf \"Hochladen.\""},
      {kStringFolderType, "Ordner"},
      {kStringUploadSectionTitle, "QUENTO Übertragungsbereich"},
      {kStringWorkspaceSectionTitle, "Dateien auf Ihrem PC"},
      {kStringOldToolbar, "Auf Ihrem Computer ist eine ältere Version des QUENTO Toolbars installiert.\nBitte aktualisieren oder deinstallieren Sie diesen Toolbar, da es ansonsten zu\nProblemen auf der QUENTO Internet Seite kommen kann.\n\nAuf der QUENTO Homepage liegt eine neue Version des Toolbars für Sie bereit.\n\nVielen Dank."},
      {kStringAskCancel, "Wollen Sie den Upload-Vorgang wirklich abbrechen?"},
      {kStringAskCancelCaption, "Frage"},
      {kStringAskCancelPhotos, "Wollen Sie den Upload Ihrer Fotos jetzt abbrechen?"},
      {kStringAskCancelPhotosCaption, "Upload abbrechen?"},
      {kStringAllowedExtensions, "Sie dürfen in diesen Ordner nur Dateien\r\nmit den folgenden Endungen hochladen:\r\n\r\n"},
      {kStringDeniedExtensions, "Sie dürfen in diesen Ordner keine Dateien\r\nmit den folgenden Endungen hochladen:\r\n\r\n"},
      {kStringRefusedFilesFollow, "\r\n\r\nDie folgenden Dateien werden daher nicht übertragen:\r\n"},
      {kStringNoticeCaption, "Hinweis"},
      {kStringNotAnImage, "Bei der ausgewählten Datei handelt es sich nicht um eine Bilddatei. Bitte wählen Sie eine andere Datei.\r\n"},
      {kStringNotUploadedFollow, "\r\nDie folgenden Dateien können daher nicht hochgeladen werden:\r\n\r\n"},
      {kStringWrongTypeCaption, "Hinweis: falscher Dateityp"},
      {kStringLargerThan4Gb, "Dateien größer als 4 Gigabyte können nicht verarbeitet werden."},
      {kStringNoFolders, "Es können keine Verzeichnisse übertragen werden. Bitte wählen Sie direkt eine Bilddatei."},
      {kStringHintCaption, "Hinweis!"},
      {kStringOnlyOneImage, "Sie dürfen nur ein Bild hochladen!"},
      {kStringPhotoTooLarge, "Das ausgewählte Foto ist größer als die maximale Dateigröße von %d MB.\r\n\r\n"},
      {kStringPhotosNotUploadedFollow, "Folgende Fotos können daher nicht hochgeladen werden:\r\n\r\n"},
      {kStringTooLargeCaption, "Fehler: Datei zu groß"},
      {kStringCheckOpenRequestFailed, "Check: CHttpConnection::OpenRequest failed"},
      {kStringCheckReplyMalformed, "Formatfehler im Check-Reply:\r\n\r\n"},
      {kStringErrorCaption, "Fehler!"},
      {kStringCookiesRequired, "Um das Pixwerk zu nutzen, muss Ihr Browser\r\nCookies akzeptieren. Bitte nehmen Sie die \r\nentsprechenden Einstellungen vor."},
      {kStringCookiesCaption, "Fehler: Cookies erforderlich"},
      {kStringFilesNotUploaded, "Folgende Dateien können nicht hochgeladen werden:\r\n\r\n"},
      {kStringQuotaExceeded, "Ihr verbliebener Speicherplatz reicht leider nicht zum Hochladen der ausgewählten Fotos.\r\n\r\nFolgende Fotos können daher nicht hochgeladen werden:\r\n\r\n"},
      {kStringQuotaCaption, "Fehler: nicht genügend Speicherplatz"},
      {kStringCheckFailed, "Fehler beim Check: "},
      {kStringUploadOpenRequestFailed, "Upload: CHttpConnection::OpenRequest failed"},
      {kStringFileNotOpenedEnd, "' konnte nicht geöffnet werden, vermutlich trägt sie eine fehlerhafte Endung.\r\n\r\nDadurch wird der komplette Upload-Vorgang abgebrochen.\r\nBitte löschen Sie die Datei aus der Liste und versuchen Sie es erneut."},
      {kStringFileNotOpenedStart, "Die Datei '"},
      {kStringNoConnectionStart, "Verbindung zum Server '"},
      {kStringNoConnectionEnd, "' konnte nicht hergestellt werden."},
  };
  // The reference stays valid for the whole program, and each value points to a string literal
  // with static storage, so neither can dangle.
  return table;
}

}  // namespace

// The text is copied into a new std::string, so callers may keep or change it without touching the
// table.
std::string LoadString(int id) {
  const auto& table = Table();
  auto it = table.find(id);
  // Any id that is not a key, including a negative one, answers "". No text in the table is empty,
  // so an empty result always means a missing id. For example, kStringColumnName answers "Name".
  return it == table.end() ? std::string() : std::string(it->second);
}

}  // namespace resources
