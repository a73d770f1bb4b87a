// A call of a functional map: its arguments are bound to the map's input cards, and the build program of its
// output card writes at the output position of the card being built. The call's value only says whether that
// happened: a marker that the output is built, or NONE.
//
// A map may call itself, and an argument may refer to the inputs of the very map being called. So every
// argument is evaluated before any binding changes, the bindings of a call that is under way are set aside
// for the nested one and given back after it, and so is everything else that the callee's rules count from:
// the number of its rule parameters, its value counter, and the caller's rule pointer. All that is given back
// by destructors, so that an error thrown from deep inside a recursion leaves the instance as a run found it.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "functions/rule_functions.h"
#include "mapping/interpreter.h"
#include "runtime/stack_guard.h"
#include "unicode/conversion.h"
#include "validate/item_info.h"

namespace nexapi {
namespace {

// Values up to this long are copied out of their card, so that building output cannot move them.
constexpr uint32_t kCopiedValueSize = 256;

// A call is refused this much stack before the end, more than the rules between two nested calls take, so
// that a map calling itself without end is reported as the nesting of maps that it is, and not as whatever
// the evaluation of its rules happened to be doing when the stack ran out.
constexpr size_t kCallReserve = StackGuard::kBudget / 32;

// The MAP_PARAMETER nodes of a call, in the order of the map's inputs: the first, and how many there are.
struct ParameterNodes {
  explicit ParameterNodes(RuleNode child) {
    size_t lists = 0;
    for (; child.opcode() == Opcode::MAP_PARAMETER_LIST; child = child.Inside()) ++lists;
    if (child.opcode() != Opcode::MAP_PARAMETER) return;
    first = child;
    count = lists + 1;
  }

  RuleNode first;
  size_t count = 0;
};

// Binds the arguments to the callee's input cards, and gives the cards back as they were. The arguments
// wait on the rule state's stack of bindings, which nested calls share: each call takes what lies above
// where its own began, and leaves the stack as it found it.
class Bindings {
 public:
  Bindings(IS& is, size_t firstCard)
      : is_(is), stack_(is.rules.callBindings), base_(stack_.size()), firstCard_(firstCard) {}
  Bindings(const Bindings&) = delete;
  Bindings& operator=(const Bindings&) = delete;
  ~Bindings() {
    for (size_t k = 0; k < bound_; ++k) Exchange(is_.lpCards[firstCard_ + k], stack_[base_ + k]);
    stack_.resize(base_);
  }

  // The argument for the next input card.
  void Add(Value argument) { stack_.push_back({std::move(argument)}); }

  // Each argument's place on the stack is given what its card held in exchange.
  void Bind() {
    for (; base_ + bound_ < stack_.size(); ++bound_) {
      CardBinding& slot = stack_[base_ + bound_];
      Card& card = is_.lpCards[firstCard_ + bound_];
      Operand& argument = *slot.operand;
      KeepBytes(argument);
      ToRootCharset(argument, is_.type(card.rootType));
      slot.diRoot = argument.diaddr;
      slot.wDS = argument.wf ? static_cast<uint16_t>(argument.wf->source().card + 1) : card.wDS;
      Exchange(card, slot);
    }
  }

 private:
  // The output that the callee writes may move the window of the card being built, so the bytes of a value
  // from there, and those of any short value, are copied.
  void KeepBytes(Operand& argument) const {
    if (!argument.holdsValue() || argument.isInline() || argument.ownsBuffer() || argument.isMP()) return;
    if (argument.length > kCopiedValueSize && argument.wf != is_.lpCurDS) return;
    const ByteView bytes = is_.GetDataPtr(argument);
    if (bytes.empty()) return;
    argument.Own(is_.NewBuffer(bytes));
  }

  // A text for an input whose root is a text item arrives in that item's set.
  void ToRootCharset(Operand& argument, const TypeRec& root) const {
    if (!argument.holdsValue() || !argument.isText() || argument.isMP()) return;
    if (root.hasComponents() || root.isBinary()) return;
    if (argument.isInline()) {
      argument.Own(is_.NewBuffer(argument.bytes()));
      argument.charset = CharSet::NATIVE;
    }
    const MS& map = is_.map();
    const CharSet from = map.Resolve(argument.charset);
    const CharSet to = map.Resolve(root.charset);
    if (from == to) return;
    const ByteView text = is_.GetDataPtr(argument);
    Buffer converted = is_.NewBuffer();
    const bool done = ICUConvertCharSetToCharSet(is_.icu, from, to, text, converted);
    argument.Own(std::move(converted));
    if (done) argument.charset = root.charset;
    // Other bytes than the object's: the callee must not take the object's set for theirs.
    argument.literal = {};
    argument.diaddr = {};
  }

  static void Exchange(Card& card, CardBinding& slot) {
    std::swap(card.wOperand, slot.operand);
    std::swap(card.wDS, slot.wDS);
    std::swap(card.diRoot, slot.diRoot);
  }

  IS& is_;
  std::vector<CardBinding>& stack_;
  const size_t base_;  // where this call's arguments begin on the stack
  const size_t firstCard_;
  size_t bound_ = 0;  // the arguments that hold what their cards held
};

// What the caller's rules go on with after the callee's have run. The callee's rules number their parameters
// and series scopes after the caller's, and hand out series results of their own; when the callee is the
// caller itself, the parameters of its cards and its value counter are the caller's too.
class CallerState {
 public:
  CallerState(IS& is, uint16_t callee, size_t firstCard, size_t cardCount)
      : is_(is),
        rules_(is.rules),
        callee_(callee),
        lpRule_(rules_.lpRule),
        lpCurDS_(is.lpCurDS),
        wMap_(is.output.MapLS.wMap),
        firstRP_(is.lpMaps[callee].firstRP),
        outCount_(rules_.lpOutCounts[callee]),
        parmCount_(rules_.parms.size()),
        scopeBase_(rules_.scopeBase),
        openBase_(rules_.openBase),
        openTop_(rules_.openScopes.size()),
        currentScope_(rules_.currentScope),
        seriesResults_(std::move(rules_.lpSeriesResults)),
        firstCard_(firstCard),
        cardCount_(cardCount),
        savedAt_(rules_.callerCards.size()) {
    const auto cards = rules_.cards.begin() + static_cast<ptrdiff_t>(firstCard);
    rules_.callerCards.insert(rules_.callerCards.end(), cards, cards + static_cast<ptrdiff_t>(cardCount));
    rules_.lpSeriesResults.clear();
    is.lpMaps[callee].firstRP = static_cast<uint16_t>(rules_.parms.size() - 1);
    rules_.scopeBase = rules_.scopeCount();
    rules_.openBase = rules_.openScopes.size();
    is.output.MapLS.wMap = callee;
    is.output.lpMapStack.push_back(callee);
  }
  CallerState(const CallerState&) = delete;
  CallerState& operator=(const CallerState&) = delete;
  ~CallerState() {
    is_.output.lpMapStack.pop_back();
    rules_.lpRule = lpRule_;
    rules_.scopePositions.resize(size_t{rules_.scopeBase} + 1);
    rules_.scopeBase = scopeBase_;
    rules_.openScopes.resize(std::min(rules_.openScopes.size(), openTop_));
    rules_.openBase = openBase_;
    rules_.currentScope = currentScope_;
    rules_.lpSeriesResults = std::move(seriesResults_);
    rules_.parms.resize(parmCount_);
    const auto saved = rules_.callerCards.begin() + static_cast<ptrdiff_t>(savedAt_);
    std::move(saved, saved + static_cast<ptrdiff_t>(cardCount_),
              rules_.cards.begin() + static_cast<ptrdiff_t>(firstCard_));
    rules_.callerCards.resize(savedAt_);
    rules_.lpOutCounts[callee_] = outCount_;
    is_.lpMaps[callee_].firstRP = firstRP_;
    is_.output.MapLS.wMap = wMap_;
    is_.lpCurDS = lpCurDS_;
  }

 private:
  IS& is_;
  RuleState& rules_;
  const uint16_t callee_;
  const RuleNode lpRule_;
  DS* const lpCurDS_;
  const uint16_t wMap_;
  const uint16_t firstRP_;
  const uint32_t outCount_;
  const size_t parmCount_;
  const uint32_t scopeBase_;
  const size_t openBase_;
  const size_t openTop_;
  const uint32_t currentScope_;
  std::vector<SeriesResult> seriesResults_;
  const size_t firstCard_;
  const size_t cardCount_;
  const size_t savedAt_;  // where this call's cards begin among those set aside
};

// The operand that stands for the callee's output: made on the first call, and placed at the output position
// for each call.
class OutputOperand {
 public:
  OutputOperand(IS& is, Card& card) : operand_(Make(is, card)), offset_(operand_.offset), wf_(operand_.wf) {
    operand_.offset = is.output.MapLS.dwPos;
    operand_.wf = is.lpCurDS;
  }
  OutputOperand(const OutputOperand&) = delete;
  OutputOperand& operator=(const OutputOperand&) = delete;
  ~OutputOperand() {
    operand_.offset = offset_;
    operand_.wf = wf_;
  }

 private:
  static Operand& Make(IS& is, Card& card) {
    if (card.wOperand) return *card.wOperand;
    card.wOperand = is.GetOperand();
    Operand& operand = *card.wOperand;
    if (card.flags.Has(CardFlag::RootIsItem)) {
      operand.flags.Set(OperandFlag::Value);
      SetItemInfo(is, &is.type(card.rootType), operand);
    }
    operand.form.Assign(Form::Text, !card.flags.Has(CardFlag::RootIsNotText));
    return operand;
  }

  Operand& operand_;
  const uint32_t offset_;
  DS* const wf_;
};

class MapCall {
 public:
  MapCall(Arguments& args, uint16_t callee) : args_(args), is_(args.is), callee_(callee) {}

  Value Run() {
    const MAPREC map = is_.lpMaps[callee_];
    Bindings bindings(is_, map.firstCard);
    if (std::optional<Value> refused = Evaluate(map, bindings)) return std::move(*refused);

    is_.stack.Check(Allocation::GroupStack, kCallReserve);
    bindings.Bind();
    const bool done = Execute(map);
    return Result(done);
  }

 private:
  // Every argument, in order, before any card of the callee changes: an argument may refer to the callee's
  // inputs as an outer call bound them. The first argument that cannot be bound refuses the call; those after
  // it are not evaluated, and neither are any beyond the map's inputs. Too few arguments run nothing.
  std::optional<Value> Evaluate(const MAPREC& map, Bindings& arguments) {
    const ParameterNodes nodes(args_.Peek());
    if (nodes.count < map.inputCount) return is_.NewNone();
    std::vector<SeriesResult>& blocks = is_.rules.lpSeriesResults;
    const size_t blocksBefore = blocks.size();
    RuleNode node = nodes.first;
    for (size_t k = 0; k < map.inputCount; ++k, node = node.After()) {
      is_.rules.lpRule = node.Inside();
      Value argument = FindOperand(is_);
      if (!argument) argument = is_.NewNone();
      if (Refuses(*argument)) {
        blocks.erase(blocks.begin() + static_cast<ptrdiff_t>(std::min(blocksBefore, blocks.size())),
                     blocks.end());
        if (argument->length == 0) argument->MakeNone();
        return argument;
      }
      arguments.Add(std::move(argument));
    }
    return std::nullopt;
  }

  // Empty values are bound only when they come from an empty card.
  static bool Refuses(const Operand& argument) {
    return argument.form.Has(Form::Built) || TreatLikeNone(argument);
  }

  bool Execute(const MAPREC& map) {
    const size_t firstCard = map.firstCard;
    const size_t cards = std::max<size_t>(map.firstOutput + map.outputCount, firstCard + map.inputCount);
    CallerState caller(is_, callee_, firstCard, cards - firstCard);
    Card& output = is_.lpCards[map.firstOutput];
    OutputOperand place(is_, output);
    return ExecuteMap(is_, output.buildOffset);
  }

  Value Result(bool done) {
    Value result = is_.GetOperand();
    result->form = done ? Form::Built : Form::NONE;
    return result;
  }

  Arguments& args_;
  IS& is_;
  const uint16_t callee_;
};

}  // namespace

Value CallSubMap(Arguments& args) {
  IS& is = args.is;
  const ByteView payload = args.payload();
  const uint16_t callee = payload.size() >= 2 ? LoadBE16(payload.data()) : 0;
  if (callee == 0 || callee >= is.lpMaps.size() || is.lpMaps[callee].outputCount == 0) return is.NewNone();
  return MapCall(args, callee).Run();
}

}  // namespace nexapi
