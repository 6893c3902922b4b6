#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <vector>

#include "control/Dispatch.h"
#include "control/Persistence.h"
#include "platform/ProcessValues.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogService.h"

namespace controltest {

// The events a page would receive.
class RecordingSink : public control::IEventSink {
 public:
  struct Event {
    int32_t dispId;
    std::string name;
    std::vector<control::Variant> args;
  };
  std::vector<Event> events;
  std::function<void()> onEvent;
  void OnEvent(int32_t dispId, const std::string& name,
               const std::vector<control::Variant>& args) override {
    events.push_back(Event{dispId, name, args});
    if (onEvent) onEvent();
  }
};

// A scripted dialog service, fresh process-wide values and no user settings, for every test.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::SetDialogService(&dialogs);
    platform::SetBps(platform::kDefaultBps);
    platform::SetSizeType(2);
    platform::SetIsKorvoUser(0);
    platform::SetBackgroundColor(platform::kDefaultBackground);
    platform::Registry::DeleteKey(platform::RegistryRoot::CurrentUser, control::kSettingsKey);
  }
  void TearDown() override { platform::SetDialogService(previous_); }

  // Lets the event loop run until `done` answers true; gives up after a generous bound so a
  // fault fails the test instead of hanging it.
  static bool RunUntil(const std::function<bool()>& done, int boundMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > boundMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return true;
  }

  platform::ScriptedDialogService dialogs;
  platform::IDialogService* previous_ = nullptr;
};

}  // namespace controltest
