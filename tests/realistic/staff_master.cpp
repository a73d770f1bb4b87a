// A Japanese company's staff master from its host: fixed records in the host's double-byte EBCDIC, where the
// kanji stand between shift-out and shift-in, a full-width space between family and given name, the hiring
// date in the era's own words (平成05年04月01日), the salary zoned and the monthly allowance packed. A record
// whose date does not exist is set aside. The staff become a UTF-8 sheet for the payroll office, the date in
// the western calendar and the month's pay added up, a Shift_JIS list for the notice board, the date again
// in the era's words with the weekday after it, and a reply file for the host in its own set.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

RealisticMap StaffMaster() {
  Map map("StaffMaster");
  map.Flag(MapFlag::LiteralsCarryCharset);
  constexpr Charset kQel = Charset::Qel;
  const std::string blank = Hex("40");
  // The date's marks 年, 月 and 日, each a double-byte run of its own.
  const std::vector<date::Element> eraDate = {date::EEYY,      Hex("0E45600F"), date::MM,
                                              Hex("0E45610F"), date::DD,        Hex("0E45620F")};
  const Type number = map.TextItem("StaffNo").In(kQel).Size(6);
  const Type name = map.TextItem("Name").In(kQel).PadRight(22, blank);
  const Type hired = map.DateItem("Hired", eraDate).In(kQel).Size(24);
  const Type section = map.TextItem("Section").In(kQel).PadRight(12, blank);
  const Type salary = map.ZonedItem("Salary", 7).Unsigned().In(kQel);
  const Type allowance = map.PackedItem("Allowance", 4, 2);
  const Type staff = map.Fixed("Staff", {number, name, hired, section, salary, allowance});
  const Type master = map.Sequence("Master", {OneOrMore(staff).Restart()});

  const std::vector<number::Element> money = {number::Minus(), number::Point(".", number::Need::Required),
                                              number::ZeroBeforePoint()};
  const Type rowNumber = map.TextItem("RowNo").In(Charset::Utf8);
  const Type rowName = map.TextItem("RowName").In(Charset::Utf8);
  const Type rowHired =
      map.DateItem("RowHired", {date::CCYY, "-", date::MM, "-", date::DD}).In(Charset::Utf8);
  const Type rowSection = map.TextItem("RowSection").In(Charset::Utf8);
  const Type rowSalary = map.NumberItem("RowSalary").In(Charset::Utf8);
  const Type rowAllowance = map.NumberItem("RowAllowance").Format(money).Places(2, 2).In(Charset::Utf8);
  const Type rowPay = map.NumberItem("RowPay").Format(money).Places(2, 2).In(Charset::Utf8);
  const Type row =
      map.Delimited("Row", ",", {rowNumber, rowName, rowHired, rowSection, rowSalary, rowAllowance, rowPay})
          .Terminator("\n");
  const Type totalLabel = map.TextItem("TotalLabel").In(Charset::Utf8);
  const Type totalCount = map.NumberItem("TotalCount").In(Charset::Utf8);
  const Type totalPay = map.NumberItem("TotalPay").Format(money).Places(2, 2).In(Charset::Utf8);
  const Type total = map.Delimited("Total", ",", {totalLabel, totalCount, totalPay}).Terminator("\n");
  const Type sheet = map.Sequence("Sheet", {OneOrMore(row), total});

  constexpr Charset kSjis = Charset::Sjis;
  const Type noticeNumber = map.TextItem("NoticeNo").In(kSjis);
  const Type noticeName = map.TextItem("NoticeName").In(kSjis);
  // The item's language asks for the weekday in kanji, (木); without it the weekday would be Thu.
  const Type noticeHired = map.DateItem("NoticeHired", {date::EEYY, Hex("944E"), date::MM, Hex("8C8E"),
                                                        date::DD, Hex("93FA"), date::DY})
                               .In(kSjis)
                               .Language(1);
  const Type noticeSection = map.TextItem("NoticeSection").In(kSjis);
  const Type notice = map.Delimited("Notice", "\t", {noticeNumber, noticeName, noticeHired, noticeSection})
                          .Terminator("\r\n");
  const Type board = map.Sequence("Board", {OneOrMore(notice)});

  // The host's reply file: the staff with their month's pay zoned, and the hiring date with its weekday,
  // which goes on in the double-byte run of the mark before it.
  const Type replyNumber = map.TextItem("ReplyNo").In(kQel).Size(6);
  const Type replyName = map.TextItem("ReplyName").In(kQel).PadRight(22, blank);
  std::vector<date::Element> eraDay = eraDate;
  eraDay.emplace_back(date::DAY);
  const Type replyHired = map.DateItem("ReplyHired", eraDay).In(kQel).Language(1);
  const Type replySection = map.TextItem("ReplySection").In(kQel).PadRight(12, blank);
  const Type replyPay = map.ZonedItem("ReplyPay", 9, 2).In(kQel);
  const Type reply = map.Fixed("Reply", {replyNumber, replyName, replyHired, replySection, replyPay});
  const Type replies = map.Sequence("Replies", {OneOrMore(reply)});

  const Card in = map.Input("Master", master).File("staff.qel");
  const FunctionalMap toRow = map.Function("ToRow");
  const Card r = toRow.Input("Staff", staff);
  toRow.Output("Row", row,
               {{rowNumber, r[number]},
                {rowName, r[name]},
                {rowHired, r[hired]},
                {rowSection, r[section]},
                {rowSalary, r[salary]},
                {rowAllowance, r[allowance]},
                {rowPay, r[salary] + r[allowance]}});
  map.Output("Sheet", sheet,
             {{row, toRow(in[staff])},
              {total,
               {{totalLabel, Text(Encoded("合計", Charset::Utf8), Charset::Utf8)},
                {totalCount, Count(in[staff])},
                {totalPay, Sum(in[staff][salary] + in[staff][allowance])}}}})
      .File("pay.csv");
  const FunctionalMap toNotice = map.Function("ToNotice");
  const Card n = toNotice.Input("Staff", staff);
  toNotice.Output("Notice", notice,
                  {{noticeNumber, n[number]},
                   {noticeName, n[name]},
                   {noticeHired, n[hired]},
                   {noticeSection, n[section]}});
  map.Output("Board", board, {{notice, toNotice(in[staff])}}).File("board.sjis");
  const FunctionalMap toReply = map.Function("ToReply");
  const Card y = toReply.Input("Staff", staff);
  toReply.Output("Reply", reply,
                 {{replyNumber, y[number]},
                  {replyName, y[name]},
                  {replyHired, y[hired]},
                  {replySection, y[section]},
                  {replyPay, y[salary] + y[allowance]}});
  map.Output("Replies", replies, {{reply, toReply(in[staff])}}).File("reply.qel");

  return {
      .name = "staff_master",
      .compiled = map.Bytes(),
      // 000101 山田　太郎 平成05年04月01日 営業部 285000 12500.00
      // 000102 佐藤　花子 昭和62年10月16日 経理部 312000 8000.50
      // 000103 鈴木　一郎 平成31年02月29日 営業部 298000 0.00 (no such day: 2019 was no leap year)
      // 000104 高橋　美咲 平成12年01月08日 総務部 264500 -1500.00
      // Bytes from iconv's IBM-939; records of 75 bytes.
      .inputs = {Hex("F0F0F0F1F0F1 0E45654563404045AB456E0F40404040404040404040"
                     "0E458D45BA0FF0F50E45600FF0F40E45610FF0F10E45620F 0E48D3456B45950F40404040"
                     "F0F2F8F5F0F0F0 1250000C"
                     "F0F0F0F1F0F2 0E45764568404046D945640F40404040404040404040"
                     "0E45B3457A0FF6F20E45600FF1F00E45610FF1F60E45620F 0E468845EB45950F40404040"
                     "F0F3F1F2F0F0F0 0800050C"
                     "F0F0F0F1F0F3 0E45AE456C40404541456E0F40404040404040404040"
                     "0E458D45BA0FF3F10E45600FF0F20E45610FF2F90E45620F 0E48D3456B45950F40404040"
                     "F0F2F9F8F0F0F0 0000000C"
                     "F0F0F0F1F0F4 0E457145894040457D4CDE0F40404040404040404040"
                     "0E458D45BA0FF1F20E45600FF0F10E45610FF0F80E45620F 0E479346ED45950F40404040"
                     "F0F2F6F4F5F0F0 0150000D")},
      // 000101,山田　太郎,1993-04-01,営業部,285000,12500.00,297500.00
      // 000102,佐藤　花子,1987-10-16,経理部,312000,8000.50,320000.50
      // 000104,高橋　美咲,2000-01-08,総務部,264500,-1500.00,263000.00
      // 合計,3,880500.50
      // and the board, with the weekdays that Python's datetime gives:
      // 000101 山田　太郎 平成05年04月01日(木) 営業部
      // 000102 佐藤　花子 昭和62年10月16日(金) 経理部
      // 000104 高橋　美咲 平成12年01月08日(土) 総務部
      .outputs =
          {Hex("3030303130312CE5B1B1E794B0E38080E5A4AAE9838E2C313939332D30342D30312CE596B6E6A5ADE983A82C"
               "3238353030302C31323530302E30302C3239373530302E30300A"
               "3030303130322CE4BD90E897A4E38080E88AB1E5AD902C313938372D31302D31362CE7B58CE79086E983A82C"
               "3331323030302C383030302E35302C3332303030302E35300A"
               "3030303130342CE9AB98E6A98BE38080E7BE8EE592B22C323030302D30312D30382CE7B78FE58B99E983A82C"
               "3236343530302C2D313530302E30302C3236333030302E30300A"
               "E59088E8A8882C332C3838303530302E35300A"),
           Hex("303030313031 09 8E529363814091BE9859 09 95BD90AC3035944E30348C8E303193FA2896D829 09 "
               "89638BC69594"
               "0D0A"
               "303030313032 09 8DB293A1814089D48E71 09 8FBA98613632944E31308C8E313693FA288BE029 09 "
               "8C6F979D9594"
               "0D0A"
               "303030313034 09 8D828BB4814094FC8DE7 09 95BD90AC3132944E30318C8E303893FA28937929 09 "
               "918D96B19594"
               "0D0A"),
           // 平成05年04月01日木曜日 and so on: records of 79 bytes.
           Hex("F0F0F0F1F0F1 0E45654563404045AB456E0F40404040404040404040"
               "0E458D45BA0FF0F50E45600FF0F40E45610FF0F10E4562456C4BFE45620F 0E48D3456B45950F40404040"
               "F0F2F9F7F5F0F0F0C0"
               "F0F0F0F1F0F2 0E45764568404046D945640F40404040404040404040"
               "0E45B3457A0FF6F20E45600FF1F00E45610FF1F60E456245864BFE45620F 0E468845EB45950F40404040"
               "F0F3F2F0F0F0F0F5C0"
               "F0F0F0F1F0F4 0E457145894040457D4CDE0F40404040404040404040"
               "0E458D45BA0FF1F20E45600FF0F10E45610FF0F80E456246844BFE45620F 0E479346ED45950F40404040"
               "F0F2F6F3F0F0F0F0C0")},
      .code = NEX_INPUT_INVALID,
  };
}

}  // namespace nexapi::test
