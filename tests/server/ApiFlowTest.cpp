// The scripts as the game uses them, over real HTTP, on every storage backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/AdminCommand.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Helpers that turn typed arguments into the text fields of one script call or admin command, so
// the tests read like a game session. Each test runs once per storage backend, and the helpers
// reach the server and its database through the base class.
class ApiFlowTest : public BackendTest {
 protected:
  // Asks for whole course boards only, as stage is fixed at 0. Course 0 is the total ranking, and
  // a uid of 0 reads a board without being a player on it, so userrank comes back as 0.
  Reply Page(std::int32_t uid, int course, int limit = 100) {
    return client().Call("getranklist.php", {{"diu", std::to_string(uid)},
                                             {"limit", std::to_string(limit)},
                                             {"course", std::to_string(course)},
                                             {"stage", "0"}});
  }
  // The reply's lbname holds the name as stored, which may be shorter than the one sent.
  Reply SetName(std::int32_t uid, const std::string& name) {
    return client().Call("updatelbname.php", {{"diu", std::to_string(uid)}, {"lbname", name}});
  }
  // Stage 0 means the whole course, and 1 to 3 a single stage. A rank of 0 means the player has no
  // entry on that board. The error code is checked here so that a failed call can't pass for such
  // a 0.
  std::int64_t Rank(std::int32_t uid, int course, int stage = 0) {
    Reply r = client().Call(
        "getrank.php",
        {{"diu", std::to_string(uid)}, {"course", std::to_string(course)}, {"stage", std::to_string(stage)}});
    EXPECT_EQ(r.errcd, 0) << r.body;
    return r.userrank;
  }
  Reply Hoop9(std::int32_t uid, std::int64_t score) {
    return client().Call("entryrankhoop9.php",
                         {{"diu", std::to_string(uid)}, {"score", std::to_string(score)}});
  }
  // Runs the command inside the test process on the same database the server uses, so its changes
  // show in the next script call. The arguments are taken by value because --db is appended to
  // them. Returns the exit status and hands over the normal output when asked; error text is
  // dropped.
  int Admin(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.end(), {"--db", db_->target()});
    std::ostringstream o, e;
    int rc = RunAdminCommand(args, "", o, e);
    if (out) *out = o.str();
    return rc;
  }
};

TEST_P(ApiFlowTest, NewUsersGetDistinctDecimalIdsThatWorkForLogin) {
  std::int32_t a = client().NewUser();
  std::int32_t b = client().NewUser();
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  Reply login =
      client().Call("loginlog.php", {{"diu", std::to_string(a)}, {"play_cnt", "12"}, {"tickets", "7"}});
  EXPECT_EQ(login.status, 200);
  EXPECT_EQ(login.errcd, 0) << login.body;
  // Only two ids have been handed out, so b + 100 belongs to nobody.
  Reply stranger =
      client().Call("loginlog.php", {{"diu", std::to_string(b + 100)}, {"play_cnt", "1"}, {"tickets", "1"}});
  EXPECT_NE(stranger.errcd, 0);
}

TEST_P(ApiFlowTest, EnteredScoresAreBestsOnEveryBoardTheyName) {
  std::int32_t me = client().NewUser();
  std::int32_t other = client().NewUser();
  // The scores are the three stages, then the course sum, then the total over courses: 1500 + 2500
  // + 3000 = 7000, with 9000 as the total.
  ASSERT_EQ(client().EnterCourse(other, 2, 1500, 2500, 3000, 7000, 9000).errcd, 0);
  // Stage 3 not played yet: the game sends -1, which enters nothing.
  Reply first = client().EnterCourse(me, 2, 1200, 2600, -1, 3800, 8000);
  ASSERT_EQ(first.errcd, 0) << first.body;
  // The total of 8000 is behind 9000 and the course sum of 3800 behind 7000, but 2600 beats 2500
  // on stage 2. Each board is therefore ranked by itself.
  EXPECT_EQ(Rank(me, 0), 2);
  EXPECT_EQ(Rank(me, 2), 2);
  EXPECT_EQ(Rank(me, 2, 2), 1);
  EXPECT_EQ(Rank(me, 2, 3), 0);

  // Lower values never replace higher ones; a higher total does.
  ASSERT_EQ(client().EnterCourse(me, 2, 100, 100, 100, 300, 9500).errcd, 0);
  EXPECT_EQ(Rank(me, 0), 1);
  EXPECT_EQ(Rank(me, 2), 2);
  EXPECT_EQ(Rank(me, 2, 2), 1);
  EXPECT_EQ(Rank(me, 2, 3), 2);
  Reply page = Page(me, 2);
  ASSERT_EQ(page.errcd, 0);
  EXPECT_THAT(page.scores, ElementsAre(7000, 3800));
  EXPECT_EQ(Rank(me, 1), 0);  // never played course 1
}

TEST_P(ApiFlowTest, ACustomCourseEntersOnlyTheTotalRanking) {
  std::int32_t me = client().NewUser();
  std::int32_t other = client().NewUser();
  ASSERT_EQ(client().EnterCourse(other, 1, 1500, 2500, 3000, 7000, 7000).errcd, 0);
  // A custom course is course 0: no course or stage bests of its own, only the total.
  Reply custom = client().EnterCourse(me, 0, -1, -1, -1, -1, 8000);
  ASSERT_EQ(custom.errcd, 0) << custom.body;
  EXPECT_EQ(Rank(me, 0), 1);
  // Covers every regular course, so a score filed under the wrong course number would show up.
  for (int course = 1; course <= 4; ++course) EXPECT_EQ(Rank(me, course), 0) << course;
  EXPECT_EQ(Rank(me, 1, 1), 0);
  // Scores a custom course should not carry enter no course board either.
  ASSERT_EQ(client().EnterCourse(me, 0, 9000, 9000, 9000, 27000, 8100).errcd, 0);
  EXPECT_EQ(Rank(me, 1), 0);
  // The second entry still raised the total from 8000 to 8100, even though its course and stage
  // scores were ignored.
  EXPECT_THAT(Page(me, 0).scores, ElementsAre(8100, 7000));
}

TEST_P(ApiFlowTest, RanksAreCompetitionRanksAndTiesKeepWhoScoredFirst) {
  struct Entry {
    std::int64_t total;
    std::int64_t rank;
  };
  // Equal totals share a rank, and the next one counts everybody ahead of it. Two players at 900
  // are both 1, so 800 is 3, the three at 700 are all 4, and 100 is 7.
  const std::vector<Entry> table = {{900, 1}, {700, 4}, {900, 1}, {800, 3}, {700, 4}, {100, 7}, {700, 4}};
  std::vector<std::int32_t> ids;
  for (const auto& e : table) {
    ids.push_back(client().NewUser());
    // Gives every total its own moment, which decides the order within a tie.
    clock().AdvanceMs(1000);
    ASSERT_EQ(client().EnterCourse(ids.back(), 1, 0, 0, 0, 0, e.total).errcd, 0);
  }
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(client().TotalRank(ids[i]), table[i].rank) << i;

  // The first 700 improves to 900 last: it joins the tie behind the two who got there first.
  clock().AdvanceMs(1000);
  // Three players now share 900, which pushes 800 from rank 3 to 4. Of the former 700s, ids[4] and
  // ids[6] remain, in the order they scored.
  ASSERT_EQ(client().EnterCourse(ids[1], 1, 0, 0, 0, 0, 900).errcd, 0);
  Reply top = Page(0, 0);
  ASSERT_EQ(top.errcd, 0) << top.body;
  EXPECT_EQ(top.userrank, 0);
  EXPECT_THAT(top.ids, ElementsAre(ids[0], ids[2], ids[1], ids[3], ids[4], ids[6], ids[5]));
  EXPECT_THAT(top.scores, ElementsAre(900, 900, 900, 800, 700, 700, 100));
  EXPECT_EQ(client().TotalRank(ids[3]), 4);

  // Entering the same score again changes nothing, not even the order of the tie.
  clock().AdvanceMs(1000);
  // If the time were renewed along with the equal score, ids[0] would drop behind ids[2] and
  // ids[1].
  ASSERT_EQ(client().EnterCourse(ids[0], 1, 0, 0, 0, 0, 900).errcd, 0);
  EXPECT_EQ(Page(0, 0).ids, top.ids);
}

TEST_P(ApiFlowTest, NamesAreSetClearedAndCutToSixteenUtf16Units) {
  std::int32_t me = client().NewUser();
  // A name can only be read back from a board, so the player needs an entry first.
  ASSERT_EQ(client().EnterCourse(me, 1, 10, 10, 10, 30, 30).errcd, 0);
  struct Case {
    std::string sent, stored;
  };
  // The limit counts UTF-16 units, not bytes or characters. The Japanese name has 21 units and
  // keeps 16: the seven-character phrase twice, then two more characters. With 14 letters, a
  // two-unit character fits exactly and only the z after it is lost.
  const std::vector<Case> cases = {
      {"Ace", "Ace"},
      {"", ""},
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
      {"シュートの達人シュートの達人シュートの達人", "シュートの達人シュートの達人シュ"},
      // 15 units then a character outside the BMP (2 units): it does not fit whole.
      {"abcdefghijklmno\xF0\x9F\x8F\x80", "abcdefghijklmno"},
      {"abcdefghijklmn\xF0\x9F\x8F\x80z", "abcdefghijklmn\xF0\x9F\x8F\x80"},
      {"  spaced  ", "  spaced  "},
      // Hidden formatting goes: a right-to-left override, zero-width spaces, isolates, a BOM;
      // the cut counts what is kept. Joiners inside an emoji sequence stay.
      {"\xE2\x80\xAEnimdA", "nimdA"},
      {"A\xE2\x80\x8B\xE2\x80\x8B"
       "ce\xEF\xBB\xBF",
       "Ace"},
      {"\xE2\x81\xA6"
       "abcdefghijklmnop\xE2\x81\xA9",
       "abcdefghijklmnop"},
      {"\xE2\x80\x8B", ""},
      // A name that shows nothing is no name: spaces, an ideographic space, a lone joiner.
      {"   ", ""},
      {"\xE3\x80\x80\xE3\x80\x80", ""},
      {" \xE2\x80\x8D \xE3\x85\xA4", ""},
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"},
  };
  // All cases use the same player, so each name must replace the one before it, and an empty
  // result must clear it.
  for (const auto& c : cases) {
    Reply r = SetName(me, c.sent);
    ASSERT_EQ(r.errcd, 0) << c.sent;
    EXPECT_EQ(r.lbname, c.stored) << c.sent;
    // Reading the board as well shows that the name was saved, not just echoed in the reply.
    Reply page = Page(0, 0);
    ASSERT_EQ(page.names.size(), 1u);
    EXPECT_EQ(page.names[0], c.stored) << c.sent;
  }
}

TEST_P(ApiFlowTest, DeleteRemovesEveryEntryButKeepsTheUser) {
  std::int32_t me = client().NewUser();
  std::int32_t other = client().NewUser();
  // Puts the player ahead on every board used here, so that the other player moves up only if the
  // entries are really gone.
  ASSERT_EQ(client().EnterCourse(me, 3, 500, 600, 700, 1800, 5000).errcd, 0);
  ASSERT_EQ(client().EnterCourse(other, 3, 400, 400, 400, 1200, 4000).errcd, 0);
  ASSERT_EQ(Hoop9(me, 2500).errcd, 0);
  ASSERT_EQ(Hoop9(other, 2000).errcd, 0);
  ASSERT_EQ(SetName(me, "").errcd, 0);
  Reply del = client().Call("delrank.php", {{"diu", std::to_string(me)}});
  ASSERT_EQ(del.errcd, 0) << del.body;

  EXPECT_EQ(Rank(me, 0), 0);
  EXPECT_EQ(Rank(me, 3), 0);
  EXPECT_EQ(Rank(me, 3, 1), 0);
  EXPECT_EQ(Rank(other, 0), 1);
  EXPECT_THAT(Page(0, 3).ids, ElementsAre(other));
  // The HOOP-9 score of 2500 was ahead of 2000, so rank 1 shows that this board was emptied of the
  // player too.
  Reply h = client().Call("getrankhoop9.php", {{"diu", std::to_string(other)}});
  EXPECT_EQ(h.userrank, 1);
  // A known player without an entry gets an empty list and no error, while uid 0 lists the board
  // from the top.
  Reply around = Page(me, 0);
  EXPECT_EQ(around.errcd, 0);
  EXPECT_EQ(around.userrank, 0);
  EXPECT_THAT(around.ids, IsEmpty());

  // Starting over after the reset: the old best is gone, so a lower score counts.
  ASSERT_EQ(client().EnterCourse(me, 1, 10, 10, 10, 30, 30).errcd, 0);
  EXPECT_EQ(Rank(me, 0), 2);
}

TEST_P(ApiFlowTest, Hoop9HasItsOwnBoard) {
  std::int32_t a = client().NewUser(), b = client().NewUser(), c = client().NewUser();
  // A total this large would lead the HOOP-9 list if the boards were mixed up.
  ASSERT_EQ(client().EnterCourse(a, 1, 0, 0, 0, 0, 100000).errcd, 0);
  ASSERT_EQ(Hoop9(a, 300).errcd, 0);
  ASSERT_EQ(Hoop9(b, 3000).errcd, 0);
  ASSERT_EQ(Hoop9(c, -1).errcd, 0);   // no best yet: nothing entered
  ASSERT_EQ(Hoop9(a, 200).errcd, 0);  // lower: ignored

  // Reads the rank only; a player with no entry, such as c, gets 0.
  auto rankOf = [&](std::int32_t uid) {
    return client().Call("getrankhoop9.php", {{"diu", std::to_string(uid)}}).userrank;
  };
  EXPECT_EQ(rankOf(a), 2);
  EXPECT_EQ(rankOf(b), 1);
  EXPECT_EQ(rankOf(c), 0);
  Reply top = client().Call("getranklisthoop9.php", {{"diu", "0"}, {"limit", "100"}});
  ASSERT_EQ(top.errcd, 0) << top.body;
  EXPECT_EQ(top.userrank, 0);
  EXPECT_THAT(top.ids, ElementsAre(b, a));
  EXPECT_THAT(top.scores, ElementsAre(3000, 300));
  // The list is the same whoever asks; only userrank depends on the caller.
  Reply mine = client().Call("getranklisthoop9.php", {{"diu", std::to_string(a)}, {"limit", "100"}});
  EXPECT_EQ(mine.userrank, 2);
  EXPECT_THAT(mine.ids, ElementsAre(b, a));
  EXPECT_EQ(client().TotalRank(b), 0);  // HOOP-9 scores stay off the course boards
}

TEST_P(ApiFlowTest, GiftCodesAreOfferedInTurnAndTakenOnce) {
  std::int32_t me = client().NewUser();
  std::int32_t other = client().NewUser();
  // Asking doesn't use up a gift. It stays on offer until take() ends it, and only then does the
  // next one appear.
  auto offer = [&](std::int32_t uid) {
    return client().Call("getgiftcode.php", {{"diu", std::to_string(uid)}});
  };
  auto take = [&](std::int32_t uid) {
    return client().Call("updategiftfin.php", {{"diu", std::to_string(uid)}});
  };

  // Having no gift is a normal answer with an empty code and a value of 0, but taking one that
  // isn't there is an error.
  Reply none = offer(me);
  ASSERT_EQ(none.errcd, 0) << none.body;
  EXPECT_EQ(none.code, "");
  EXPECT_EQ(none.val, 0);
  EXPECT_NE(take(me).errcd, 0);

  // The order of these two commands matters, as gifts are offered in the order they were added.
  ASSERT_EQ(Admin({"gift", "add", "--user", std::to_string(me), "--code", "HOOP-5", "--tickets", "5"}), 0);
  ASSERT_EQ(Admin({"gift", "add", "--user", std::to_string(me), "--code", "SWISH", "--tickets", "3"}), 0);
  std::string listed;
  ASSERT_EQ(Admin({"gift", "list", "--user", std::to_string(me)}, &listed), 0);
  EXPECT_NE(listed.find("HOOP-5"), std::string::npos);
  EXPECT_NE(listed.find("SWISH"), std::string::npos);
  // A gift belongs to the user it was added for, so nobody else is offered it.
  EXPECT_EQ(offer(other).code, "");

  Reply first = offer(me);
  EXPECT_EQ(first.code, "HOOP-5");
  EXPECT_EQ(first.val, 5);
  Reply taken = take(me);
  ASSERT_EQ(taken.errcd, 0) << taken.body;
  // The reply to taking a gift repeats its tickets, so it can be matched with the offer of 5.
  EXPECT_EQ(taken.val, 5);
  Reply second = offer(me);
  EXPECT_EQ(second.code, "SWISH");
  EXPECT_EQ(second.val, 3);
  ASSERT_EQ(take(me).errcd, 0);
  EXPECT_EQ(offer(me).code, "");
  EXPECT_NE(take(me).errcd, 0);
  // Without --user the list isn't limited to one player, and a gift already taken must be missing
  // from it.
  ASSERT_EQ(Admin({"gift", "list"}, &listed), 0);
  EXPECT_EQ(listed.find("HOOP-5"), std::string::npos);
}

TEST_P(ApiFlowTest, AdminRefusesBadGifts) {
  std::int32_t me = client().NewUser();
  // Each row breaks one rule: an unknown user, a space in the code, zero tickets, no tickets, no
  // user, and an unknown action.
  const std::vector<std::vector<std::string>> bad = {
      {"gift", "add", "--user", std::to_string(me + 50), "--code", "OK", "--tickets", "5"},  // no such user
      {"gift", "add", "--user", std::to_string(me), "--code", "no spaces", "--tickets", "5"},
      {"gift", "add", "--user", std::to_string(me), "--code", "OK", "--tickets", "0"},
      {"gift", "add", "--user", std::to_string(me), "--code", "OK"},
      {"gift", "add", "--code", "OK", "--tickets", "5"},
      {"gift", "remove", "--user", std::to_string(me)},
  };
  // Several rows share the same action, so the number of arguments is printed to help tell them
  // apart.
  for (const auto& args : bad) EXPECT_NE(Admin(args), 0) << args[1] << " " << args.size();
  // A refused command must leave nothing behind for the player to be offered.
  EXPECT_EQ(client().Call("getgiftcode.php", {{"diu", std::to_string(me)}}).code, "");
}

TEST_P(ApiFlowTest, AdminImportLoadsABoardOrNothing) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("brondel-import-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string rows = (folder / "rows.txt").string(), bad = (folder / "bad.txt").string();
  // Each row is a user, a score and, if given, the time it was reached. Comments and blank lines
  // are skipped. The stream is a temporary, so the file is written and closed before any import
  // opens it.
  std::ofstream(rows) << "# user score reached\n7 500\n8 900 5\n\n9 500 1\n";
  std::ofstream(bad) << "10 100\n11 -5\n";
  // The rows name users 7, 8 and 9, who must exist before the import. New ids count upwards, so
  // this stops once 9 has been handed out.
  while (client().NewUser() < 9) {
  }
  // Ids never handed out are refused: one would move new ids past it, the last one leave none.
  for (const char* beyond : {"2147483647 5\n", "7 500\n900001 5\n"}) {
    const std::string file = (folder / "beyond.txt").string();
    std::ofstream(file) << beyond;
    std::string said;
    EXPECT_EQ(Admin({"import", "--board", "total", "--file", file}, &said), 1) << beyond;
  }
  // A file with unacceptable rows ends with status 1, while a board name that doesn't exist ends
  // with 2.
  EXPECT_EQ(Admin({"import", "--board", "hoop9", "--file", bad}), 1);
  EXPECT_EQ(Admin({"import", "--board", "course:9", "--file", rows}), 2);
  EXPECT_EQ(Admin({"import", "--board", "hoop9", "--file", rows}), 0);
  Reply top = client().Call("getranklisthoop9.php", {{"diu", "0"}, {"limit", "100"}});
  // User 7 has no time in the file and counts as 0, which puts it before user 9, who reached 500
  // at 1. Users 10 and 11 from the refused file are absent.
  EXPECT_THAT(top.ids, ElementsAre(8, 7, 9));  // equal scores: who reached it first (7 at 0)
  EXPECT_THAT(top.scores, ElementsAre(900, 500, 500));
  // New ids go on where they were.
  EXPECT_EQ(client().NewUser(), 10);
  std::filesystem::remove_all(folder);
}

// Needs no server or backend, so it runs once and calls the command directly.
TEST(AdminCommandTest, ADatabaseThatDoesNotExistIsNotMade) {
  const auto missing = std::filesystem::temp_directory_path() / "brondel-no-such-folder" / "server.db";
  // Tries a command that reads and one that writes, as neither may create the database.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"gift", "list", "--db", missing.string()},
        {"gift", "add", "--user", "1", "--code", "OK", "--tickets", "5", "--db", missing.string()}}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunAdminCommand(args, "", out, err), 1) << args[1];
    EXPECT_NE(err.str().find("no database"), std::string::npos) << err.str();
  }
  // The folder is checked as well, since creating just that would already leave something behind.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

// Creates the runs of the parameterised tests above, one set per backend; the plain TEST isn't
// part of it.
BRONDEL_ON_EVERY_BACKEND(ApiFlowTest);

}  // namespace
}  // namespace server::test
