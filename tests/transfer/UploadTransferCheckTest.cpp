/*
 * Each test points the fake control at a CaptureServer, which answers the check request (its
 * request line holds URI_Check) and the upload requests, then makes a list, does one Run and
 * compares the result, errorCode, errorText, how many requests arrived, the names left in the list
 * and the message boxes shown. Table tests clear the boxes, refresh events and error outputs for
 * each case and reset the transfer object, so that Run makes it again for that case's control
 * type. The tests cover how check replies are read, refusals, percent-encoded names, drop-zone
 * refresh events, reply size and time limits, and cancelling while a reply is awaited.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/transfer/TransferFixture.h"
#include "uploadlist/UploadEntry.h"

namespace transfertest {
namespace {

// One expected message box; ownedByControl picks whether the shown box's owner must be the
// control's window or 0.
struct Box {
  std::string text;
  std::string caption;
  unsigned style;
  bool ownedByControl;
};

// One row of CheckCase: the control type, the files made in a fresh folder, the check's status and
// reply, and the expected run result, error outputs, request count, surviving names and boxes in
// the order shown.
struct CheckCase {
  const char* name;
  int16_t controlType;
  std::vector<std::string> files;
  int status;
  std::string reply;
  int result;
  int errorCode;
  std::string errorText;
  size_t requests;  // 1: the run stopped after the check; 2 or more: uploads followed
  std::vector<std::string> remaining;
  std::vector<Box> boxes;
};

// Walks the list from the start after ResetIteration and collects each entry's file name, in list
// order, so a test sees which files the check removed.
std::vector<std::string> Names(uploadlist::UploadList& list) {
  std::vector<std::string> names;
  std::string key;
  uploadlist::UploadEntry* entry = nullptr;
  list.ResetIteration();
  while (list.GetNext(key, entry)) names.push_back(entry->GetFileName());
  return names;
}

// Expected box texts: the format error box appends the whole reply, the refusal box appends "name:
// text" lines, and the check failure box appends the error text.
const std::string kFormatError = "Formatfehler im Check-Reply:\r\n\r\n";
const std::string kRefused = "Folgende Dateien können nicht hochgeladen werden:\r\n\r\n";
const std::string kCheckFailed = "Fehler beim Check: ";

// Worth noting from the table: a trailing unknown line fails the run with two boxes, but a later
// known line forgives an earlier one; type 1 rejects a lone SID yet accepts SI; one refusal also
// removes every file without a verdict, so result 1 with one request and no names left.
TEST_F(TransferTest, CheckRepliesDecideWhatIsSent) {
  const std::vector<std::string> ab = {"a.jpg", "b.jpg"};
  const CheckCase cases[] = {
      {"well-formed, trailing empty line",
       0,
       ab,
       200,
       "CHECK_RESULT 0;ok\r\n\r\n",
       1,
       0,
       "ok",
       2,
       ab,
       {}},
      {"trailing unrecognised line",
       0,
       ab,
       200,
       "CHECK_RESULT 0;ok\r\nhello\r\n",
       0,
       0,
       "ok",
       1,
       ab,
       {{kFormatError + "CHECK_RESULT 0;ok\r\nhello\r\n", "Fehler!", 0x10010, true},
        {kCheckFailed + "ok", "", 0, false}}},
      {"unrecognised line forgiven by a later one",
       0,
       ab,
       200,
       "junk\r\n  SID=abc\r\n",
       1,
       0,
       "",
       2,
       ab,
       {}},
      {"SID alone, standard control", 0, ab, 302, "SID=abc", 1, 0, "", 2, ab, {}},
      {"SID alone, single image control",
       1,
       {"a.jpg"},
       200,
       "SID=abc\r\n",
       0,
       0,
       "",
       1,
       {"a.jpg"},
       {{kFormatError + "SID=abc\r\n", "Fehler!", 0x10010, true}}},
      {"SI in the single image control",
       1,
       {"a.jpg"},
       200,
       "SI=abc\r\nVERSION=1.0\r\n",
       1,
       0,
       "",
       2,
       {"a.jpg"},
       {}},
      {"empty reply",
       0,
       ab,
       200,
       "\r\n  \r\n",
       0,
       0,
       "",
       1,
       ab,
       {{kFormatError, "Fehler!", 0x10010, true}}},
      {"one refusal removes every unconfirmed file",
       0,
       ab,
       200,
       "CHECK_FILE_RESULT a.jpg;5;zu groß\r\n",
       1,
       0,
       "",
       1,
       {},
       {{kRefused + "a.jpg: zu groß\r\n", "Fehler!", 0x10040, true}}},
      {"refusal of one, acceptance of the other",
       0,
       ab,
       200,
       "CHECK_FILE_RESULT a.jpg;5;zu groß\r\nCHECK_FILE_RESULT b.jpg;0;ok\r\nCHECK_RESULT "
       "0;weiter\r\n",
       1,
       0,
       "weiter",
       2,
       {"b.jpg"},
       {{kRefused + "a.jpg: zu groß\r\n", "Fehler!", 0x10040, true}}},
      {"batch verdict alone removes nothing",
       0,
       ab,
       200,
       "CHECK_RESULT 0;ok\r\n",
       1,
       0,
       "ok",
       2,
       ab,
       {}},
      {"batch code 2 stops before any upload",
       0,
       ab,
       200,
       "CHECK_RESULT 2;Speicher voll\r\n",
       0,
       0,
       "Speicher voll",
       1,
       ab,
       {}},
      {"batch code 2 after a file verdict empties the text",
       0,
       ab,
       200,
       "CHECK_FILE_RESULT b.jpg;0;ok\r\nCHECK_RESULT 2;Speicher voll\r\n",
       0,
       0,
       "",
       1,
       ab,
       {}},
      {"status 404",
       0,
       ab,
       404,
       "CHECK_RESULT 0;ok\r\n",
       0,
       0,
       "(Status=404)",
       1,
       ab,
       {{kCheckFailed + "(Status=404)", "", 0, false}}},
  };
  // Each case gets fresh boxes, refresh events, server, folder and error outputs, so nothing from
  // an earlier case is counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.ClearBoxes();
    owner.control.controlType = c.controlType;
    owner.control.refreshEvents.clear();
    // Only the check request gets the case's status and reply; uploads get the default
    // ServerReply.
    CaptureServer server([&c](const CapturedRequest& request) -> ServerReply {
      if (request.requestLine.find("URI_Check") != std::string::npos) return {c.status, c.reply};
      return {};
    });
    owner.control.server = server.Url();
    const std::string dir = testsupport::MakeTempFolder("check");
    std::vector<std::string> paths;
    for (const auto& file : c.files) {
      MakeFile(dir + "/" + file, Pattern(100));
      paths.push_back(dir + "/" + file);
    }
    auto list = MakeList(paths);
    errorText.clear();
    errorCode = 0;
    // MakeTransfer sets the variant from controlType, so an object left from a case with another
    // type must not be reused; Run makes a new one.
    transfer.reset();

    EXPECT_EQ(Run(*list), c.result);
    EXPECT_EQ(errorCode, c.errorCode);
    EXPECT_EQ(errorText, c.errorText);
    // One request means the run stopped after the check; two means the upload of the surviving
    // files followed.
    EXPECT_EQ(server.Requests().size(), c.requests);
    EXPECT_EQ(Names(*list), c.remaining);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].text, c.boxes[i].text) << i;
      EXPECT_EQ(boxes[i].caption, c.boxes[i].caption) << i;
      EXPECT_EQ(boxes[i].style, c.boxes[i].style) << i;
      // Boxes from reply handling are owned by the control's window, while the check failure box
      // has owner 0.
      EXPECT_EQ(boxes[i].owner, c.boxes[i].ownedByControl ? owner.control.Window() : 0) << i;
    }
  }
}

// Calls Connect and Check directly, with no upload, to read what the check stores on the list: the
// batch verdict, the last file verdict and the error records.
TEST_F(TransferTest, VerdictsLandOnTheListAndItsEntries) {
  CaptureServer server([](const CapturedRequest&) -> ServerReply {
    return {200,
            "SID=x\r\nCHECK_FILE_RESULT b.jpg;0;gut\r\nCHECK_FILE_RESULT photo.jpg;7;kaputt\r\n"
            "CHECK_RESULT 1;teilweise\r\n"};
  });
  owner.control.server = server.Url();
  MakeFile(folder + "/b.jpg", "b");
  MakeFile(folder + "/c.jpg", "c");
  auto list = MakeList({folder + "/b.jpg", folder + "/c.jpg"});
  // Check needs a connection, so Connect is asserted first.
  MakeTransfer();
  ASSERT_TRUE(transfer->Connect());

  EXPECT_TRUE(transfer->Check(*list, errorText));
  EXPECT_EQ(errorText, "teilweise");
  int32_t code = 0;
  std::string text;
  list->GetBatchCheckResult(code, text);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(text, "teilweise");
  // The last file verdict is photo.jpg's, although no such file is in the list: it is simply the
  // last CHECK_FILE_RESULT line.
  list->GetLastFileCheckResult(code, text);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(text, "kaputt");
  // Only the refused verdict is kept as a record, in the form code:name:text followed by "||";
  // b.jpg's code 0 adds nothing.
  EXPECT_EQ(list->GetFileErrorRecords(), "7:photo.jpg:kaputt||");
  // c.jpg was never confirmed and leaves with the refused file; b.jpg stays with its verdict.
  EXPECT_EQ(Names(*list), std::vector<std::string>{"b.jpg"});
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kRefused + "photo.jpg: kaputt\r\n");
}

// The check lines carry '"', CR and LF percent-encoded, and the server answers with the name as
// it read it: its verdict must still land on the file it names, or an accepted file leaves the
// list together with a refused one.
TEST_F(TransferTest, VerdictsOnEncodedNamesReachTheirFiles) {
  // A quote and a CR LF inside names; the server below names them in their encoded forms %22 and
  // %0D%0A.
  const std::string quoted = "a\"b.jpg";
  const std::string broken = "zeilen\r\nbruch.jpg";
  CaptureServer server([](const CapturedRequest& request) -> ServerReply {
    if (request.requestLine.find("URI_Check") == std::string::npos) return {};
    return {200,
            "CHECK_FILE_RESULT a%22b.jpg;0;ok\r\nCHECK_FILE_RESULT zeilen%0D%0Abruch.jpg;0;ok\r\n"
            "CHECK_FILE_RESULT c.jpg;5;nein\r\nCHECK_RESULT 1;teils\r\n"};
  });
  owner.control.server = server.Url();
  owner.control.sid = "Q";
  MakeFile(folder + "/" + quoted, "q");
  MakeFile(folder + "/" + broken, "z");
  MakeFile(folder + "/c.jpg", "c");
  auto list = MakeList({folder + "/" + quoted, folder + "/" + broken, folder + "/c.jpg"});
  ASSERT_EQ(list->GetCount(), 3u);

  // The result is 1 because two files survive and are uploaded; c.jpg's refusal only removes
  // c.jpg.
  EXPECT_EQ(Run(*list), 1);
  EXPECT_EQ(errorCode, 0);
  std::vector<std::string> left = Names(*list);
  // Sorted because only the set of survivors matters here, not the list order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{quoted, broken}));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kRefused + "c.jpg: nein\r\n");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The check request's body already carries the encoded name, which the server echoes back.
  EXPECT_NE(requests[0].body.find("CHECK_FILE a%22b.jpg;1;0\r\n"), std::string::npos);
  // The upload body's part headers use the same encoding, for both surviving files.
  EXPECT_NE(requests[1].body.find("filename=\"a%22b.jpg\""), std::string::npos);
  EXPECT_NE(requests[1].body.find("filename=\"zeilen%0D%0Abruch.jpg\""), std::string::npos);
  // The refused c.jpg is left out of the upload body entirely.
  EXPECT_EQ(requests[1].body.find("c.jpg"), std::string::npos);
}

// The refusal box lists at most seven names and ends with "..." when there are more.
TEST_F(TransferTest, EightRefusalsShowSevenNamesAndAnEllipsis) {
  std::string reply;
  std::vector<std::string> paths;
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "f" + std::to_string(i) + ".jpg";
    reply += "CHECK_FILE_RESULT " + name + ";3;nein\r\n";
    MakeFile(folder + "/" + name, "x");
    paths.push_back(folder + "/" + name);
  }
  CaptureServer server([&reply](const CapturedRequest&) -> ServerReply { return {200, reply}; });
  owner.control.server = server.Url();
  auto list = MakeList(paths);

  // Every file is refused, yet the run still returns 1; the list is left empty.
  EXPECT_EQ(Run(*list), 1);
  EXPECT_EQ(list->GetCount(), 0u);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  std::string expected = kRefused;
  for (int i = 1; i <= 7; ++i) expected += "f" + std::to_string(i) + ".jpg: nein\r\n";
  EXPECT_EQ(boxes[0].text, expected + "...");
}

// With control type 2 the page is told the check verdict through one refresh event (code, text)
// and the two property strings; refreshCode -1 means no event is expected.
TEST_F(TransferTest, DropZoneReportsTheCheckVerdictToThePage) {
  struct {
    const char* name;
    std::string reply;
    int result, errorCode;
    int16_t refreshCode;
    std::string refreshText;
    size_t requests;
    std::string boxCaption;
  } const cases[] = {
      {"all refused, batch code 1", "CHECK_FILE_RESULT a.jpg;4;voll\r\nCHECK_RESULT 1;teils\r\n", 1,
       0, 1, "4:a.jpg:voll||", 1, "Fehler: nicht genügend Speicherplatz"},
      {"all refused, batch code 0", "CHECK_FILE_RESULT a.jpg;4;voll\r\nCHECK_RESULT 0;ok\r\n", 1, 0,
       0, "", 1, "Fehler: nicht genügend Speicherplatz"},
      {"batch code 3 stops", "CHECK_FILE_RESULT a.jpg;4;voll\r\nCHECK_RESULT 3;nein\r\n", 0, 0, 3,
       "4:a.jpg:voll||", 1, "Fehler: nicht genügend Speicherplatz"},
      {"batch code 1 with files left", "CHECK_FILE_RESULT a.jpg;0;ok\r\nCHECK_RESULT 1;teils\r\n",
       1, 0, 1, "", 2, ""},
      {"reply not well-formed", "CHECK_RESULT 0;ok\r\n<html>\r\n", 0, 3, -1, "", 1,
       "Fehler: Cookies erforderlich"},
  };
  // Type 2 makes Run call UploadPerFile.
  owner.control.controlType = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.ClearBoxes();
    owner.control.refreshEvents.clear();
    CaptureServer server([&c](const CapturedRequest& request) -> ServerReply {
      if (request.requestLine.find("URI_Check") != std::string::npos) return {200, c.reply};
      return {};
    });
    owner.control.server = server.Url();
    const std::string dir = testsupport::MakeTempFolder("dropzone");
    MakeFile(dir + "/a.jpg", "abc");
    auto list = MakeList({dir + "/a.jpg"});
    // A stale record is set first; refreshText is built only from this check's refusals, so it
    // never appears there.
    list->SetFileErrorRecords("stale||");
    errorText.clear();
    errorCode = 0;
    transfer.reset();

    EXPECT_EQ(Run(*list), c.result);
    EXPECT_EQ(errorCode, c.errorCode);
    EXPECT_EQ(server.Requests().size(), c.requests);
    // Trace of "batch code 0": every file is refused, but the event carries code 0 and an empty
    // text, while code 1 and code 3 carry "4:a.jpg:voll||".
    if (c.refreshCode < 0) {
      EXPECT_TRUE(owner.control.refreshEvents.empty());
    } else {
      ASSERT_EQ(owner.control.refreshEvents.size(), 1u);
      EXPECT_EQ(owner.control.refreshEvents[0].first, c.refreshCode);
      EXPECT_EQ(owner.control.refreshEvents[0].second, c.refreshText);
      EXPECT_EQ(owner.control.propRefresh, "error=" + std::to_string(c.refreshCode));
      EXPECT_EQ(owner.control.propRefreshErrorMsg, "errorMsg=" + c.refreshText);
    }
    const auto boxes = Boxes();
    if (c.boxCaption.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, c.boxCaption);
    }
  }
}

// With useCheck 0 no check request is made: the single request is the upload POST.
TEST_F(TransferTest, RunWithoutCheckSendsAtOnce) {
  CaptureServer server;
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  MakeFile(folder + "/a.jpg", "abc");
  auto list = MakeList({folder + "/a.jpg"});
  EXPECT_EQ(Run(*list), 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "POST /transfer/upload/380 HTTP/1.1");
}

}  // namespace
}  // namespace transfertest

namespace transfertest {
namespace {

// One MiB of filler; with the limit lowered to 1 MiB below, filler plus any verdict line is over
// the limit.
const std::string kMiB(1024 * 1024, 'x');

// A reply far longer than any fixed buffer is read whole: the verdicts at its end count.
TEST_F(TransferTest, LongCheckReplyIsReadWhole) {
  // Over 6 MiB of VERSION lines lie between the first verdict and the last two, so the result
  // shows the whole reply was read.
  std::string reply = "CHECK_FILE_RESULT a.jpg;0;ok\r\n";
  while (reply.size() < size_t{6} * 1024 * 1024) reply += "VERSION=1.0\r\n";
  reply += "CHECK_FILE_RESULT c.jpg;5;voll\r\nCHECK_RESULT 0;weiter\r\n";
  CaptureServer server([&reply](const CapturedRequest& request) -> ServerReply {
    if (request.requestLine.find("URI_Check") != std::string::npos) return {200, reply};
    return {};
  });
  owner.control.server = server.Url();
  MakeFile(folder + "/a.jpg", "a");
  MakeFile(folder + "/c.jpg", "c");
  auto list = MakeList({folder + "/a.jpg", folder + "/c.jpg"});

  EXPECT_EQ(Run(*list), 1);
  EXPECT_EQ(errorText, "weiter");
  // c.jpg's refusal, near the very end, removed it; a.jpg survives.
  EXPECT_EQ(Names(*list), std::vector<std::string>{"a.jpg"});
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kRefused + "c.jpg: voll\r\n");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body.find("c.jpg"), std::string::npos);
}

// A reply that grows past the size limit, or goes on past the time limit (streaming without
// end, dripping, or not coming at all), ends the run with a message that says so; a reply is
// never cut and taken as complete, and the control is never held for good. The limits are
// lowered here; the client leaves the endless replies by itself.
TEST_F(TransferTest, EndlessOrOversizedRepliesFailTheRun) {
  // These lowered limits are what the expected messages name as 1 MB and 1 Sekunde.
  options.replySizeLimit = 1024 * 1024;
  options.replyTimeLimit = std::chrono::seconds(1);
  const std::string tooLong =
      "Die Antwort des Servers ist länger als 1 MB und wurde nicht angenommen. "
      "Der Vorgang wurde abgebrochen.";
  const std::string tooSlow =
      "Der Server hat seine Antwort nicht innerhalb von 1 Sekunde beendet. "
      "Der Vorgang wurde abgebrochen.";
  // onCheck picks which reply misbehaves; endless marks the paces where the client must leave a
  // reply that never ends by itself.
  const struct {
    const char* name;
    bool onCheck;  // the check's reply misbehaves; otherwise the upload's
    int16_t controlType;
    ServerReply reply;
    std::string message;
    bool endless;
  } cases[] = {
      {"check, longer than the limit",
       true,
       0,
       {200, kMiB + "CHECK_RESULT 0;ok\r\n"},
       tooLong,
       false},
      {"check, streaming without end", true, 0, {200, "", false, ReplyPace::kFlood}, tooLong, true},
      {"check, dripping", true, 0, {200, "", false, ReplyPace::kDrip}, tooSlow, true},
      {"check, never coming", true, 0, {200, "", false, ReplyPace::kHold}, tooSlow, true},
      {"check, dripping, request per file",
       true,
       2,
       {200, "", false, ReplyPace::kDrip},
       tooSlow,
       true},
      {"upload, streaming without end",
       false,
       0,
       {200, "", false, ReplyPace::kFlood},
       tooLong,
       true},
      {"upload, dripping", false, 0, {200, "", false, ReplyPace::kDrip}, tooSlow, true},
      {"upload, never coming, request per file",
       false,
       2,
       {200, "", false, ReplyPace::kHold},
       tooSlow,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureServer server([&c](const CapturedRequest& request) -> ServerReply {
      const bool check = request.requestLine.find("URI_Check") != std::string::npos;
      // When only the upload misbehaves, the check is answered normally so the run reaches a
      // second request.
      if (check && !c.onCheck) return {200, "CHECK_RESULT 0;ok\r\n"};
      return c.reply;
    });
    // Reset clears earlier reports, the pump hook and the cancel flag left by the previous case.
    owner.Reset();
    owner.control.server = server.Url();
    owner.control.controlType = c.controlType;
    dialogs.ClearBoxes();
    const std::string dir = testsupport::MakeTempFolder("endless");
    MakeFile(dir + "/a.jpg", "a");
    auto list = MakeList({dir + "/a.jpg"});
    errorText.clear();
    errorCode = 0;
    transfer.reset();

    EXPECT_EQ(Run(*list), 0);
    EXPECT_EQ(server.Requests().size(), c.onCheck ? 1u : 2u);
    EXPECT_EQ(server.ClientLeftEndlessReply(), c.endless);
    EXPECT_TRUE(owner.control.refreshEvents.empty());
    const auto boxes = Boxes();
    // A check failure shows the size or time message in a box captioned "Upload" and leaves
    // errorText empty; only type 2 also sets errorCode 3.
    if (c.onCheck) {
      // The check shows the failure in the standard error box; the run reports no text.
      EXPECT_EQ(errorCode, c.controlType == 2 ? 3 : 0);
      EXPECT_EQ(errorText, "");
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].caption, "Upload");
    } else {
      EXPECT_EQ(errorCode, 0);
      EXPECT_EQ(errorText, c.message);
      // An upload failure puts the message into errorText; only type 2 also shows it in a
      // "Fehler!" box.
      if (c.controlType == 2) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "Fehler!");
      } else {
        EXPECT_TRUE(boxes.empty());
      }
    }
  }
}

// While a reply is awaited (the check's or an upload's) the control keeps pumping, so the
// window paints and the progress box's cancel works; the page closing the window ends the run
// as well.
TEST_F(TransferTest, CancelWorksWhileAReplyIsAwaited) {
  // heldRequest is the number of requests the server must have seen before the test acts, which is
  // also the request whose reply is held.
  const struct {
    const char* name;
    int16_t controlType;
    bool closeWindow;
    size_t heldRequest;  // 1: the check's reply is held; 2: the upload's
  } cases[] = {{"check, user, one request", 0, false, 1},
               {"check, user, request per file", 2, false, 1},
               {"check, window closed", 0, true, 1},
               {"upload, user, one request", 0, false, 2},
               {"upload, user, request per file", 2, false, 2},
               {"upload, window closed", 2, true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureServer server([&c](const CapturedRequest& request) -> ServerReply {
      const bool check = request.requestLine.find("URI_Check") != std::string::npos;
      // The held request gets kHold and the other gets the whole reply, so a held upload is
      // reached only after a passing check.
      return {200, "CHECK_RESULT 0;ok\r\n", false,
              check == (c.heldRequest == 1) ? ReplyPace::kHold : ReplyPace::kWhole};
    });
    owner.Reset();
    owner.control.server = server.Url();
    owner.control.controlType = c.controlType;
    dialogs.ClearBoxes();
    const std::string dir = testsupport::MakeTempFolder("held");
    MakeFile(dir + "/a.jpg", "a");
    auto list = MakeList({dir + "/a.jpg"});
    errorText.clear();
    errorCode = 0;
    // Made ahead of Run so the pump hook can call AskCancel on the very object Run uses.
    MakeTransfer();
    bool acted = false;
    // The control pumps while the client waits, so this hook runs during the held reply and acts
    // once.
    owner.control.onPump = [&] {
      // Act once the server holds the reply.
      if (acted || server.Requests().size() < c.heldRequest) return;
      acted = true;
      if (c.closeWindow) {
        owner.control.CloseWindow();
      } else {
        // The queued "yes" answers the cancel question that AskCancel shows.
        dialogs.QueueAnswer("yes");
        EXPECT_TRUE(transfer->AskCancel());
      }
    };

    EXPECT_EQ(Run(*list), 0);
    EXPECT_TRUE(acted);
    // Every cancel, by the user or by a closed window, gives errorCode 1, and the file stays in
    // the list.
    EXPECT_EQ(errorCode, 1);
    EXPECT_EQ(server.Requests().size(), c.heldRequest);
    EXPECT_TRUE(server.ClientLeftEndlessReply());
    EXPECT_EQ(Names(*list), std::vector<std::string>{"a.jpg"});
    // A cancelled upload names its file; per-file requests still tell the page the check's
    // verdict after a confirmed cancel.
    const bool userCancelledUpload = c.heldRequest == 2 && !c.closeWindow;
    // A user cancel of the upload names the file; a closed window during the upload keeps the
    // check's text "ok"; a cancel during the check leaves errorText empty.
    EXPECT_EQ(errorText, userCancelledUpload ? dir + "/a.jpg" : c.heldRequest == 2 ? "ok" : "");
    EXPECT_EQ(owner.control.refreshEvents.size(),
              userCancelledUpload && c.controlType == 2 ? 1u : 0u);
    // The only box is the cancel question, which a closed window never asks.
    EXPECT_EQ(Boxes().size(), c.closeWindow ? 0u : 1u);  // the cancel question only
    // Drops the transfer within the case, while this case's server and hook captures still exist.
    transfer.reset();
  }
}

}  // namespace
}  // namespace transfertest
