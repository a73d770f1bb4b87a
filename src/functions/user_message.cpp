// ONERROR: when a component rule fails, its message is attached to the object under test for the audit log.
#include "functions/rule_functions.h"
#include "storage/navigation.h"
#include "unicode/conversion.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

// The audit log keeps a message in a record of at most 65535 bytes: 8 bytes of its own and the text padded to
// a multiple of 4.
constexpr size_t kMaxMessage = 65524;

// The longest front of the text, in whole units, that a record holds.
ByteView FittingMessage(Encoding encoding, ByteView text) {
  if (text.size() <= kMaxMessage) return text;
  size_t fits = 0;
  for (CharReader reader(encoding, text); reader.Next() && reader.endOffset() <= kMaxMessage;) {
    fits = reader.endOffset();
  }
  return text.first(fits);
}

// The component that the top level tests, 0 when there is none.
TypeId ComponentUnderTest(IS& is) {
  const LS& level = is.parser.levels.top();
  return level.wCurComp < level.wCompCount ? is.lpComps[level.wFirstComp + level.wCurComp].type : 0;
}

// The item of the object that the rule is about: among the last items recorded, those that cover the bytes of
// the very last, the one of the component's type. When it has none yet, the object is recorded as one whose
// rule failed.
DIADDR ObjectOfRule(IS& is, DS& ds) {
  const TypeId type = ComponentUnderTest(is);
  ItemRef item = GethpDI(ds, ds.items.lastRecorded());
  if (item) {
    const uint32_t offset = item->dwOffset;
    const uint32_t length = item->dwLength;
    for (; item && item->dwOffset == offset && item->dwLength == length; item = ItemBefore(std::move(item))) {
      if (item->wType == type) return item.address();
    }
  }
  item.Release();
  is.parser.levels.top().byStatus = VSTATUS::ComponentRuleFailed;
  SetTypeFound(is, is.type(type), RecordAs::Invalid);
  return ds.items.lastRecorded();
}

}  // namespace

void OnError(Arguments& args) {
  IS& is = args.is;
  Value message = args.Next();
  DS* ds = is.lpCurDS;
  if (message.IsNone() || !ds) return;
  const Encoding from = EncodingOf(is, *message);
  const Encoding mapSet = is.EncodingOf(CharSet::NATIVE);
  Buffer scratch = is.NewBuffer();
  ByteView text = is.GetDataPtr(*message);
  if (from.usesIcu() && from.set() != mapSet.set()) {
    const std::optional<ByteView> converted = InEncoding(from, mapSet, text, scratch);
    text = converted.value_or(ByteView());
  }
  const Encoding textSet = from.usesIcu() ? mapSet : from;
  const DIADDR object = ObjectOfRule(is, *ds);
  ds->userMessages.Add(object, FittingMessage(textSet, text));
}

}  // namespace nexapi
