/*
 * Prints a widget hierarchy as text, one JSON object per line. PrintWindowTree starts PrintBelow
 * at depth 0, and PrintBelow writes the line DescribeWindow builds for a widget before it recurses
 * into that widget's children one level deeper. Children that are top-level windows of their own,
 * or that carry a "qt_" name, are skipped. DescribeWindow draws on the helpers above it: Quote
 * escapes every string value, ClassName drops the namespace, WindowText picks the text by widget
 * kind and AccessibleName reads the accessibility name.
 */
#include "host/WidgetTree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace host {
namespace {

// The dynamic property in which our windows carry their child identifier.
constexpr char kChildIdProperty[] = "childId";

std::string Quote(const QString& text) {
  std::string out = "\"";
  // Iterating as unsigned char keeps bytes above 0x7F large; as signed char they would be
  // negative, would pass the `c < 0x20` test and would be escaped byte by byte.
  for (const unsigned char c : text.toStdString()) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Keeps what follows the last "::": "a::b::Pane" gives "Pane", and a name without "::" is returned
// whole.
QString ClassName(const QWidget& window) {
  const QString name = QString::fromLatin1(window.metaObject()->className());
  const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
  return colons < 0 ? name : name.mid(colons + 2);
}

// Reads at most kTreeListRows (10) rows under the view's root index, with every column of each
// row, using the display text. A view without a model gives an empty string.
QString ListRows(const QAbstractItemView& view) {
  const QAbstractItemModel* model = view.model();
  if (!model) return QString();
  QStringList rows;
  const QModelIndex root = view.rootIndex();
  const int count = std::min(model->rowCount(root), kTreeListRows);
  for (int row = 0; row < count; ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(root); ++column) {
      cells << model->index(row, column, root).data(Qt::DisplayRole).toString();
    }
    rows << cells.join(QLatin1Char('\t'));
  }
  return rows.join(QLatin1Char('\n'));
}

// Widgets of none of the listed kinds fall back to their window title.
QString WindowText(const QWidget& window) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&window)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(&window)) return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&window)) return edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(&window)) return combo->currentText();
  if (const auto* bar = qobject_cast<const QProgressBar*>(&window)) return bar->text();
  if (const auto* view = qobject_cast<const QAbstractItemView*>(&window)) return ListRows(*view);
  return window.windowTitle();
}

// Uses the name the accessibility interface reports when there is one, else the widget's own
// accessibleName property.
QString AccessibleName(const QWidget& window) {
  QAccessibleInterface* accessible =
      QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&window));
  return accessible ? accessible->text(QAccessible::Name) : window.accessibleName();
}

// The parts Qt builds inside its own widgets (a list's viewport and scroll bar holders) carry
// names starting with "qt_"; they are not windows of the page.
bool IsQtInternal(const QWidget& window) {
  return window.objectName().startsWith(QLatin1String("qt_"));
}

void PrintBelow(const QWidget& window, int depth, std::FILE* out) {
  const std::string line = DescribeWindow(window, depth) + "\n";
  std::fputs(line.c_str(), out);
  for (const QObject* child : window.children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    // The cast is null for children that are plain QObjects, so those are skipped along with
    // top-level and Qt-internal widgets.
    if (widget && !widget->isWindow() && !IsQtInternal(*widget)) {
      PrintBelow(*widget, depth + 1, out);
    }
  }
}

}  // namespace

std::string DescribeWindow(const QWidget& window, int depth) {
  const QRect place = window.geometry();
  // JSON booleans are written unquoted.
  const auto flag = [](bool value) { return value ? "true" : "false"; };
  std::string line = "{\"depth\":" + std::to_string(depth);
  line += ",\"class\":" + Quote(ClassName(window));
  line += ",\"name\":" + Quote(window.objectName());
  // A widget without the property yields an invalid QVariant, which toInt turns into 0.
  line += ",\"id\":" + std::to_string(window.property(kChildIdProperty).toInt());
  line += ",\"text\":" + Quote(WindowText(window));
  line += ",\"x\":" + std::to_string(place.x()) + ",\"y\":" + std::to_string(place.y());
  line += ",\"w\":" + std::to_string(place.width()) + ",\"h\":" + std::to_string(place.height());
  line += std::string(",\"visible\":") + flag(window.isVisible());
  line += std::string(",\"enabled\":") + flag(window.isEnabled());
  line += ",\"accessible\":" + Quote(AccessibleName(window)) + "}";
  return line;
}

void PrintWindowTree(const QWidget& root, std::FILE* out) {
  PrintBelow(root, 0, out);
  // Flushed so that a reader of the stream gets the whole tree without waiting for more output.
  std::fflush(out);
}

}  // namespace host
