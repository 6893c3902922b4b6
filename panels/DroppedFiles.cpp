#include "panels/DroppedFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDropEvent>
#include <QMimeData>

namespace panels {
namespace {

constexpr QByteArrayView kFileScheme = "file:";
constexpr QByteArrayView kLocalHost = "localhost";

// The local path of one URL line, or an empty text when the line is not a local file URL.
std::string LocalPathOf(QByteArray line) {
  if (line.size() < kFileScheme.size() ||
      QByteArrayView(line).first(kFileScheme.size()).compare(kFileScheme, Qt::CaseInsensitive) !=
          0) {
    return {};
  }
  QByteArray rest = line.mid(kFileScheme.size());
  if (rest.startsWith("//")) {
    // The authority ends at the path's first "/"; only this machine is a local file.
    const qsizetype slash = rest.indexOf('/', 2);
    if (slash < 0) return {};
    const QByteArrayView host = QByteArrayView(rest).sliced(2, slash - 2);
    if (!host.isEmpty() && host.compare(kLocalHost, Qt::CaseInsensitive) != 0) return {};
    rest = rest.mid(slash);
  }
  if (!rest.startsWith('/')) return {};
  const QByteArray path = QByteArray::fromPercentEncoding(rest);
  // A zero byte cannot be part of a file name.
  if (path.contains('\0')) return {};
  return path.toStdString();
}

}  // namespace

bool LocalFilesOf(const QMimeData* data, std::vector<std::string>& paths) {
  paths.clear();
  if (!data || !data->hasFormat(kUriListMimeType)) return false;
  const QByteArray list = data->data(kUriListMimeType);
  for (QByteArray line : list.split('\n')) {
    line = line.trimmed();
    // Lines starting with "#" are comments of the URL list format.
    if (line.isEmpty() || line.startsWith('#')) continue;
    std::string path = LocalPathOf(line);
    if (path.empty()) {
      paths.clear();
      return false;
    }
    paths.push_back(std::move(path));
  }
  return !paths.empty();
}

bool AcceptLocalFiles(QDropEvent* event, std::vector<std::string>& paths) {
  if (!LocalFilesOf(event->mimeData(), paths)) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

bool AcceptLocalFiles(QDropEvent* event) {
  std::vector<std::string> paths;
  return AcceptLocalFiles(event, paths);
}

}  // namespace panels
