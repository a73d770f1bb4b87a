#include "build/date_value.h"

#include <optional>

#include "build/date_layout.h"
#include "build/date_packing.h"
#include "mapfile/compiled_map.h"
#include "validate/date_item.h"

namespace nexapi {
namespace {

// Where the date comes from: the instance's record, filled by reading a text, or the operand's own record.
class DateSource {
 public:
  DateSource(IS& is, const TypeRec& type, Operand& operand) : is_(is), type_(type), operand_(operand) {}

  // Null when the operand holds no readable date.
  DT* Read() {
    if (operand_.isNone()) {
      record_ = DT::Blank();
      return &*record_;
    }
    if (operand_.isText()) {
      ReadText(is_.GetDataPtr(operand_), operand_.charset);
      operand_.DropLock();
      return &is_.values.dt;
    }
    if (operand_.length == sizeof(DT)) {
      record_ = operand_.date();
      return &*record_;
    }
    const std::optional<Buffer> digits = UnpackBcdDate(is_.GetDataPtr(operand_), type_.fixedSize);
    if (!digits) return nullptr;
    // The digits are ASCII whatever the operand's set, as the reader of binary items takes them.
    ReadText(digits->view(), CharSet::ASCII);
    return &is_.values.dt;
  }

  // An operand's own record keeps what writing computed.
  void Finish() {
    if (record_ && !operand_.isNone()) operand_.SetDate(*record_, is_.pool);
  }

 private:
  // What does not match the format is left absent, and written as such.
  void ReadText(ByteView text, CharSet set) {
    ValidateDateTime(is_, operand_.format, set, text, nullptr, operand_.language);
  }

  IS& is_;
  const TypeRec& type_;
  Operand& operand_;
  std::optional<DT> record_;
};

}  // namespace

DateBuild BuildADTObject(IS& is, const TypeRec& type, Operand& operand, DateTarget target, Buffer& out) {
  if (!operand.isDateTime()) {
    operand.MakeNone();
    return {};
  }
  const bool isNone = operand.isNone();
  DateSource source(is, type, operand);
  DT* dt = source.Read();
  if (!dt) return {};

  const bool item = target == DateTarget::Item;
  const CharSet set = Resolve(item ? type.charset : operand.charset, is.icu.mapCharset());
  // The ICU sets take the locale row of the type, which for a rule is the map's; the built-in ones choose
  // between western and Japanese words by the type, or for a rule by the set's own language.
  const bool byType = item || WeShouldUseICU(set);
  const DateLayout layout = {
      .set = set,
      .language = byType ? type.language : static_cast<uint8_t>(LangByChar(set) ? 1 : 0),
      .zeroYearIsMissing = is.lpMS->Has(MapFlag::Strict),
      .valueIsNone = isNone,
  };
  const DTEStr format(is.EditString(item ? type.editString : operand.format));
  Buffer text = is.NewBuffer();
  bool valid = WriteDateText(*dt, format, layout, is.icu, text).valid;
  source.Finish();
  if (type.isBinary()) valid = PackDateDigits(text, type.binaryKind(), DescriptorOf(set).classTable) && valid;
  out.Append(text.view());
  return {.read = true, .valid = valid};
}

void PutDateText(Operand& operand, Buffer text) {
  if (text.empty()) return operand.MakeNone();
  operand.Own(std::move(text));
  operand.form.Clear(Form::Binary);
  operand.form.Set(Form::Text);
}

}  // namespace nexapi
