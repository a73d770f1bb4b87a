// A contact list exported from a spreadsheet in UTF-16, little-endian behind its byte-order mark, with names
// and towns from many scripts, and a note in UTF-16 that its mark alone orders. The contacts become a
// UTF-8 file with a byte-order mark, the towns in capitals, and a UTF-16 list of names and mail addresses,
// big-endian and without a mark; the note becomes UTF-8.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

// Reads each text in the character set of its own item and writes it in that of the item it is
// mapped to, so the rules name fields and hold no conversion step. Two inputs feed three outputs:
// the contacts pass through one functional map for the sheet and another for the list, and the
// note is copied whole. Byte-order marks are handled in two ways, as a separate item of raw bytes
// for the contacts and by the character set itself for the note. The result carries the compiled
// map with its sample inputs and expected outputs as bytes.
RealisticMap UnicodeContacts() {
  Map map("UnicodeContacts");
  constexpr Charset kLittle = Charset::IcuUtf16Le;
  // The little-endian set has its byte order fixed and does not need the mark, so the two bytes
  // are taken as an item of their own. Otherwise they would be read as U+FEFF at the head of the
  // first name.
  const Type mark = map.BytesItem("Mark", 2).Exactly(Hex("FFFE"));
  const Type name = map.TextItem("Name").In(kLittle);
  const Type town = map.TextItem("Town").In(kLittle);
  const Type mail = map.TextItem("Mail").In(kLittle);
  // Delimiter and terminator must be encoded like the text around them: the semicolon is 3B 00 and
  // the line end 0D 00 0A 00. A lone byte 3B would not do, as it also begins other characters,
  // such as U+013B, stored as 3B 01.
  const Type contact = map.Delimited("Contact", Utf16Le(";"), {name, town, mail})
                           .Terminator(Utf16Le("\r\n"))
                           .In(kLittle)
                           .SyntaxIn(kLittle);
  const Type contacts = map.Sequence("Contacts", {mark, OneOrMore(contact)}).In(kLittle);
  // This set takes the order from the mark and drops it: the sample begins FF FE 47 00, and the
  // copy begins with 47, the letter G.
  const Type note = map.TextItem("Note").In(Charset::IcuUtf16);

  // Raw bytes again, so the mark is written as given. It stands in the sheet and not in the row,
  // and so comes once, before the first contact.
  const Type outMark = map.BytesItem("Utf8Mark", 3);
  const Type outName = map.TextItem("Utf8Name").In(Charset::Utf8);
  const Type outTown = map.TextItem("Utf8Town").In(Charset::Utf8);
  const Type outMail = map.TextItem("Utf8Mail").In(Charset::Utf8);
  // Comma and line feed are the same single bytes in UTF-8 as in ASCII, so plain literals serve
  // here, unlike in the UTF-16 types.
  const Type row = map.Delimited("Row", ",", {outName, outTown, outMail}).Terminator("\n").In(Charset::Utf8);
  const Type sheet = map.Sequence("Sheet", {outMark, OneOrMore(row)});

  // Naming the byte order in the set keeps a mark out of the output: the list starts straight away
  // with 00 5A, the Z of the first name.
  constexpr Charset kBig = Charset::IcuUtf16Be;
  const Type listName = map.TextItem("ListName").In(kBig);
  const Type listMail = map.TextItem("ListMail").In(kBig);
  // The literals are big-endian like the items, the tab being 00 09 and the line feed 00 0A. With
  // the little-endian forms, the bytes would read as U+0900 and U+0A00.
  const Type entry = map.Delimited("Entry", Utf16Be("\t"), {listName, listMail})
                         .Terminator(Utf16Be("\n"))
                         .In(kBig)
                         .SyntaxIn(kBig);
  const Type list = map.Sequence("List", {OneOrMore(entry)}).In(kBig);
  const Type noteCopy = map.TextItem("NoteCopy").In(Charset::Utf8);

  const Card in = map.Input("Contacts", contacts).File("contacts.txt");
  const Card notes = map.Input("Note", note).File("note.txt");
  const FunctionalMap toRow = map.Function("ToRow");
  const Card r = toRow.Input("Contact", contact);
  // Only the town changes case, so Groß keeps its ß. The capitals go beyond ASCII: ö becomes Ö,
  // Αθήνα becomes ΑΘΉΝΑ with its accent kept, and 北京, having no case, passes unchanged.
  toRow.Output("Row", row, {{outName, r[name]}, {outTown, UpperCase(r[town])}, {outMail, r[mail]}});
  const FunctionalMap toEntry = map.Function("ToEntry");
  const Card e = toEntry.Input("Contact", contact);
  // The town is left out. Characters outside the basic plane survive the change of order: 😀 is
  // read as the pair 3D D8 00 DE and written as D8 3D DE 00, each unit swapped while the pair
  // keeps its sequence.
  toEntry.Output("Entry", entry, {{listName, e[name]}, {listMail, e[mail]}});
  // The function runs once for each contact, in file order, so the six contacts give six rows. The
  // list below is drawn from the same contacts.
  map.Output("Sheet", sheet, {{outMark, Text(Hex("EFBBBF"))}, {row, toRow(in[contact])}}).File("sheet.csv");
  map.Output("List", list, {{entry, toEntry(in[contact])}}).File("list.u16");
  // The note is a single item, so the card itself is the source and no rules for components are
  // needed. 𝄞, a surrogate pair in the input, becomes the four bytes F0 9D 84 9E.
  map.Output("NoteCopy", noteCopy, notes).File("note.utf8");

  // Inputs and outputs stand in the order in which the cards were declared above: contacts and
  // note, then sheet, list and copy. A card added or moved must be matched here.
  return {
      .name = "unicode_contacts",
      .compiled = map.Bytes(),
      // Zoë Ålander;Malmö;zoe@example.se / Jürgen Groß;Köln;j.gross@example.de / Łucja
      // Wąs;Łódź;lucja@example.pl Σοφία Παπαδοπούλου;Αθήνα;sofia@example.gr / 王芳;北京;wang.fang@example.cn
      // Ola 😀 Nordmann;Tromsø;ola@example.no, each line ended by CR LF
      .inputs = {Hex("FFFE5A006F00EB002000C5006C0061006E006400650072003B004D0061006C006D00F6003B007A006F00650"
                     "0400065007800"
                     "61006D0070006C0065002E00730065000D000A004A00FC007200670065006E002000470072006F00DF003B0"
                     "04B00F6006C00"
                     "6E003B006A002E00670072006F007300730040006500780061006D0070006C0065002E00640065000D000A0"
                     "0410175006300"
                     "6A00610020005700050173003B004101F30064007A013B006C00750063006A00610040006500780061006D0"
                     "070006C006500"
                     "2E0070006C000D000A00A303BF03C603AF03B1032000A003B103C003B103B403BF03C003BF03CD03BB03BF0"
                     "3C5033B009103"
                     "B803AE03BD03B1033B0073006F0066006900610040006500780061006D0070006C0065002E00670072000D0"
                     "00A008B73B382"
                     "3B001753AC4E3B00770061006E0067002E00660061006E00670040006500780061006D0070006C0065002E0"
                     "063006E000D00"
                     "0A004F006C00610020003DD800DE20004E006F00720064006D0061006E006E003B00540072006F006D00730"
                     "0F8003B006F00"
                     "6C00610040006500780061006D0070006C0065002E006E006F000D000A00"),
                 // Grüße aus Köln – naïve café ✓ 𝄞, little-endian behind its mark
                 Hex("FFFE47007200FC00DF006500200061007500730020004B00F6006C006E002000132020006E006100EF00760"
                     "0650020006300"
                     "61006600E90020001327200034D81EDD")},
      // The towns in capitals: MALMÖ, KÖLN, ŁÓDŹ, ΑΘΉΝΑ, 北京, TROMSØ.
      .outputs =
          {Hex("EFBBBF5A6FC3AB20C3856C616E6465722C4D414C4DC3962C7A6F65406578616D706C652E73650A4AC3BC7267656E2"
               "047726F"
               "C39F2C4BC3964C4E2C6A2E67726F7373406578616D706C652E64650AC58175636A612057C485732CC581C39344C5B"
               "92C6C75"
               "636A61406578616D706C652E706C0ACEA3CEBFCF86CEAFCEB120CEA0CEB1CF80CEB1CEB4CEBFCF80CEBFCF8DCEBBC"
               "EBFCF85"
               "2CCE91CE98CE89CE9DCE912C736F666961406578616D706C652E67720AE78E8BE88AB32CE58C97E4BAAC2C77616E6"
               "72E6661"
               "6E67406578616D706C652E636E0A4F6C6120F09F9880204E6F72646D616E6E2C54524F4D53C3982C6F6C614065786"
               "16D706C"
               "652E6E6F0A"),
           Hex("005A006F00EB002000C5006C0061006E0064006500720009007A006F00650040006500780061006D0070006C00650"
               "02E0073"
               "0065000A004A00FC007200670065006E002000470072006F00DF0009006A002E00670072006F00730073004000650"
               "0780061"
               "006D0070006C0065002E00640065000A014100750063006A006100200057010500730009006C00750063006A00610"
               "0400065"
               "00780061006D0070006C0065002E0070006C000A03A303BF03C603AF03B1002003A003B103C003B103B403BF03C00"
               "3BF03CD"
               "03BB03BF03C500090073006F0066006900610040006500780061006D0070006C0065002E00670072000A738B82B30"
               "0090077"
               "0061006E0067002E00660061006E00670040006500780061006D0070006C0065002E0063006E000A004F006C00610"
               "020D83D"
               "DE000020004E006F00720064006D0061006E006E0009006F006C00610040006500780061006D0070006C0065002E0"
               "06E006F"
               "000A"),
           Hex("4772C3BCC39F6520617573204BC3B66C6E20E28093206E61C3AF766520636166C3A920E29C9320F09D849E")},
      .code = NEX_OK,
  };
}

}  // namespace nexapi::test
