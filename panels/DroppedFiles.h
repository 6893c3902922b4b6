#pragma once

#include <string>
#include <vector>

class QDropEvent;
class QMimeData;

namespace panels {

// The MIME type under which file managers offer the dragged files.
inline constexpr char kUriListMimeType[] = "text/uri-list";

// The local paths a drag carries, in the order of its URL list: every line of its text/uri-list
// must be a file URL on this machine (no host, or "localhost"); each path is percent-decoded to
// its bytes, so a name that is not valid UTF-8 arrives unchanged. Answers false, leaving `paths`
// empty, for anything else: no URL list, an empty one, a remote URL, a URL of another scheme.
bool LocalFilesOf(const QMimeData* data, std::vector<std::string>& paths);

// Accepts a drag or drop as a copy when it carries local files only, giving their paths, and
// ignores it otherwise.
bool AcceptLocalFiles(QDropEvent* event, std::vector<std::string>& paths);
bool AcceptLocalFiles(QDropEvent* event);

}  // namespace panels
