// GETPARTITIONNAME: the name of the partition as which an object of a partitioned type was recognised.
//
// The object's partition is recorded as a data item just before the object itself, over the same bytes.
#include "functions/rule_functions.h"
#include "storage/navigation.h"
#include "textfn/text_functions.h"

namespace nexapi {
namespace {

// The type of the partition, or 0 when the item recorded before the object is no partition of it.
TypeId PartitionOf(const Operand& object) {
  if (!object.wf || !object.diaddr) return 0;
  ItemRef item = GethpDI(*object.wf, object.diaddr);
  if (!item) return 0;
  const ItemRef before = ItemBefore(std::move(item));
  if (!before || before->dwOffset != object.offset || before->dwLength != object.length) return 0;
  return before->wType;
}

}  // namespace

Value GetPartitionName(Arguments& args) {
  IS& is = args.is;
  // Whether the type is partitioned is known from the path; the object is looked at only if it is.
  const RuleNode argument = args.Peek();
  const TypeId type = argument.opcode() == Opcode::TYPE_NAME ? TypeOfPath(is, argument.payload()) : 0;
  if (type == 0 || type >= is.map().types.size() || !is.type(type).isPartitioned()) {
    args.Skip();
    return is.NewNone();
  }
  Value object = args.Next();
  if (object.IsNone()) return None(std::move(object));

  const TypeId partition = PartitionOf(*object);
  if (partition == 0 || partition >= is.map().types.size()) return None(std::move(object));
  const std::string_view name = is.map().typeNames.Text(is.type(partition).nameId);
  if (name.empty()) return None(std::move(object));

  object->Own(is.NewBuffer(AsBytes(name)));
  object->charset = CharSet::NATIVE;
  object->form = Form::Text;
  object->itemClass = ItemClass::Text;
  object->presentation = Presentation::Plain;
  object->flags = {OperandFlag::Value, OperandFlag::OwnsBuffer, OperandFlag::RightJustified};
  object->format = 0;
  object->literal = {};
  return object;
}

}  // namespace nexapi
