/*
 * A value reaches a delimiter record either pushed in by the caller or pulled from the current
 * card by type id, and both ways end in SetFoundValue, which updates the record, the table's
 * look-ahead and its links together.
 */
#include "validate/found_syntax.h"

#include <array>

#include "base/endian.h"
#include "validate/card_reader.h"

namespace nexapi {

void KeepFoundSyntax(IS& is, const TypeRec& item, ByteView value) {
  const DelimId id = SyntaxItemRecord(is, item);
  if (SetFoundValue(is, id, value)) is.delims[id].byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
}

DelimId SyntaxItemRecord(IS& is, const TypeRec& item) {
  DelimiterTable& table = is.delims;
  DelimId id = table.FindSource(item.id);
  if (id == 0) {
    id = table.GetDelimiter();
    table[id].wSource = item.id;
    table[id].byCharset = is.map().Resolve(item.charset);
  }
  return id;
}

bool SetFoundValue(IS& is, DelimId record, ByteView text) {
  DelimiterTable& table = is.delims;
  const bool set = table[record].SetRun(text);
  if (set) table.RaiseLookAhead(table[record].wLitLen);
  // Runs for a refused text too, because the record has then lost the value it was linked under.
  table.Relink(record);
  return set;
}

Value SyntaxItemData(IS& is, TypeId item) {
  if (!is.lpCurDS) return {};
  std::array<uint8_t, 2> path{};
  // The path is one type id, high byte first: 0x0102 becomes 01 02.
  StoreBE16(path.data(), item);
  Value data = GetTypeData(is, *is.lpCurDS, path);
  if (data) is.GetDataPtr(*data);
  return data;
}

bool TakeSyntaxItemValue(IS& is, DelimId record) {
  const TypeId item = is.delims[record].wSource;
  // A source of 0 means that no syntax item feeds this record.
  if (item == 0) return false;
  const Value data = SyntaxItemData(is, item);
  return data && SetFoundValue(is, record, data->bytes());
}

}  // namespace nexapi
