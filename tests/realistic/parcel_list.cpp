// A carrier's list of parcels from an older Japanese system, where every character is a two-byte JIS X 0208
// code without escapes: fixed records of the tracking code in full-width letters and digits, the
// addressee's name and town padded with full-width spaces, and the count of pieces in full-width digits,
// each record ended by a line feed. The parcels become a UTF-8 list for the web site, and a closing record
// in the same two-byte codes with the number of parcels and of pieces.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

RealisticMap ParcelList() {
  Map map("ParcelList");
  map.Flag(MapFlag::LiteralsCarryCharset);
  constexpr Charset kCii = Charset::Cii;
  const std::string blank = Hex("2121");  // the full-width space
  const Type code = map.TextItem("Code").In(kCii).Size(12);
  const Type addressee = map.TextItem("Addressee").In(kCii).PadRight(20, blank);
  const Type town = map.TextItem("Town").In(kCii).PadRight(12, blank);
  const Type pieces = map.NumberItem("Pieces").In(kCii).Places(0, 0).PadLeft(6, blank);
  const Type parcel = map.Fixed("Parcel", {code, addressee, town, pieces}).Terminator("\n");
  const Type parcels = map.Sequence("Parcels", {OneOrMore(parcel)});

  const Type webCode = map.TextItem("WebCode").In(Charset::Utf8);
  const Type webAddressee = map.TextItem("WebAddressee").In(Charset::Utf8);
  const Type webTown = map.TextItem("WebTown").In(Charset::Utf8);
  const Type webPieces = map.NumberItem("WebPieces").In(Charset::Utf8);
  const Type entry =
      map.Delimited("Entry", ",", {webCode, webAddressee, webTown, webPieces}).Terminator("\n");
  const Type list = map.Sequence("List", {OneOrMore(entry)});

  const Type label = map.TextItem("Label").In(kCii).Size(4);
  const Type count = map.NumberItem("ParcelCount").In(kCii).PadLeft(6, blank);
  const Type sum = map.NumberItem("PieceCount").In(kCii).PadLeft(8, blank);
  const Type closing = map.Fixed("Closing", {label, count, sum}).Terminator("\n");

  const Card in = map.Input("Parcels", parcels).File("parcels.cii");
  const FunctionalMap toEntry = map.Function("ToEntry");
  const Card p = toEntry.Input("Parcel", parcel);
  toEntry.Output(
      "Entry", entry,
      {{webCode, p[code]}, {webAddressee, p[addressee]}, {webTown, p[town]}, {webPieces, p[pieces]}});
  map.Output("List", list, {{entry, toEntry(in[parcel])}}).File("parcels.csv");
  // 合計
  map.Output(
         "Closing", closing,
         {{label, Text(Hex("39673757"), kCii)}, {count, Count(in[parcel])}, {sum, Sum(in[parcel][pieces])}})
      .File("closing.cii");

  return {
      .name = "parcel_list",
      .compiled = map.Bytes(),
      // ＴＫ０１０１ 田中　健二 品川区 ３
      // ＴＫ０１０２ 小林　由美 横浜市 １２
      // ＴＫ０１０３ 渡辺　翔 札幌市 １
      // The codes are Python's EUC-JP without the high bits; records of 51 bytes.
      .inputs = {Hex("2354234B2330233123302331 4544436621213772467321212121212121212121 "
                     "494A406E3668212121212121 212121212333 0A"
                     "2354234B2330233123302332 3E2E4E5321214D33487E21212121212121212121 "
                     "3223494D3B54212121212121 212123312332 0A"
                     "2354234B2330233123302333 454F4A5521216646212121212121212121212121 "
                     "3B254B5A3B54212121212121 212121212331 0A")},
      .outputs =
          {Hex("EFBCB4EFBCABEFBC90EFBC91EFBC90EFBC912CE794B0E4B8ADE38080E581A5E4BA8C2CE59381E5B79DE58CBA2C330"
               "A"
               "EFBCB4EFBCABEFBC90EFBC91EFBC90EFBC922CE5B08FE69E97E38080E794B1E7BE8E2CE6A8AAE6B59CE5B8822C313"
               "20A"
               "EFBCB4EFBCABEFBC90EFBC91EFBC90EFBC932CE6B8A1E8BEBAE38080E7BF942CE69CADE5B98CE5B8822C310A"),
           // 合計　　３　　１６
           Hex("39673757 212121212333 2121212123312336 0A")},
      .code = NEX_OK,
  };
}

}  // namespace nexapi::test
