// ONERROR in component rules: the messages that a failed rule attaches to the object it tests.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "runtime/instance.h"
#include "storage/navigation.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

Expr OnError(const Expr& condition, const Expr& message) { return Call(Op::ONERROR, condition, message); }

struct Attached {
  uint32_t offset;
  uint32_t length;
  std::vector<std::string> texts;
};

// The messages of the input card, with the bytes of the item of each, as the host's status calls find them
// while the card is validated: at the end of the run they are gone.
std::vector<Attached> MessagesOf(const Map& map, const std::string& data) {
  std::vector<Attached> found;
  IS* instance = nullptr;
  RunOptions options;
  options.onStatus = [&](const char*, const RUNSTATUS&) {
    DS* ds = instance ? instance->storage.ds(0) : nullptr;
    if (!ds || ds->userMessages.size() == 0) return true;
    found.clear();
    for (DIADDR item = kFirstDI; ds->items.Contains(item); item = ds->items.After(item)) {
      const auto messages = ds->userMessages.Of(item);
      if (messages.empty()) continue;
      const ItemRef object = GethpDI(*ds, item);
      Attached attached{object->dwOffset, object->dwLength, {}};
      for (const USERMSG& message : messages) attached.texts.push_back(message.text);
      found.push_back(attached);
    }
    return true;
  };
  MapRunner runner(map, options);
  instance = reinterpret_cast<IS*>(runner.instance());
  runner.Run({data});
  return found;
}

TEST(UserMessages, AFailedRuleAttachesItsMessagesToTheObject) {
  Map map;
  const Item code = map.TextItem("Code").Size(2);
  const Item value = map.TextItem("Value").Size(3);
  const Expr rule = Or(OnError(Eq(Ref(value), Text("xyz")), Text("not xyz")),
                       OnError(Eq(Ref(value), Text("y")), Text("nor y") + Ref(value)));
  map.Input("In", map.Fixed("Row", {code, One(value).Where(rule)}));
  const std::vector<Attached> failed = MessagesOf(map, "k,abc");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].offset, 2u);
  EXPECT_EQ(failed[0].length, 3u);
  EXPECT_EQ(failed[0].texts, (std::vector<std::string>{"not xyz", "nor yabc"}));
  // A rule that holds keeps nothing.
  EXPECT_TRUE(MessagesOf(map, "k,xyz").empty());
}

TEST(UserMessages, ANoneMessageAttachesNothing) {
  Map map;
  const Item value = map.TextItem("Value");
  map.Input("In", map.Delimited("Row", ",", {One(value).Where(OnError(Eq(Ref(value), Text("x")), None()))}));
  EXPECT_TRUE(MessagesOf(map, "abc").empty());
}

// A message in a set of ICU's is attached in the map's set; one too long for the audit log's record is cut to
// the 65524 bytes that the record holds.
TEST(UserMessages, MessagesInTheMapsSetThatFitTheirRecord) {
  const struct {
    Expr (*message)(const Item& value);
    std::string data, attached;
  } cases[] = {
      {[](const Item&) { return Text(Hex("6E 00 6F 00 74 00 20 00 79 00"), Charset::IcuUtf16Le); }, "abc",
       "not y"},
      {[](const Item&) { return Text(Hex("C3 A9 74 C3 A9"), Charset::IcuUtf8); }, "abc", "\xE9t\xE9"},
      {[](const Item& value) { return Expr(Ref(value)); }, std::string(70000, 'm'), std::string(65524, 'm')},
  };
  for (const auto& c : cases) {
    Map map;
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    const Item value = map.TextItem("Value");
    const Expr rule = OnError(Eq(Ref(value), Text("y")), c.message(value));
    map.Input("In", map.Delimited("Row", ",", {One(value).Where(rule)}));
    const std::vector<Attached> failed = MessagesOf(map, c.data);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].texts, std::vector<std::string>{c.attached});
  }
}

}  // namespace
}  // namespace nexapi::test
