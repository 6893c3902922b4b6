#include "resources/StringTable.h"

#include <map>

namespace resources {
namespace {

// Ids without a text of their own in the product (216, 219, 220) answer the empty text.
const std::map<int, const char*>& Table() {
  static const std::map<int, const char*> table = {
      {1, "QUENTO Pixwerk Upload Control"},
      {2, "Upload Property Page"},
      {200, "General"},
      {201, "Name"},
      {202, "Größe"},
      {203, "Typ"},
      {204, "(leer)"},
      {205, "Wählen Sie Dateien im rechten Fenster aus, ziehen sie in den unteren Bereich"},
      {206, "und klicken dann auf \"Hochladen.\""},
      {207, "Ordner"},
      {208, "QUENTO Übertragungsbereich"},
      {209, "Dateien auf Ihrem PC"},
      {210, "Auf Ihrem Computer ist eine ältere Version des QUENTO Toolbars installiert.\nBitte aktualisieren oder deinstallieren Sie diesen Toolbar, da es ansonsten zu\nProblemen auf der QUENTO Internet Seite kommen kann.\n\nAuf der QUENTO Homepage liegt eine neue Version des Toolbars für Sie bereit.\n\nVielen Dank."},
      {211, "Wollen Sie den Upload-Vorgang wirklich abbrechen?"},
      {212, "Frage"},
      {213, "Wollen Sie den Upload Ihrer Fotos jetzt abbrechen?"},
      {214, "Upload abbrechen?"},
      {215, "Sie dürfen in diesen Ordner nur Dateien\r\nmit den folgenden Endungen hochladen:\r\n\r\n"},
      {217, "Sie dürfen in diesen Ordner keine Dateien\r\nmit den folgenden Endungen hochladen:\r\n\r\n"},
      {218, "\r\n\r\nDie folgenden Dateien werden daher nicht übertragen:\r\n"},
      {221, "Hinweis"},
      {222, "Bei der ausgewählten Datei handelt es sich nicht um eine Bilddatei. Bitte wählen Sie eine andere Datei.\r\n"},
      {223, "\r\nDie folgenden Dateien können daher nicht hochgeladen werden:\r\n\r\n"},
      {224, "Hinweis: falscher Dateityp"},
      {225, "Dateien größer als 4 Gigabyte können nicht verarbeitet werden."},
      {226, "Es können keine Verzeichnisse übertragen werden. Bitte wählen Sie direkt eine Bilddatei."},
      {227, "Hinweis!"},
      {228, "Sie dürfen nur ein Bild hochladen!"},
      {229, "Das ausgewählte Foto ist größer als die maximale Dateigröße von %d MB.\r\n\r\n"},
      {230, "Folgende Fotos können daher nicht hochgeladen werden:\r\n\r\n"},
      {231, "Fehler: Datei zu groß"},
      {232, "Check: CHttpConnection::OpenRequest failed"},
      {233, "Formatfehler im Check-Reply:\r\n\r\n"},
      {234, "Fehler!"},
      {235, "Um das Pixwerk zu nutzen, muss Ihr Browser\r\nCookies akzeptieren. Bitte nehmen Sie die \r\nentsprechenden Einstellungen vor."},
      {236, "Fehler: Cookies erforderlich"},
      {237, "Folgende Dateien können nicht hochgeladen werden:\r\n\r\n"},
      {238, "Ihr verbliebener Speicherplatz reicht leider nicht zum Hochladen der ausgewählten Fotos.\r\n\r\nFolgende Fotos können daher nicht hochgeladen werden:\r\n\r\n"},
      {239, "Fehler: nicht genügend Speicherplatz"},
      {240, "Fehler beim Check: "},
      {241, "Upload: CHttpConnection::OpenRequest failed"},
      {242, "' konnte nicht geöffnet werden, vermutlich trägt sie eine fehlerhafte Endung.\r\n\r\nDadurch wird der komplette Upload-Vorgang abgebrochen.\r\nBitte löschen Sie die Datei aus der Liste und versuchen Sie es erneut."},
      {243, "Die Datei '"},
      {244, "Verbindung zum Server '"},
      {245, "' konnte nicht hergestellt werden."},
  };
  return table;
}

}  // namespace

std::string LoadString(int id) {
  const auto& table = Table();
  auto it = table.find(id);
  return it == table.end() ? std::string() : std::string(it->second);
}

}  // namespace resources
