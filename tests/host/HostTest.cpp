// Runs upload-host with page scripts written by each test, in a registry store of its own.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "platform/Registry.h"
#include "tests/host/HostRunner.h"
#include "tests/support/Sandbox.h"

namespace {

using platform::Registry;
using platform::RegistryRoot;

using hosttest::BinDir;
using hosttest::HostRun;

class HostTest : public ::testing::Test {
 protected:
  // Each test gets its own temporary folder and config home, so registry stores never leak between
  // tests.
  void SetUp() override {
    folder_ = testsupport::MakeTempFolder("host");
    configHome_ = folder_ + "/config";
    std::filesystem::create_directories(configHome_);
    // Pointing this process at the same config home lets the Registry calls in the tests read and
    // write the very store the child host uses.
    setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);  // what this process reads
  }
  void TearDown() override {
    // Restores the sandbox-wide config home, so later code never reads a store inside a test
    // folder that may be gone.
    setenv("XDG_CONFIG_HOME", (testsupport::SandboxFolder() + "/config").c_str(), 1);
  }

  // Runs the host with `script` (none when empty) and the extra arguments.
  HostRun Run(const std::string& script, const QStringList& arguments = {},
              const std::map<std::string, std::string>& extraEnvironment = {}) {
    // The script goes last, after any caller arguments, as a "--script FILE" pair; an empty script
    // adds no such pair, so command-line tests can run the host bare.
    QStringList args = arguments;
    if (!script.empty()) {
      // The pre-increment gives every run its own file (page-1.js, page-2.js, …), which keeps
      // earlier scripts on disk and lets NextScriptFile() predict the name.
      const std::string file = folder_ + "/page-" + std::to_string(++runs_) + ".js";
      EXPECT_TRUE(testsupport::WriteFile(file, script));
      args << "--script" << QString::fromStdString(file);
    }
    std::map<QString, QString> environment;
    for (const auto& [name, value] : extraEnvironment) {
      environment[QString::fromStdString(name)] = QString::fromStdString(value);
    }
    // Passes the member configHome_ as it stands now, so a test that reassigns it before calling
    // Run moves the host's store.
    return hosttest::RunHost(configHome_, args, environment);
  }

  // The file the next Run() writes its script to.
  std::string NextScriptFile() const {
    // Must be read before the Run() it predicts, because Run() increments runs_ first; for
    // example, with runs_ at 2 it answers page-3.js.
    return folder_ + "/page-" + std::to_string(runs_ + 1) + ".js";
  }

  // "NAME=VALUE" lines of standard output.
  static std::map<std::string, std::string> Values(const std::string& out) {
    // Splits each line at its first '=', so values may contain '=': "PropRefresh=error=0" yields
    // key PropRefresh and value "error=0". Lines without '=' are skipped, and a repeated name
    // keeps its last value.
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
  }

  std::string folder_;
  std::string configHome_;
  int runs_ = 0;
};

// Prints every listed property as a NAME=VALUE line by looking it up on the upload object, so
// Values() can compare the whole set at once.
constexpr const char* kPrintAll = R"JS(
var names = ["UploadSectionTitle", "WorkspaceSectionTitle", "Server", "Port", "User", "Password",
  "DropDirectUpload", "BPS", "SID", "DisplayImageAtUpload", "URICheck", "URIUpload", "Timeout",
  "DirectoryMode", "ConversionQualityActive", "ConversionSizeType", "Version", "ProtocolVersion",
  "UseCheck", "ExtAllow", "ExtDeny", "RecursiveUpload", "ControlType", "ContentLine1",
  "ContentLine2", "DisplayFont", "DisplayFontSize", "ConvertExtAllow", "ConvertSize",
  "ScaleDynamic", "msgid", "SI", "ShowPreview", "IsKorvoUser", "BkColor", "BitmapPath",
  "PropRefresh", "IsLoad", "MaxFileSize", "MaxImageSize", "ConversionSize",
  "PropRefreshErrorMsg"];
names.forEach(function (name) { host.print(name + "=" + upload[name]); });
)JS";

// ControlType is written only after kPrintAll has run, so the printed ControlType is still the
// initial 0, and Type2Size shows what ConversionSize reads as under type 2.
TEST_F(HostTest, AFreshControlReadsItsInitialValues) {
  const HostRun run =
      Run(std::string(kPrintAll) +
          "upload.ControlType = 2; host.print('Type2Size=' + upload.ConversionSize);");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto values = Values(run.out);
  const std::map<std::string, std::string> expected = {
      {"UploadSectionTitle", "QUENTO Übertragungsbereich"},
      {"WorkspaceSectionTitle", "Dateien auf Ihrem PC"},
      {"Server", "http://localhost:12430/"},
      {"Port", "0"},
      {"User", ""},
      {"Password", ""},
      {"DropDirectUpload", "false"},
      {"BPS", "56600"},
      {"SID", "722625241749AF8C77F3BBBB420AFA4D084505"},
      {"DisplayImageAtUpload", "true"},
      {"URICheck", "URI_Check"},
      {"URIUpload", "transfer/upload/380"},
      {"Timeout", "0"},
      {"DirectoryMode", "3"},
      {"ConversionQualityActive", "false"},
      {"ConversionSizeType", "2"},
      {"Version", "1,1,2,5"},
      {"ProtocolVersion", "1.0"},
      {"UseCheck", "true"},
      {"ExtAllow", ""},
      {"ExtDeny", ""},
      {"RecursiveUpload", "0"},
      {"ControlType", "0"},
      {"ContentLine1", "Ziehen Sie mit der Maus..."},
      {"ContentLine2", "Bild in diesen Bereich."},
      {"DisplayFont", "Verdana"},
      {"DisplayFontSize", "-11"},
      {"ConvertExtAllow", ""},
      {"ConvertSize", "20480"},
      {"ScaleDynamic", "1"},
      {"msgid", ""},
      {"SI", ""},
      {"ShowPreview", "0"},
      {"IsKorvoUser", "0"},
      {"BkColor", ""},
      {"BitmapPath", ""},
      {"PropRefresh", ""},
      {"IsLoad", "1"},
      {"MaxFileSize", "0"},
      {"MaxImageSize", "4"},
      {"PropRefreshErrorMsg", ""},
      {"Type2Size", "800x600"},
  };
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(values.count(name)) << name << " was not printed";
    EXPECT_EQ(values.at(name), value) << name;
  }
  // ControlType 0 asks the transfer area for its current choice; it is a text either way.
  EXPECT_TRUE(values.count("ConversionSize"));
  // ConversionSize is left out of the expected map because under type 0 it depends on the transfer
  // area's choice; only "some text" is checked.
  EXPECT_NE(values.at("ConversionSize"), "undefined");
}

// The property rules as a page sees them: each case is one script statement and the value
// it prints.
TEST_F(HostTest, PropertyRulesHoldAsThePageSeesThem) {
  struct Case {
    const char* name;
    const char* script;
    const char* expected;
  };
  // All cases run in one page and in this order, so state carries over. RefreshSecond reads the
  // value RefreshFirst consumed, and BitmapPathSingle sees "//skins/a" left by BitmapPathStandard
  // because the write under ControlType 1 is not taken. The font sizes wrap modulo 65536: 70000 −
  // 65536 = 4464 and −40000 + 65536 = 25536.
  const Case cases[] = {
      {"RefreshFirst", "upload.PropRefresh = 'error=5'; upload.PropRefresh", "error=5"},
      {"RefreshSecond", "upload.PropRefresh", ""},
      {"ErrorMsgTwice",
       "upload.PropRefreshErrorMsg = 'errorMsg=x'; upload.PropRefreshErrorMsg + '|' + "
       "upload.PropRefreshErrorMsg",
       "errorMsg=x|"},
      {"FontSizeHigh", "upload.DisplayFontSize = 70000; upload.DisplayFontSize", "4464"},
      {"FontSizeLow", "upload.DisplayFontSize = -40000; upload.DisplayFontSize", "25536"},
      {"Bps", "upload.BPS = 100000; upload.BPS", "100000"},
      {"SizeTypeByScript", "upload.ConversionSizeType = 3; upload.ConversionSizeType", "3"},
      {"BitmapPathStandard", "upload.BitmapPath = '//skins/a'; upload.BitmapPath", "//skins/a"},
      {"BitmapPathSingle",
       "upload.ControlType = 1; upload.BitmapPath = '//skins/b'; upload.BitmapPath", "//skins/a"},
      {"PortMismatch",
       "try { upload.Port = 'abc'; 'accepted' } catch (e) { e.message + ' ' + upload.Port }",
       "upload.Port: the write was refused (0x80020005) 0"},
      {"PortOverflow",
       "try { upload.Port = 40000; 'accepted' } catch (e) { e.message + ' ' + upload.Port }",
       "upload.Port: the write was refused (0x8002000A) 0"},
      {"BoolFromText", "upload.UseCheck = 'false'; upload.UseCheck", "false"},
      {"TextFromNumber", "upload.SID = 42; upload.SID", "42"},
  };
  std::string page;
  for (const Case& c : cases) {
    std::string quoted;
    // Escapes double quotes and backslashes so each script survives inside the double-quoted eval
    // string. The scripts' own single quotes need no escaping there.
    for (const char* at = c.script; *at; ++at) {
      if (*at == '"' || *at == '\\') quoted += '\\';
      quoted += *at;
    }
    // eval answers the value of the statement list's last expression, so each case prints what its
    // script ends with, and a caught error prints whatever the catch block builds.
    page += "host.print('" + std::string(c.name) + "=' + eval(\"" + quoted + "\"));\n";
  }
  const HostRun run = Run(page);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto values = Values(run.out);
  for (const Case& c : cases) {
    // run.out and run.err are appended so a missing case shows how far the page got.
    ASSERT_TRUE(values.count(c.name)) << c.name << " was not printed\n" << run.out << run.err;
    EXPECT_EQ(values.at(c.name), c.expected) << c.name;
  }
}

// A termination ends the host as the signal's default says: the image library that the module
// starts must not take the host's signals over.
TEST_F(HostTest, TerminationIsLeftToTheHost) {
  // The page prints "ready" and then blocks for ten minutes, so the only way it ends in time is
  // the signal.
  const std::string file = folder_ + "/page-wait.js";
  ASSERT_TRUE(testsupport::WriteFile(file, "host.print('ready'); host.wait(600000);"));
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome_));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(BinDir() + "/upload-host"),
                {"--script", QString::fromStdString(file)});
  ASSERT_TRUE(process.waitForStarted(30000));
  std::string out;
  // Reads until the "ready" line arrives or one minute passes with no output, so SIGTERM is only
  // sent once the module is fully up.
  while (out.find("ready\n") == std::string::npos && process.waitForReadyRead(60000)) {
    out += process.readAllStandardOutput().toStdString();
  }
  ASSERT_NE(out.find("ready\n"), std::string::npos);
  process.terminate();  // SIGTERM
  ASSERT_TRUE(process.waitForFinished(60000));
  const std::string err = process.readAllStandardError().toStdString();
  // Qt reports a child ended by a signal as CrashExit. A normal exit here would mean something in
  // the host handled SIGTERM itself.
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "exit code " << process.exitCode();
  EXPECT_EQ(err.find("Magick"), std::string::npos) << err;
}

// The image library's configuration folder cannot be made: the control still comes up and
// converts an image before it tries the (closed) server, whose failure is the only notice.
TEST_F(HostTest, AConfigurationFolderThatCannotBeMadeIsSurvived) {
  // A plain file named like a folder: any data path below it cannot be created, which is how the
  // image library's folder is made impossible.
  const std::string blocker = folder_ + "/data-blocker";
  ASSERT_TRUE(testsupport::WriteFile(blocker, "x"));
  const std::string image = folder_ + "/photo.png";
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(image), "PNG"));
  // The image is a real 40×30 PNG, so the conversion step actually runs before the upload reaches
  // the refused server.
  const HostRun run =
      Run("upload.Server = 'http://127.0.0.1:9/';"
          "upload.Add('" +
              image +
              "'); upload.Upload();"
              "var boxes = host.messages();"
              "host.print('boxes=' + boxes.length);"
              "host.print('text=' + (boxes.length ? boxes[0].text : ''));",
          {}, {{"XDG_DATA_HOME", blocker + "/data"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  // Exactly one message box, the connection failure, shows that the missing folder produced no box
  // of its own.
  EXPECT_EQ(values["boxes"], "1") << run.err;
  EXPECT_EQ(values["text"], "Es konnte keine Verbindung mit dem Server hergestellt werden.");
  EXPECT_EQ(run.err.find("Magick"), std::string::npos) << run.err;
}

// The drop zone's batch limit as a page meets it: the size dialog names 12 MB, or 50 MB for a
// Korvo user, offers "Hochladen" only when something would remain, and declining it empties the
// list, so the next Upload finds nothing to do. No Refresh event fires on the way.
TEST_F(HostTest, TheDropZonesSizeDialogAsThePageMeetsIt) {
  const std::string image = folder_ + "/photo.png";
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(image), "PNG"));
  // Three Upload calls. The first meets the dialog under the standard limit; after IsKorvoUser = 1
  // the second meets it under the larger limit. Both dialogs are declined, so the third finds an
  // empty list and shows nothing.
  const HostRun run =
      Run("host.on('Refresh', function () { host.print('Refresh=fired'); });"
          "upload.Server = 'http://127.0.0.1:9/';"
          "upload.ControlType = 2; upload.MaxFileSize = 1;"
          "upload.Add('" +
          image +
          "'); upload.Upload();"
          "upload.IsKorvoUser = 1;"
          "upload.Add('" +
          image +
          "'); upload.Upload();"
          "upload.Upload();"
          "host.print('messages=' + host.messages().length);");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // host.messages() stays at 0 while stderr carries the size dialogs, so those dialogs are
  // reported apart from the message boxes a page can read.
  EXPECT_EQ(Values(run.out)["messages"], "0") << run.err;
  EXPECT_EQ(run.out.find("Refresh=fired"), std::string::npos);
  std::vector<std::string> sizeBoxes;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 is a starts-with test: only lines beginning with "size: " are counted.
    if (line.rfind("size: ", 0) == 0) sizeBoxes.push_back(line);
  }
  ASSERT_EQ(sizeBoxes.size(), 2u) << run.err;
  // figures[i] pairs with the i-th size dialog in call order: the first without the user flag, the
  // second with it.
  const char* figures[] = {"Dateigröße von 12 MB.", "Dateigröße von 50 MB."};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(sizeBoxes[i].find("caption=\"Fehler\""), std::string::npos) << sizeBoxes[i];
    EXPECT_NE(sizeBoxes[i].find(figures[i]), std::string::npos) << sizeBoxes[i];
    EXPECT_NE(sizeBoxes[i].find("upload=disabled"), std::string::npos) << sizeBoxes[i];
    EXPECT_NE(sizeBoxes[i].find("path=\"" + image + "\""), std::string::npos) << sizeBoxes[i];
  }
}

// Settings deleted while no control exists come back as their defaults in the next control.
TEST_F(HostTest, DeletedSettingsGiveTheDefaultsToTheNextControl) {
  // The first run writes the changed settings to the store; the direct read of "pbs" proves this
  // before the key is deleted.
  HostRun run = Run("upload.BPS = 777; upload.ShowPreview = 1;");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string settings = "Software\\QUENTO\\Upload\\Settings";
  ASSERT_EQ(Registry::GetDword(RegistryRoot::CurrentUser, settings, "pbs"), 777u);
  // Deleting the whole Settings key while no host runs leaves the next control nothing to read but
  // its defaults.
  ASSERT_TRUE(Registry::DeleteKey(RegistryRoot::CurrentUser, settings));
  run = Run("host.print('BPS=' + upload.BPS); host.print('ShowPreview=' + upload.ShowPreview);");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  EXPECT_EQ(values["BPS"], "56600");
  EXPECT_EQ(values["ShowPreview"], "0");
  // The second run also writes its defaults back, so the recreated key again holds sizeType 2.
  EXPECT_EQ(Registry::GetDword(RegistryRoot::CurrentUser, settings, "sizeType"), 2u);
}

TEST_F(HostTest, ARefusedWriteIsAScriptErrorCarryingItsCode) {
  // Both read-only properties are tried in a loop. Each write should throw, and the value read
  // afterwards must still be the initial version.
  HostRun run = Run(R"JS(
    ["Version", "ProtocolVersion"].forEach(function (name) {
      try { upload[name] = "9"; host.print(name + "=accepted"); }
      catch (e) { host.print(name + "=" + e.message); }
    });
    host.print("after=" + upload.Version);
  )JS");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  EXPECT_NE(values["Version"].find("0x800A017F"), std::string::npos) << values["Version"];
  EXPECT_NE(values["ProtocolVersion"].find("0x800A017F"), std::string::npos);
  EXPECT_EQ(values["after"], "1,1,2,5");

  // Uncaught, it ends the script with exit code 1 and the code on standard error.
  run = Run("upload.Version = '2'; host.print('not reached');");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("0x800A017F"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("not reached"), std::string::npos);
}

// An error raised by the control names the page's line, caught or uncaught, in the script and
// in an event handler, whichever way it was reached (write, read-and-call, method call).
TEST_F(HostTest, AControlErrorNamesThePagesLine) {
  struct Case {
    const char* what;
    const char* statement;
  };
  // One case per way a control error is raised: a refused property write, a call missing its
  // argument, and a call with one argument too many.
  const Case cases[] = {
      {"refused write", "upload.Version = '2';"},
      {"method call", "upload.Add();"},
      {"method with too many arguments", "upload.Add('/a', '/b');"},
  };
  for (const Case& c : cases) {
    // Caught: the error object carries the line of the statement (line 4 of the page).
    HostRun run = Run(std::string("var a = 1;\n\ntry {\n  ") + c.statement +
                      "\n} catch (e) { host.print('line=' + e.lineNumber); }\n");
    ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_EQ(Values(run.out)["line"], "4") << c.what;

    // Uncaught: the host names the page's file and line.
    std::string file = NextScriptFile();
    run = Run(std::string("var a = 1;\nvar b = 2;\n") + c.statement +
              "\nhost.print('not reached');\n");
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_NE(run.err.find("script error at " + file + ":3:"), std::string::npos)
        << c.what << ": " << run.err;

    // In an event handler: the handler's line in the page.
    file = NextScriptFile();
    run = Run(std::string("host.on('StartInit', function () {\n  var x = 0;\n  ") + c.statement +
              "\n});\n");
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find("error in the StartInit handler at " + file + ":3:"), std::string::npos)
        << c.what << ": " << run.err;
  }
}

TEST_F(HostTest, PageParametersOfTheWrongTypeKeepTheCurrentValues) {
  // Each bad --param is dropped and the property keeps its current value. Server is well formed
  // and is taken; Unknown=1 names no property and is ignored without failing the run.
  const HostRun run =
      Run("['Port','DirectoryMode','UseCheck','Server','ConversionSizeType','Timeout','SID']"
          ".forEach(function (n) { host.print(n + '=' + upload[n]); });",
          {"--param", "Port=abc", "--param", "DirectoryMode=70000", "--param",
           "UseCheck=vielleicht", "--param", "Server=http://127.0.0.1:9/", "--param",
           "ConversionSizeType=3", "--param", "Timeout=", "--param", "Unknown=1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  // "abc" is no number, 70000 is out of range for DirectoryMode, "vielleicht" is no boolean and an
  // empty Timeout is no number, so all four keep their initial values.
  EXPECT_EQ(values["Port"], "0");
  EXPECT_EQ(values["DirectoryMode"], "3");
  EXPECT_EQ(values["UseCheck"], "true");
  EXPECT_EQ(values["Server"], "http://127.0.0.1:9/");
  // A named ConversionSizeType goes through the boolean exchange.
  EXPECT_EQ(values["ConversionSizeType"], "1");
  EXPECT_EQ(values["Timeout"], "0");
  EXPECT_EQ(values["SID"], "722625241749AF8C77F3BBBB420AFA4D084505");
}

TEST_F(HostTest, AMalformedBkColorIsIgnored) {
  // Cases run in order and a refused colour leaves the previous value, so each expectation depends
  // on the cases before it.
  const HostRun run = Run(R"JS(
    var cases = ["#FF000", "FF0000", "#FFzz00", "#00ff00", "#12345", "#zz0000", "#ff0000xyz", ""];
    cases.forEach(function (text, i) {
      upload.BkColor = text;
      host.print("case" + i + "=" + upload.BkColor);
    });
  )JS");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  // The first three are refused while the colour is still the initial empty text. "#00ff00" is
  // accepted, then "#12345" and "#zz0000" keep it. "#ff0000xyz" is taken with its tail, and the
  // empty text that follows is refused.
  EXPECT_EQ(values["case0"], "");
  EXPECT_EQ(values["case1"], "");
  EXPECT_EQ(values["case2"], "");
  EXPECT_EQ(values["case3"], "#00ff00");
  EXPECT_EQ(values["case4"], "#00ff00");
  EXPECT_EQ(values["case5"], "#00ff00");
  EXPECT_EQ(values["case6"], "#ff0000xyz");
  EXPECT_EQ(values["case7"], "#ff0000xyz");
}

TEST_F(HostTest, ADamagedRegistryStoreIsSurvivedAndTheModuleRegistersAgain) {
  // The store file lives in a folder under the config home, which must exist before garbage can be
  // written there.
  std::filesystem::create_directories(configHome_ + "/QUENTO");
  // Filler bytes plus text make the store unreadable as a database, forcing the host's recovery
  // path.
  ASSERT_TRUE(testsupport::WriteFile(Registry::StorePath(),
                                     std::string(4096, '\x5a') + "this is no database"));
  const HostRun run = Run("host.print('Version=' + upload.Version);");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Values(run.out)["Version"], "1,1,2,5");
  // Read from this process through the config home set in SetUp; the class key exists only if the
  // host registered the module again after discarding the damaged store.
  EXPECT_TRUE(Registry::KeyExists(RegistryRoot::ClassesRoot, "UPLOAD.UploadCtrl.1\\CLSID"));
}

TEST_F(HostTest, AStoreThatCannotBeWrittenIsReportedAndTheControlStillRuns) {
  const std::string blocker = folder_ + "/blocker";
  ASSERT_TRUE(testsupport::WriteFile(blocker, "x"));
  // Changes only what Run passes to the child; this process's XDG_CONFIG_HOME still points at the
  // writable config home.
  configHome_ = blocker + "/config";
  const HostRun run = Run("host.print('Version=' + upload.Version);");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Values(run.out)["Version"], "1,1,2,5");
  EXPECT_NE(run.err.find("registering the module failed (0x80040200)"), std::string::npos)
      << run.err;
  // Even without a store the property reads work, and stderr names both the failure and the
  // fallback class id.
  EXPECT_NE(run.err.find("using the module's own class id"), std::string::npos);
}

TEST_F(HostTest, RecreateWritesTheUserSettingsAndTheNewControlReadsThem) {
  // host.recreate() destroys the control and builds a new one in the same run. The new one must
  // read the settings the old one wrote, and the final write of 23456 is stored only when the host
  // ends.
  HostRun run = Run(R"JS(
    upload.ShowPreview = 1;
    upload.BPS = 12345;
    host.recreate();
    host.print("ShowPreview=" + upload.ShowPreview);
    host.print("BPS=" + upload.BPS);
    upload.BPS = 23456;
  )JS");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  EXPECT_EQ(values["ShowPreview"], "1");
  EXPECT_EQ(values["BPS"], "12345");
  // The control destroyed at the host's end wrote the last rate.
  const std::string settings = "Software\\QUENTO\\Upload\\Settings";
  // Read after the host has exited, so these values come from the control destroyed at shutdown.
  EXPECT_EQ(Registry::GetDword(RegistryRoot::CurrentUser, settings, "pbs"), 23456u);
  EXPECT_EQ(Registry::GetDword(RegistryRoot::CurrentUser, settings, "showPreview"), 1u);

  // A fresh host confirms the stored rate outlives the process.
  run = Run("host.print('BPS=' + upload.BPS);");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Values(run.out)["BPS"], "23456");
}

TEST_F(HostTest, EventsAboutBoxAndExit) {
  // started reads 1 right after host.on, so a StartInit fired before the handler existed is
  // delivered on registration. recreate fires a second one, and host.exit(7) ends the page at once
  // with that exit code.
  const HostRun run = Run(R"JS(
    var started = 0;
    host.on("StartInit", function () { started++; });
    host.print("started=" + started);
    upload.AboutBox();
    host.print("about=returned");
    upload.Upload();
    host.recreate();
    host.print("restarted=" + started);
    host.exit(7);
    host.print("not reached");
  )JS");
  EXPECT_EQ(run.exitCode, 7) << run.err;
  auto values = Values(run.out);
  EXPECT_EQ(values["started"], "1");
  EXPECT_EQ(values["about"], "returned");
  EXPECT_EQ(values["restarted"], "2");
  EXPECT_EQ(run.out.find("not reached"), std::string::npos);
  // AboutBox returns to the page and is recorded on stderr as a one-line "about:" record with its
  // caption.
  EXPECT_NE(run.err.find("about: caption=\"About Upload Control\""), std::string::npos) << run.err;
}

TEST_F(HostTest, OpeningThePropertyPageChangesNoProperty) {
  // Prints all properties, opens the property page, which answers its caption, and prints them
  // again; both halves must match.
  const HostRun run = Run(std::string(kPrintAll) + R"JS(
    host.print("--- page " + host.properties());
  )JS" + kPrintAll);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const size_t split = run.out.find("--- page General\n");
  ASSERT_NE(split, std::string::npos) << run.out;
  // 17 is the length of the marker "--- page General\n" (9 + 7 + 1), so the substring starts at
  // the second dump.
  EXPECT_EQ(run.out.substr(0, split), run.out.substr(split + 17));
  EXPECT_NE(run.err.find("page: caption=\"General\""), std::string::npos);
}

TEST_F(HostTest, RecreateFromInsideAnEventIsRefusedCleanly) {
  // The handler runs twice. The first time, for the kept StartInit, recreate succeeds and builds a
  // new control. That control's StartInit then runs the handler during creation, where recreate
  // throws and the catch prints its message.
  const HostRun run = Run(R"JS(
    host.on("StartInit", function () {
      try { host.recreate(); host.print("inside=replaced"); }
      catch (e) { host.print("inside=" + e.message); }
    });
    host.print("Version=" + upload.Version);
  )JS");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The kept StartInit reaches the handler outside any event: that replacement works, and the
  // new control's StartInit, handled while the control is being created, is refused.
  EXPECT_NE(run.out.find("inside=replaced"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("cannot be replaced from inside its own event"), std::string::npos)
      << run.out;
  // Version still reads correctly after the refusal, so the refused attempt left a working
  // control.
  EXPECT_EQ(Values(run.out)["Version"], "1,1,2,5");
}

TEST_F(HostTest, TheOldToolbarWarningIsAnsweredAndRecorded) {
  // A folder holding a version file with an old version text, registered under the class id's
  // InprocServer32, is what makes the host see an old toolbar.
  const std::string toolbar = folder_ + "/toolbar";
  std::filesystem::create_directories(toolbar);
  ASSERT_TRUE(testsupport::WriteFile(toolbar + "/version.txt", "QUENTO Toolbar. Version 1.0\n"));
  ASSERT_TRUE(Registry::SetString(RegistryRoot::ClassesRoot,
                                  "CLSID\\{0C2F2DDF-9E38-4A24-8437-867214F2C531}\\InprocServer32",
                                  "", toolbar + "/QuentoToolbar.so"));
  // host.answer queues the reply to the coming box, and the 1.5 s wait gives the warning time to
  // appear before the boxes are read.
  const HostRun run = Run(R"JS(
    host.answer("ok");
    host.wait(1500);
    var boxes = host.messages();
    host.print("count=" + boxes.length);
    host.print("caption=" + boxes[0].caption);
    host.print("style=" + boxes[0].style.toString(16));
    host.print("first=" + boxes[0].text.split("\n")[0]);
  )JS");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  EXPECT_EQ(values["count"], "1");
  EXPECT_EQ(values["caption"], "Hinweis!");
  // The style number is printed in hex; it must match the "style=0x10040" on the stderr line.
  EXPECT_EQ(values["style"], "10040");
  EXPECT_EQ(values["first"],
            "Auf Ihrem Computer ist eine ältere Version des QUENTO Toolbars installiert.");
  // The box is one line on standard error, its line breaks escaped.
  EXPECT_NE(run.err.find("message: caption=\"Hinweis!\" style=0x10040 text=\"Auf Ihrem Computer "
                         "ist eine ältere Version des QUENTO Toolbars installiert.\\nBitte"),
            std::string::npos)
      << run.err;
}

TEST_F(HostTest, AnUploadToTheReferenceServiceFiresRefresh) {
  const std::string root = folder_ + "/uploads";
  QProcess service;
  // Port 0 lets the service pick a free port, which it announces in its first output line.
  service.start(QString::fromStdString(BinDir() + "/upload-service"),
                {"--port", "0", "--root", QString::fromStdString(root)});
  ASSERT_TRUE(service.waitForStarted(30000));
  std::string banner;
  // Reads until the first newline, or until 30 s pass with no output; the address is taken from
  // that banner.
  while (banner.find('\n') == std::string::npos && service.waitForReadyRead(30000)) {
    banner += service.readAllStandardOutput().toStdString();
  }
  const size_t at = banner.find("http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << banner;
  const std::string server = banner.substr(at, banner.find('/', at + 17) + 1 - at);

  const std::string file = folder_ + "/hello.txt";
  ASSERT_TRUE(testsupport::WriteFile(file, "hello from the page\n"));
  const HostRun run =
      Run("host.on('Refresh', function (error, message) {"
          "  host.print('Refresh=' + error + '|' + message); });"
          "upload.Server = '" +
          server +
          "';"
          "upload.Add('" +
          file +
          "');"
          "upload.Upload();"
          "host.print('PropRefresh=' + upload.PropRefresh);");
  // The service is stopped before any assertion, so a failed check cannot leave it running.
  service.terminate();
  service.waitForFinished(30000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  // Refresh gets error 0 and an empty message, and PropRefresh shows the same result for the page
  // to read once.
  EXPECT_EQ(values["Refresh"], "0|");
  EXPECT_EQ(values["PropRefresh"], "error=0");
  // Uploaded files land in a folder named by the control's SID under the service root.
  EXPECT_EQ(testsupport::ReadFile(root + "/722625241749AF8C77F3BBBB420AFA4D084505/hello.txt"),
            "hello from the page\n");
}

// Starts build/bin/upload-service on a free port with its root at `root`; answers its address
// ("http://127.0.0.1:PORT/"), or an empty text when it did not come up.
std::string StartService(QProcess& service, const std::string& binDir, const std::string& root) {
  service.start(QString::fromStdString(binDir + "/upload-service"),
                {"--port", "0", "--root", QString::fromStdString(root)});
  // An empty result means no start within 30 s or no address in the banner; callers assert on it.
  if (!service.waitForStarted(30000)) return {};
  std::string banner;
  while (banner.find('\n') == std::string::npos && service.waitForReadyRead(30000)) {
    banner += service.readAllStandardOutput().toStdString();
  }
  const size_t at = banner.find("http://127.0.0.1:");
  if (at == std::string::npos) return {};
  return banner.substr(at, banner.find('/', at + 17) + 1 - at);
}

// A page starts a second upload from its Refresh handler: it runs inside the first, with the file
// the handler added, and fires its own Refresh before the first run's Upload call returns.
TEST_F(HostTest, AnUploadStartedFromTheRefreshHandlerRunsNested) {
  const std::string root = folder_ + "/uploads";
  QProcess service;
  const std::string server = StartService(service, BinDir(), root);
  ASSERT_FALSE(server.empty());
  const std::string first = folder_ + "/erste.txt";
  const std::string second = folder_ + "/zweite.txt";
  ASSERT_TRUE(testsupport::WriteFile(first, "die erste Datei\n"));
  ASSERT_TRUE(testsupport::WriteFile(second, "die zweite Datei\n"));
  // Only the first Refresh starts the inner upload. InnerDone = 2 shows the inner run fired its
  // own Refresh before its Upload returned, and OuterDone = 2 shows both finished before the outer
  // Upload returned.
  const HostRun run =
      Run("var refreshes = 0;"
          "host.on('Refresh', function (error, message) {"
          "  refreshes++;"
          "  host.print('Refresh' + refreshes + '=' + error + '|' + message);"
          "  if (refreshes == 1) {"
          "    upload.Add('" +
          second +
          "');"
          "    upload.Upload();"
          "    host.print('InnerDone=' + refreshes);"
          "  }"
          "});"
          "upload.Server = '" +
          server +
          "';"
          "upload.Add('" +
          first +
          "');"
          "upload.Upload();"
          "host.print('OuterDone=' + refreshes);"
          "host.print('Messages=' + host.messages().length);");
  service.terminate();
  service.waitForFinished(30000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  EXPECT_EQ(values["Refresh1"], "0|");
  EXPECT_EQ(values["Refresh2"], "0|");
  EXPECT_EQ(values["InnerDone"], "2");
  EXPECT_EQ(values["OuterDone"], "2");
  // No message boxes: neither the nested start nor the two uploads raised a visible error.
  EXPECT_EQ(values["Messages"], "0") << run.err;
  const std::string session = root + "/722625241749AF8C77F3BBBB420AFA4D084505";
  EXPECT_EQ(testsupport::ReadFile(session + "/erste.txt"), "die erste Datei\n");
  EXPECT_EQ(testsupport::ReadFile(session + "/zweite.txt"), "die zweite Datei\n");
}

// A page that fixes Server after a failed run and then rebuilds the panels (a write of
// ControlType) uploads to the corrected address.
TEST_F(HostTest, ACorrectedServerTakesEffectAfterTheNextRebuild) {
  const std::string root = folder_ + "/uploads";
  QProcess service;
  const std::string server = StartService(service, BinDir(), root);
  ASSERT_FALSE(server.empty());
  const std::string file = folder_ + "/spaet.txt";
  ASSERT_TRUE(testsupport::WriteFile(file, "endlich angekommen\n"));
  // The first upload fails on the refused server and leaves one message box. The Server write
  // alone would not reach the upload; the ControlType write rebuilds the panels, which take the
  // new address.
  const HostRun run =
      Run("host.on('Refresh', function (error, message) {"
          "  host.print('Refresh=' + error + '|' + message); });"
          "upload.Server = 'http://127.0.0.1:9/';"
          "upload.Add('" +
          file +
          "');"
          "upload.Upload();"
          "host.print('FailedWith=' + host.messages().length);"
          "upload.Server = '" +
          server +
          "';"
          "upload.ControlType = 0;"
          "upload.Add('" +
          file +
          "');"
          "upload.Upload();"
          "host.print('Messages=' + host.messages().length);");
  service.terminate();
  service.waitForFinished(30000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  EXPECT_EQ(values["FailedWith"], "1");
  // Values keeps the last Refresh line, so this checks the successful second run.
  EXPECT_EQ(values["Refresh"], "0|");
  // Still one box: the second upload added none.
  EXPECT_EQ(values["Messages"], "1") << run.err;
  EXPECT_EQ(testsupport::ReadFile(root + "/722625241749AF8C77F3BBBB420AFA4D084505/spaet.txt"),
            "endlich angekommen\n");
}

TEST_F(HostTest, BadCommandLinesAreRefusedWithAClearError) {
  struct Case {
    QStringList args;
    const char* says;
  };
  // Each bad command line must exit with code 2 and a stderr text naming the problem.
  const Case cases[] = {
      {{"--param", "NoEquals"}, "NAME=VALUE"}, {{"--size", "0x5"}, "WIDTHxHEIGHT"},
      {{"--size", "800"}, "WIDTHxHEIGHT"},     {{"--bogus"}, "unknown option"},
      {{"--script"}, "needs a value"},
  };
  for (const Case& c : cases) {
    const HostRun run = Run("", c.args);
    EXPECT_EQ(run.exitCode, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // A script path that does not exist counts as a command-line error too, also code 2.
  const HostRun missing = Run("", {"--script", QString::fromStdString(folder_ + "/none.js")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos);
}

TEST_F(HostTest, TheScreenshotIsTheWindowAtItsSize) {
  const std::string file = folder_ + "/shot.png";
  // The window is sized by --size and captured to a PNG; without a script the host captures and
  // ends.
  const HostRun run = Run("", {"--size", "320x240", "--screenshot", QString::fromStdString(file)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const QImage image(QString::fromStdString(file));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(320, 240));
}

// The window-tree lines of standard output, parsed; every line must be a JSON object with
// exactly the tree's fields in their order.
std::vector<QJsonObject> TreeLines(const std::string& out) {
  // Twelve fields in fixed order. A line passes only with exactly these keys, and each key's text
  // position must not fall before the previous key's.
  static const QStringList kFields = {"depth", "class", "name", "id",      "text",    "x",
                                      "y",     "w",     "h",    "visible", "enabled", "accessible"};
  std::vector<QJsonObject> lines;
  std::istringstream stream(out);
  std::string line;
  while (std::getline(stream, line)) {
    // Non-JSON lines such as script prints are skipped, so the tree can follow other output.
    if (line.empty() || line[0] != '{') continue;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    const QJsonObject object = document.object();
    EXPECT_EQ(object.keys().size(), kFields.size()) << line;
    qsizetype at = 0;
    for (const QString& field : kFields) {
      EXPECT_TRUE(object.contains(field)) << line;
      // indexOf answers −1 for a missing key, which fails the GE check against the previous
      // position.
      const qsizetype found = QString::fromStdString(line).indexOf("\"" + field + "\":");
      EXPECT_GE(found, at) << field.toStdString() << " out of order in " << line;
      at = found;
    }
    lines.push_back(object);
  }
  return lines;
}

// Answers the first line with that name at that depth, or null. The pointer points into `lines`
// and is valid only while that vector lives and is not changed.
const QJsonObject* FindWindow(const std::vector<QJsonObject>& lines, const QString& name,
                              int depth) {
  for (const QJsonObject& line : lines) {
    if (line["name"].toString() == name && line["depth"].toInt() == depth) return &line;
  }
  return nullptr;
}

TEST_F(HostTest, PageParametersOutsideThePersistedSetAreWrittenBeforeTheWindowIsBuilt) {
  // The parameters are applied before the window is built, so the window is built as the drop zone
  // from the start rather than switched after.
  const HostRun run =
      Run("['ControlType','BitmapPath','IsKorvoUser'].forEach(function (n) {"
          " host.print(n + '=' + upload[n]); });",
          {"--param", "ControlType=2", "--param", "BitmapPath=//skins/dropzone/", "--param",
           "IsKorvoUser=1", "--widgets"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto values = Values(run.out);
  EXPECT_EQ(values["ControlType"], "2");
  EXPECT_EQ(values["BitmapPath"], "//skins/dropzone/");
  EXPECT_EQ(values["IsKorvoUser"], "1");
  // The window was built as the drop zone: its strip is there, the folder browser is not.
  const std::vector<QJsonObject> lines = TreeLines(run.out);
  bool strip = false;
  for (const QJsonObject& line : lines) {
    // Child id 1061 marks the drop zone's strip; CFileSelectorBox belongs to the standard layout
    // and must be absent.
    if (line["id"].toInt() == 1061) strip = true;
    EXPECT_NE(line["class"].toString(), "CFileSelectorBox");
  }
  EXPECT_TRUE(strip) << run.out;
}

TEST_F(HostTest, WidgetsPrintsTheControlsWindowTreeAndEnds) {
  // --widgets prints the window tree as JSON lines and then ends the host.
  const HostRun run = Run("", {"--widgets", "--size", "500x300"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<QJsonObject> lines = TreeLines(run.out);
  ASSERT_FALSE(lines.empty()) << run.out;
  EXPECT_EQ(lines[0]["depth"].toInt(), 0);
  EXPECT_EQ(lines[0]["class"].toString(), "CUploadCtrl");
  EXPECT_EQ(lines[0]["w"].toInt(), 500);
  EXPECT_EQ(lines[0]["h"].toInt(), 300);
  // Depth never rises by more than one per line and only the root is at depth 0, so the lines are
  // a depth-first walk of a single tree.
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_GE(lines[i]["depth"].toInt(), 1) << "one control at the root";
    EXPECT_LE(lines[i]["depth"].toInt(), lines[i - 1]["depth"].toInt() + 1) << "depth first";
  }
  // The three boxes, each with child id 1 and its class name; only the transfer area shows.
  for (const char* box : {"CFileCollectorBox", "CConverterBox", "CProgressorBox"}) {
    // Every failure inside this loop body names the box being checked.
    SCOPED_TRACE(box);
    const QJsonObject* found = FindWindow(lines, box, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["class"].toString(), box);
    EXPECT_EQ((*found)["id"].toInt(), 1);
    // All three boxes span the full 500 px width, but only the transfer area is visible at start.
    EXPECT_EQ((*found)["visible"].toBool(), std::string(box) == "CFileCollectorBox");
    EXPECT_EQ((*found)["w"].toInt(), 500);
  }
  // Buttons carry their caption as accessible name.
  bool cancel = false;
  for (const QJsonObject& line : lines) {
    if (line["id"].toInt() == 1040) {
      cancel = true;
      EXPECT_EQ(line["text"].toString(), "Abbrechen");
      EXPECT_EQ(line["accessible"].toString(), "Abbrechen");
    }
    // Widgets Qt creates internally carry names starting with "qt_" and are left out of the tree.
    EXPECT_FALSE(line["name"].toString().startsWith("qt_")) << "Qt's own parts stay out";
  }
  EXPECT_TRUE(cancel);
}

TEST_F(HostTest, WidgetsAfterAScriptShowsWhatTheScriptLeft) {
  const std::string files = testsupport::MakeTempFolder("tree");
  ASSERT_TRUE(testsupport::WriteFile(files + "/eins.txt", "1"));
  // The quotes in the file name test that the tree's JSON escapes them correctly.
  ASSERT_TRUE(testsupport::WriteFile(files + "/zwei \"quoted\".txt", "22"));
  // host.exit(3) ends the page, yet the tree is still printed after the script's output, and the
  // exit code is kept.
  const HostRun run = Run("upload.Add('" + files + "/eins.txt'); upload.Add('" + files +
                              "/zwei \"quoted\".txt'); host.print('added'); host.exit(3);"
                              "host.print('not reached');",
                          {"--widgets"});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  // rfind at position 0 is a starts-with test: the first output line must be the script's own
  // print.
  EXPECT_EQ(run.out.rfind("added\n", 0), 0u) << "the tree follows the script's output";
  EXPECT_EQ(run.out.find("not reached"), std::string::npos);
  const std::vector<QJsonObject> lines = TreeLines(run.out);
  const QJsonObject* list = FindWindow(lines, "CTransferList", 3);
  ASSERT_NE(list, nullptr) << run.out;
  EXPECT_EQ((*list)["id"].toInt(), 1027);
  const QString text = (*list)["text"].toString();
  EXPECT_TRUE(text.contains("eins.txt")) << text.toStdString();
  EXPECT_TRUE(text.contains("zwei \"quoted\".txt")) << text.toStdString();
  // One newline means two entries, one per added file.
  EXPECT_EQ(text.count('\n'), 1) << text.toStdString();
}

}  // namespace
