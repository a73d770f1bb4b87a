// The instruction set of rule code.
#pragma once

#include <cstdint>
#include <string_view>

namespace nexapi {

// Number, name and children of every opcode. The numbers are a contract with compiled maps; the names appear
// in the profile report.
#define NEXAPI_OPCODES(X)              \
  X(255, VALIDATE_CARD, 0)             \
  X(256, BUILD_CARD, 0)                \
  X(257, UNKNOWN, 0)                   \
  X(258, START_OF_RULE, 0)             \
  X(259, TABLE, 0)                     \
  X(260, INDEX, 1)                     \
  X(261, TYPE_NAME, 0)                 \
  X(262, SUB_TYPE_NAME, 0)             \
  X(263, STRING_LITERAL, 0)            \
  X(264, LITERAL_SERIES, 0)            \
  X(265, CONSTANT, 0)                  \
  X(266, FLOAT_CONSTANT, 0)            \
  X(267, EQ_OP, 2)                     \
  X(268, NE_OP, 2)                     \
  X(269, LE_OP, 2)                     \
  X(270, GE_OP, 2)                     \
  X(271, LT_OP, 2)                     \
  X(272, GT_OP, 2)                     \
  X(273, OR_OP, 0)                     \
  X(274, BOOL_OR_OP, 2)                \
  X(275, BOOL_AND_OP, 2)               \
  X(276, BOOL_NOT_OP, 1)               \
  X(277, NEGATE_OP, 1)                 \
  X(278, ADD_OP, 2)                    \
  X(279, SUB_OP, 2)                    \
  X(280, MULT_OP, 2)                   \
  X(281, DIV_OP, 2)                    \
  X(282, EXP_OP, 0)                    \
  X(283, COPY_TYPE, 0)                 \
  X(284, COPY_MAP, 0)                  \
  X(285, COPY_PARTITION, 0)            \
  X(286, ANY, 0)                       \
  X(287, NONE, 0)                      \
  X(288, GETFILENAME, 1)               \
  X(289, OF, 0)                        \
  X(290, WHERE_TOK, 0)                 \
  X(291, SERIES_TOK, 0)                \
  X(292, TRUE_TOK, 0)                  \
  X(293, FALSE_TOK, 0)                 \
  X(294, ABS, 1)                       \
  X(295, ALL, 1)                       \
  X(296, COUNT, 1)                     \
  X(297, CUM, 0)                       \
  X(298, CURRENTDATE, 0)               \
  X(299, CURRENTTIME, 0)               \
  X(300, DATETOTEXT, 1)                \
  X(301, DDEQUERY, 3)                  \
  X(302, EXP, 0)                       \
  X(303, EXTRACT, 2)                   \
  X(304, FIND, 3)                      \
  X(305, IF, 3)                        \
  X(306, INT, 1)                       \
  X(307, ISNUMBER, 1)                  \
  X(308, LAST, 0)                      \
  X(309, LOOKUP, 2)                    \
  X(310, LN, 0)                        \
  X(311, MAX_OP, 1)                    \
  X(312, MEMBER_OP, 2)                 \
  X(313, MID, 3)                       \
  X(314, MIN_OP, 1)                    \
  X(315, NOT, 1)                       \
  X(316, NUMBERTOTEXT, 1)              \
  X(317, OR, 1)                        \
  X(318, PAST, 0)                      \
  X(319, RIGHT_OP, 2)                  \
  X(320, ROUND, 2)                     \
  X(321, SQRT, 1)                      \
  X(322, SUM, 1)                       \
  X(323, TIMETOTEXT, 1)                \
  X(324, WHEN, 3)                      \
  X(325, UNIQUE, 1)                    \
  X(326, DOLLARNAME, 0)                \
  X(327, MAP_NAME, 1)                  \
  X(328, MAP_PARAMETER, 1)             \
  X(329, MAP_PARAMETER_LIST, 2)        \
  X(330, TYPE_PATH, 0)                 \
  X(331, STRUCTURE_COMPONENT, 0)       \
  X(332, ABREV_STRUCTURE_COMPONENT, 0) \
  X(333, PARTITION, 0)                 \
  X(334, TYPE, 0)                      \
  X(335, IN_OP, 0)                     \
  X(336, COMMENT, 0)                   \
  X(337, LEFT_OP, 2)                   \
  X(338, REJECT_OP, 1)                 \
  X(339, MOD, 2)                       \
  X(340, TEXTTODATE, 1)                \
  X(341, TEXTTONUMBER, 1)              \
  X(342, TEXTTOTIME, 1)                \
  X(343, TRUNCATE, 2)                  \
  X(344, SIZE_OP, 1)                   \
  X(345, PRESENT, 1)                   \
  X(346, BY, 0)                        \
  X(347, COMPONENT_OP, 0)              \
  X(348, PARTITION_OP, 2)              \
  X(349, ABSENT, 1)                    \
  X(350, EQNONE, 0)                    \
  X(351, NEQNONE, 0)                   \
  X(352, ADDDAYS, 2)                   \
  X(353, FROMBASETEN, 2)               \
  X(354, TOBASETEN, 2)                 \
  X(355, PACK, 1)                      \
  X(356, UNPACK, 1)                    \
  X(357, REVERSEBYTE, 1)               \
  X(358, SETOFF, 2)                    \
  X(359, SETON, 2)                     \
  X(360, TESTOFF, 2)                   \
  X(361, TESTON, 2)                    \
  X(362, ZONE, 2)                      \
  X(363, UNZONE, 1)                    \
  X(364, CHOOSE, 2)                    \
  X(365, UPPERCASE, 1)                 \
  X(366, LOWERCASE, 1)                 \
  X(367, SYMBOL, 1)                    \
  X(368, DATETONUMBER, 1)              \
  X(369, NUMBERTODATE, 1)              \
  X(370, EITHER, 2)                    \
  X(371, EXIT, 3)                      \
  X(372, SEARCHUP, 3)                  \
  X(373, SEARCHDOWN, 3)                \
  X(374, SQUEEZE, 2)                   \
  X(375, SUBSTITUTE, 3)                \
  X(376, LEAVEALPHA, 1)                \
  X(377, LEAVENUM, 1)                  \
  X(378, LEAVEALPHANUM, 1)             \
  X(379, LEAVEPRINT, 1)                \
  X(380, TRIMLEFT, 2)                  \
  X(381, TRIMRIGHT, 2)                 \
  X(382, TEXT_OP, 1)                   \
  X(383, CONVERT_OP, 2)                \
  X(384, SERIESTOTEXT, 1)              \
  X(385, BOOL_XOR_OP, 2)               \
  X(386, BCDTOINT, 2)                  \
  X(387, BCDTOTEXT, 1)                 \
  X(388, DBQUERY_OP, 3)                \
  X(389, GETANDSET, 3)                 \
  X(390, RUN_OP, 2)                    \
  X(391, CONTAINSERRORS, 1)            \
  X(392, CLONE, 2)                     \
  X(393, INDEXABS, 1)                  \
  X(394, BCDTOHEX, 2)                  \
  X(395, DBLOOKUP_OP, 3)               \
  X(396, TEXTTOBCD, 1)                 \
  X(397, ISERROR, 1)                   \
  X(398, GETDIRECTORY, 1)              \
  X(399, PROPERCASE, 1)                \
  X(400, WORD_OP, 3)                   \
  X(401, GETPARTITIONNAME, 1)          \
  X(402, COUNTSTRING, 2)               \
  X(403, GETRESOURCENAME, 1)           \
  X(404, ISALPHA, 1)                   \
  X(405, ISLOWER, 1)                   \
  X(406, ISUPPER, 1)                   \
  X(407, SORTUP, 1)                    \
  X(408, SORTDOWN, 1)                  \
  X(409, ONERROR, 2)                   \
  X(410, OFFSET_OP, 1)                 \
  X(411, PACKAGE, 1)                   \
  X(412, HEXTEXTTOSTREAM, 1)           \
  X(413, FILLRIGHT, 3)                 \
  X(414, FILLLEFT, 3)                  \
  X(415, GET_OP, 3)                    \
  X(416, PUT_OP, 3)                    \
  X(417, FAIL, 1)                      \
  X(418, FROMDATETIME, 2)              \
  X(419, FROMNUMBER, 2)                \
  X(420, LASTERRORCODE, 0)             \
  X(421, LASTERRORMSG, 0)              \
  X(422, VALID, 2)                     \
  X(423, CURRENTDATETIME, 1)           \
  X(424, TODATETIME, 2)                \
  X(425, TONUMBER, 2)                  \
  X(426, ADDHOURS, 2)                  \
  X(427, ADDMINUTES, 2)                \
  X(428, REFORMAT, 1)                  \
  X(429, DEFAULT, 1)                   \
  X(430, ECHOIN, 2)                    \
  X(431, COUNTABS, 1)                  \
  X(432, STREAMTOHEXTEXT, 1)           \
  X(433, CTEXT_OP, 2)                  \
  X(434, CPACKAGE, 2)                  \
  X(435, CSERIESTOTEXT, 2)             \
  X(436, HANDLEIN, 2)                  \
  X(437, BASE64TOTEXT, 1)              \
  X(438, TEXTTOBASE64, 1)              \
  X(439, QUTOEDTOTEXT, 1)              \
  X(440, TEXTTOQUOTED, 1)              \
  X(441, BINDABS, 1)                   \
  X(442, EXTERNAL_FUNC, 1)             \
  X(443, JEXIT, 4)                     \
  X(444, CSIZE_OP, 1)                  \
  X(445, SETLOGICALORDER, 2)           \
  X(446, SETVISUALORDER, 2)            \
  X(447, SETORIENTATIONLTR, 2)         \
  X(448, SETORIENTATIONRTL, 2)         \
  X(449, SETTEXTSHAPING, 1)            \
  X(450, SETTEXTSHAPINGOFF, 1)         \
  X(451, HIGHEST_OPCODE, 0)            \
  X(452, GETXMLCARDERROR, 1)           \
  X(453, NORMWS, 1)

// Each enumerator takes its number from the list, never from its position, so a value loaded from
// rule code can be compared directly after a cast. The underlying type has the width of the opcode
// word in a rule node, which is read and written as 16 bits. A cast from that word can give a
// value that no enumerator has; code that receives an Opcode from a map must allow for it, as
// InfoOf does.
enum class Opcode : uint16_t {
// The children column is ignored here, and the number is ignored in the table below. The name is
// an ordinary macro argument at this place, so an object-like macro with the same name, defined
// before this header is included, would be replaced in the enumerator, while the text in the table
// would keep the spelling of the list.
#define NEXAPI_ENUMERATOR(number, name, children) name = number,
  // Expanding the same list twice keeps the enumerators and the table in step: one new row adds to
  // both, and neither has to be edited by hand.
  NEXAPI_OPCODES(NEXAPI_ENUMERATOR)
#undef NEXAPI_ENUMERATOR
};

// One row of the table. It does not repeat the number, because the position of the row already
// gives it.
struct OpcodeInfo {
  // Made from the spelling in the list, so renaming an opcode there also changes the text that
  // readers of the table get. It views a string literal, which lives as long as the program, so
  // the view can be kept without copying.
  std::string_view name;
  // A fixed count for the opcode, the same for every node that uses it; the largest in the list is
  // 4, for JEXIT.
  uint8_t children;
};

// Must name the first row of the list, since it is the number that row 0 stands for. If a row were
// put in front of VALIDATE_CARD without changing this, every lookup would land one row too early.
inline constexpr Opcode kFirstOpcode = Opcode::VALIDATE_CARD;
// Rows stand in the order of the list and are found by position, so the numbers there must rise by
// one from row to row, without gaps, repeats or swaps. They now run from 255 to 453, which makes
// 199 rows. A gap would still compile, but every opcode behind it would get the name and the
// children of a later row. New opcodes therefore go at the end, with the next number.
inline constexpr OpcodeInfo kOpcodes[] = {
#define NEXAPI_ROW(number, name, children) {#name, children},
    NEXAPI_OPCODES(NEXAPI_ROW)
#undef NEXAPI_ROW
};

// A number that is no opcode counts as UNKNOWN, which has no children.
constexpr const OpcodeInfo& InfoOf(Opcode opcode) {
  // Unsigned on purpose: a number below the first opcode wraps round to a huge row instead of a
  // negative one, so the single comparison below catches both ends. EXTERNAL_FUNC gives 442 - 255
  // = 187, a row of the table; 254 gives the largest unsigned value, and 454 gives 199, one past
  // the last row.
  const unsigned row = static_cast<unsigned>(opcode) - static_cast<unsigned>(kFirstOpcode);
  // The bound is the size of the table and not HIGHEST_OPCODE, which has two more rows behind it.
  // The call for UNKNOWN goes only one level deep, because 257 - 255 = 2 is itself a row; taking
  // UNKNOWN out of the list would leave this fallback without a target. The reference is to an
  // element of the constant table, so it stays valid for the whole run.
  return row < std::size(kOpcodes) ? kOpcodes[row] : InfoOf(Opcode::UNKNOWN);
}

}  // namespace nexapi
