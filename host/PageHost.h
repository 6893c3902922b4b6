#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/ComInterfaces.h"
#include "host/ModuleLoader.h"

namespace host {

// The page that holds one upload control: its window, the page parameters it loads into every
// control it creates, and the event sink that hands the control's events on. UI thread only.
class CPageHost : public control::IEventSink {
 public:
  using EventHandler =
      std::function<void(const std::string& name, const std::vector<control::Variant>& args)>;

  CPageHost(CModuleLoader& module, control::PropertyBag params, int width, int height);
  ~CPageHost() override;

  // Creates the control by its ProgID, loads the page parameters, connects the events and
  // creates its window inside the page. Answers false with `error` set on failure; `note`
  // carries a remark worth telling (a missing registration that was worked around).
  bool CreateControl(std::string& note, std::string& error);
  // Destroys the control (its window first; its user settings are written).
  void DestroyControl();
  // Destroys the control and creates a new one with the same parameters. Refused while one of
  // the control's events is being handled: the control is then still on the stack.
  bool Recreate(std::string& note, std::string& error);

  // The host's commands for an interactive page: F1 shows the control's about box, Alt+Return its
  // property page (created through the page's class factory, shown in a small modal frame).
  void InstallCommands();
  void ShowAboutBox();
  // Shows the property page; `modal` false (a script run) shows it, lets it paint and closes
  // it at once. Answers the page's caption, empty when the page could not be created.
  std::string ShowPropertyPage(bool modal = true);

  // The current control's dispatch interface; nullptr while there is none.
  control::IDispatchObject* Dispatch();
  QWidget& Window() { return *window_; }
  // The current control's own window; nullptr while there is none.
  QWidget* ControlWindow() const { return controlWindow_.data(); }
  // The control object, nullptr when there is none.
  control::IUploadControlObject* Object() const { return control_; }
  // Closes the page around the control: its window is destroyed, then the host's reference
  // goes (a caller that holds its own keeps the object until it lets go).
  void ClosePage();
  void SetEventHandler(EventHandler handler) { handler_ = std::move(handler); }

  void OnEvent(int32_t dispId, const std::string& name,
               const std::vector<control::Variant>& args) override;

 private:
  CModuleLoader& module_;
  control::PropertyBag params_;
  std::unique_ptr<QWidget> window_;
  control::IUploadControlObject* control_ = nullptr;
  QPointer<QWidget> controlWindow_;
  EventHandler handler_;
  int eventDepth_ = 0;
};

}  // namespace host
