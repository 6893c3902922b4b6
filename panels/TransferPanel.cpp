/*
 * Gives the three transfer-area panels their shared base. MakeButton creates each hover button as
 * a child of the panel, connects its click to OnCommand and records it in buttons_, which Button,
 * the destructor, event and mouseMoveEvent then walk. OnCommand sends the four shared commands to
 * the owner or the collector box. The other virtuals do nothing here, so a panel overrides only
 * those it needs.
 */
#include "panels/TransferPanel.h"

#include <QMouseEvent>

#include "panels/BoxOwner.h"
#include "panels/FileCollectorBox.h"
#include "platform/CancelRegistry.h"
#include "platform/WindowMessages.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "widgets/DesignFont.h"
#include "widgets/DragTipButton.h"
#include "widgets/SkinBitmapOwner.h"

namespace panels {
namespace {

// The display font is always of normal weight.
constexpr int kDisplayFontWeight = 400;

}  // namespace

CTransferPanel::CTransferPanel(CFileCollectorBox& box, IBoxOwner& owner, QWidget* parent)
    : QWidget(parent), box_(box), owner_(owner), cancelKey_(owner.Control().CancelKey()) {
  setObjectName("CFileCollectorBox");
  setProperty(widgets::kChildIdProperty, kTransferPanelId);
  setFocusPolicy(Qt::TabFocus);
  // Mouse tracking delivers mouseMoveEvent without a mouse button held, so a hover is cancelled as
  // soon as the pointer leaves its button.
  setMouseTracking(true);
}

// A QPointer becomes null once its button is destroyed, so only buttons that still exist have
// their hover cancelled.
CTransferPanel::~CTransferPanel() {
  for (const auto& button : buttons_) {
    if (button) button->CancelHover();
  }
}

void CTransferPanel::Refreshed(uint32_t, uint32_t, int) {}
void CTransferPanel::SetPanelBitmap(int, const std::string&) {}
void CTransferPanel::ApplyContentSettings() {}
void CTransferPanel::ShowConversionFailure(int, const std::string&) {}
std::string CTransferPanel::CurrentConversionSize() const { return {}; }
void CTransferPanel::SyncStatusRows() {}
void CTransferPanel::OnCommand(int id) {
  switch (id) {
    case platform::kCmdAddFiles:
      owner_.BrowseForFiles();
      break;
    case platform::kCmdUpload:
      box_.StartUpload();
      break;
    case platform::kCmdRemoveSelected:
      box_.RemoveSelected();
      break;
    case platform::kCmdRemoveAll:
      box_.RemoveAll();
      break;
    default:
      break;
  }
}

void CTransferPanel::TogglePreview() {}

void CTransferPanel::RefreshPreview() {}

// A linear search of buttons_; when two buttons share an id, the first one made wins.
widgets::CTipButton* CTransferPanel::Button(int commandId) const {
  for (const auto& button : buttons_) {
    if (button && button->ChildId() == commandId) return button.data();
  }
  return nullptr;
}

widgets::CDragTipButton* CTransferPanel::MakeButton(const PanelButtonSpec& spec,
                                                    const QBrush& background) {
  // The panel is the Qt parent and deletes the button with itself; buttons_ only watches it
  // through a QPointer.
  auto* button = new widgets::CDragTipButton(this);
  button->SetText(QString::fromUtf8(spec.caption));
  button->SetTipText(spec.imageIndex, QString::fromUtf8(spec.tooltip));
  button->SetChildId(spec.commandId);
  button->SetHoverNotify(this, SkinOwner());
  button->SetBackgroundBrush(background);
  button->SetThemeLibrary(&theme_);
  button->setFont(widgets::MakeDesignFont(widgets::kNormalFont));
  if (spec.focusesTransferList) button->SetTarget(&box_);
  const int id = spec.commandId;
  // The id is copied into the lambda, so each button sends the command it was made with.
  connect(button, &QPushButton::clicked, this, [this, id]() { OnCommand(id); });
  buttons_.emplace_back(button);
  return button;
}

widgets::ISkinBitmapOwner* CTransferPanel::SkinOwner() const {
  return dynamic_cast<widgets::ISkinBitmapOwner*>(&owner_);
}

QFont CTransferPanel::DisplayFont(const std::string& face, int16_t size) {
  return widgets::MakeDesignFont(QString::fromStdString(face), size, kDisplayFontWeight);
}

bool CTransferPanel::event(QEvent* event) {
  if (event->type() == platform::PrivateMessageEvent::Type()) {
    const auto* message = static_cast<platform::PrivateMessageEvent*>(event);
    // A hover message takes the tip from every other button and is consumed here; any other event
    // goes on to QWidget.
    if (message->Message() == platform::kMsgHover &&
        message->WParam() == static_cast<uintptr_t>(platform::kHoverCode)) {
      // The button whose tip shows keeps it; 0 names none, so every tip goes.
      for (const auto& button : buttons_) {
        if (button && button->TipIdentifier() != message->LParam()) button->ShowTip(false);
      }
      return true;
    }
  }
  return QWidget::event(event);
}

void CTransferPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  for (const auto& button : buttons_) {
    // Buttons made by MakeButton are the panel's children, so their geometry and the event point
    // share the panel's coordinates.
    if (button && !button->geometry().contains(point)) button->CancelHover();
  }
  QWidget::mouseMoveEvent(event);
}

}  // namespace panels
