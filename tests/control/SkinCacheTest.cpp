/*
 * Tests the helpers behind skin caching. One turns a skin folder setting into an http URL, and one
 * maps a download URL to a file below the temporary folder. Others keep per-slot records in the
 * registry store, and SkinQueues schedules the requests. SkinCachePath keeps the port as the first
 * folder when there is one and keeps the URL's path lower-cased. It drops scheme, host, user and
 * query, and returns "" for hosts outside the domain or any segment that is not a plain name. Its
 * second argument decides whether the parent folders are created. The SkinQueues case is one
 * ordered sequence of Queue, TakeNext, Finish, SetHeld and TakeResult calls whose steps depend on
 * each other.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "control/Persistence.h"
#include "control/SkinCache.h"
#include "control/SkinQueues.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;
using control::SkinCachePath;

// The temporary folder without its trailing "/".
std::string Temp() {
  // pop_back relies on TempFolder returning a non-empty path that ends in "/".
  std::string temp = platform::TempFolder();
  temp.pop_back();
  return temp;
}

TEST(SkinFolderUrlTest, PutsTheSchemeInFrontAndDropsOneTrailingSlash) {
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"//localhost:12430/skins/", "http://localhost:12430/skins"},
      {"//localhost/skins", "http://localhost/skins"},
      {"http://localhost/skins//", "http://localhost/skins/"},
      {"https://localhost/skins/", "https://localhost/skins"},
      {"Http://localhost/skins", "http:Http://localhost/skins"},  // "http" is case-sensitive
      {"", "http:"},
  };
  for (const auto& c : cases) EXPECT_EQ(control::SkinFolderUrl(c.path), c.url) << c.path;
}

TEST(SkinCachePathTest, PlacesTheUrlsPathBelowTheTemporaryFolder) {
  const struct {
    const char* url;
    const char* below;  // relative to the temporary folder
  } cases[] = {
      {"http://localhost:12430/skins/blue/1.bmp", "12430/skins/blue/1.bmp"},
      {"http://LOCALHOST/Skins/Pfeil.BMP", "skins/pfeil.bmp"},
      {"http://skins.localhost/a/1.bmp", "a/1.bmp"},
      {"https://localhost/a/b/c.bmp", "a/b/c.bmp"},
      {"http://someone@localhost/a/1.bmp", "a/1.bmp"},
      {"http://localhost/skins/1.bmp?v=2", "skins/1.bmp"},
      {"http://localhost/skins/%7eblue/1.bmp", "skins/%7eblue/1.bmp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SkinCachePath(c.url, false), Temp() + "/" + c.below) << c.url;
  }
}

TEST(SkinCachePathTest, RefusesHostsOutsideTheDomainAndPathsThatLeaveTheFolder) {
  const char* refused[] = {
      // The domain's text somewhere else than as the host or its parent domain.
      "http://evil.example/localhost/skins/1.bmp",
      "http://evil.example/?x=localhost/skins/1.bmp",
      "http://localhost.evil.example/skins/1.bmp",
      "http://evillocalhost/skins/1.bmp",
      "http://localhost@evil.example/skins/1.bmp",
      "http://127.0.0.1/skins/1.bmp",
      // Segments that leave the temporary folder or are not plain names.
      "http://localhost/skins/../../etc/1.bmp",
      "http://localhost/skins/..",
      "http://localhost/skins/./1.bmp",
      "http://localhost/skins/%2e%2e/%2E%2E/1.bmp",
      "http://localhost/skins/..%2f..%2f1.bmp",
      "http://localhost/skins/a%5cb/1.bmp",
      "http://localhost/skins/a\\..\\1.bmp",
      "http://localhost/skins/a%00/1.bmp",
      "http://localhost/skins//etc/1.bmp",
      "http://localhost:12430/../1.bmp",
      // No folder part, no file name, a port that is no number, no http(s) authority.
      "http://localhost/1.bmp",
      "http://localhost/skins/",
      "http://localhost:x/skins/1.bmp",
      "ftp://localhost/skins/1.bmp",
      "http:localhost/skins/1.bmp",
      "",
  };
  // Passing true here shows that refusal happens before any folder is made, which the two checks
  // below confirm.
  for (const char* url : refused) EXPECT_EQ(SkinCachePath(url, true), "") << url;
  // Nothing was made for any of them.
  EXPECT_FALSE(fs::exists(Temp() + "/skins"));
  EXPECT_FALSE(fs::exists(Temp() + "/etc"));
}

TEST(SkinCachePathTest, MakesTheFoldersOnlyWhenAsked) {
  const std::string url = "http://localhost:4711/skins/blue/1.bmp";
  EXPECT_FALSE(fs::exists(Temp() + "/4711"));
  // The path is the same either way, but with false the "4711" folder still does not exist.
  EXPECT_EQ(SkinCachePath(url, false), Temp() + "/4711/skins/blue/1.bmp");
  EXPECT_FALSE(fs::exists(Temp() + "/4711"));
  EXPECT_EQ(SkinCachePath(url, true), Temp() + "/4711/skins/blue/1.bmp");
  // With true, folders are made down to the file's parent, but the file itself is not.
  EXPECT_TRUE(fs::is_directory(Temp() + "/4711/skins/blue"));
  EXPECT_FALSE(fs::exists(Temp() + "/4711/skins/blue/1.bmp"));
}

TEST(SkinCachePathTest, TheDomainIsTheHostOrAParentDomainOfIt) {
  EXPECT_TRUE(control::IsHostInDomain("localhost", "localhost"));
  EXPECT_TRUE(control::IsHostInDomain("a.b.localhost", "localhost"));
  // The domain must match the whole host or follow a dot, so "xlocalhost" fails.
  EXPECT_FALSE(control::IsHostInDomain("xlocalhost", "localhost"));
  // A dot with nothing before it is no valid subdomain, and an empty host is refused too.
  EXPECT_FALSE(control::IsHostInDomain(".localhost", "localhost"));
  EXPECT_FALSE(control::IsHostInDomain("", "localhost"));
  // UrlHost drops scheme, user info and port, and lower-cases what is left.
  EXPECT_EQ(control::UrlHost("HTTP://user:pw@Skins.LocalHost:80/a"), "skins.localhost");
  // The third argument replaces the default domain. A subdomain of it is accepted, and with no
  // port the path starts right below Temp().
  EXPECT_EQ(SkinCachePath("http://cdn.quento.example/skins/1.bmp", false, "quento.example"),
            Temp() + "/skins/1.bmp");
}

TEST(SkinRecordTest, RecordsNameAndSizeUnderTheBitmapsKey) {
  using platform::Registry;
  using platform::RegistryRoot;
  const std::string path = Temp() + "/12430/skins/1.bmp";
  // The record name is "<slot>_" followed by the path with each "/" turned into "_". For example,
  // slot 0 and "/t/1.bmp" give "0__t_1.bmp".
  std::string flat = "0_" + path;
  for (char& c : flat) {
    if (c == '/') c = '_';
  }
  const std::string key = std::string(control::kSettingsKey) + "\\PixwerkNg\\Bitmaps\\" + flat;
  EXPECT_EQ(control::SkinRecordKey(0, path), key);

  // An absent record reads as an empty file name and size 0, not as an error.
  const control::SkinRecord missing = control::ReadSkinRecord(0, path);
  EXPECT_EQ(missing.fileName, "");
  EXPECT_EQ(missing.fileSize, 0u);

  ASSERT_TRUE(control::WriteSkinRecord(0, path, 3000));
  EXPECT_EQ(Registry::GetString(RegistryRoot::CurrentUser, key, "FileName"), path);
  // The size is stored as a DWORD value named FileSize, beside the path under FileName.
  EXPECT_EQ(Registry::GetDword(RegistryRoot::CurrentUser, key, "FileSize"), 3000u);
  // One level below the Bitmaps key, whatever the path holds.
  EXPECT_EQ(Registry::SubKeys(RegistryRoot::CurrentUser,
                              std::string(control::kSettingsKey) + "\\PixwerkNg\\Bitmaps"),
            std::vector<std::string>{flat});
  const control::SkinRecord read = control::ReadSkinRecord(0, path);
  EXPECT_EQ(read.fileName, path);
  EXPECT_EQ(read.fileSize, 3000u);
  // The same path under slot 1 names another key, so it finds no record.
  EXPECT_EQ(control::ReadSkinRecord(1, path).fileName, "") << "the slot is part of the name";
}

TEST(SkinQueuesTest, KeepsOneOfEachRequestAndHandsOutOnlyDueOnes) {
  using Clock = std::chrono::steady_clock;
  control::SkinQueues queues;
  const Clock::time_point now = Clock::now();
  EXPECT_TRUE(queues.Queue({0, "http://localhost/s/1.bmp"}));
  // A duplicate is judged by slot and URL together. The same URL under another slot is accepted on
  // the next line.
  EXPECT_FALSE(queues.Queue({0, "http://localhost/s/1.bmp"}));
  EXPECT_TRUE(queues.Queue({1, "http://localhost/s/1.bmp"}));

  auto first = queues.TakeNext(now);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->slot, 0);
  // A request taken out but not yet finished still counts as queued.
  EXPECT_FALSE(queues.Queue({0, "http://localhost/s/1.bmp"})) << "in flight";
  // Queued again with a pause: the other request comes first, this one only once due.
  control::SkinRequest again = *first;
  again.notBefore = now + std::chrono::hours(1);
  // Finishing with no result but a requeued copy puts the request back with a start time an hour
  // ahead.
  queues.Finish(*first, std::nullopt, again);
  // The pending requeued copy keeps the queues from being idle.
  EXPECT_FALSE(queues.Idle());
  auto second = queues.TakeNext(now);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->slot, 1);
  // The second request finishes with a result and is not requeued.
  queues.Finish(*second, control::SkinResult{1, "/x", 5, true}, std::nullopt);
  std::optional<Clock::time_point> due;
  // Nothing is due at now, so TakeNext returns empty and reports through the pointer the earliest
  // time one will be.
  EXPECT_FALSE(queues.TakeNext(now, &due));
  ASSERT_TRUE(due);
  EXPECT_EQ(*due, again.notBefore);
  // A request whose notBefore equals the given time counts as due.
  EXPECT_TRUE(queues.TakeNext(again.notBefore));

  // While held, Queue still accepts new requests but TakeNext hands none out.
  queues.SetHeld(true);
  EXPECT_TRUE(queues.Queue({2, "http://localhost/s/pfeil.bmp"}));
  EXPECT_FALSE(queues.TakeNext(again.notBefore));
  // The result stored by the second Finish can be taken exactly once, and holding does not block
  // it.
  ASSERT_TRUE(queues.TakeResult());
  EXPECT_FALSE(queues.TakeResult());
}

}  // namespace
