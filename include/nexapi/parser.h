/* External parsers and serializers: what the engine hands to them and the callbacks through which they reach
 * back into it.
 *
 * A type whose document type is 2 or more is parsed on input and written on output by a component of the
 * host. The engine reaches that component only through ExitProc (see exits.h), with the exit kind
 * NEX_EXIT_PARSER, NEX_EXIT_PARSE_ELEMENTS or NEX_EXIT_PARSE_ADAPTER, and an ExitParms whose
 *   - lpCommand points to the u16 command word (NEX_PARSER_...),
 *   - lpContext points to the instance's ExtParserInfo (for NEX_PARSER_CHECK: to its lpCommandText field),
 *   - lpMapFile is the path of the compiled map (parse commands).
 * The two texts of ExitProc are NULL, and its return value is not looked at: the component answers through
 * iRetCode. 0 is success; any other value is written to the trace file with lpResult (dwResultLen bytes) or,
 * without one, szErrorText (read no further than its 364 bytes), and is not fatal to the run. A positive
 * code still counts as success for the parse and output commands; a negative one is a refusal. An lpResult
 * that the host allocates with malloc() is freed by the engine when dwResultLen is above 0. Without an
 * ExitProc no command is sent: StatusProc is told "Exit not implemented" and then an empty text, nothing is
 * parsed and no markup is written.
 *
 * While a parse command runs, the parser reports what it finds through the callbacks of ExtParserInfo.lpfn,
 * each taking &ExtParserInfo.cb first, in document order: every group between a BeginObject and an
 * EndObject of its type, its contents in between; an item in one AddSimpleObject, or between BeginObject and
 * EndObject. What the card holds is what the parser reported, whatever iRetCode says; groups that it began
 * and did not end are taken back. The callbacks may be called only from inside the ExitProc call that
 * handed over the block, and on its thread; called otherwise, or with a context whose lpIS is not the
 * instance that runs on that thread, they refuse. A callback that is misused (a type that the map does not
 * have, an EndObject without its BeginObject, bytes that the card does not have) changes nothing, returns 0
 * (NULL, or -1 where a length is returned) and leaves an error code in the context. Nothing that goes wrong
 * inside the engine unwinds through the host: a callback that meets a fatal error of the run returns 0 (or
 * -1), and every further callback does the same until ExitProc returns, when the engine ends the run with
 * that error.
 *
 * The block, its buffers and the texts that the callbacks return stay the engine's. Integers are in the
 * machine's byte order. */
#ifndef NEXAPI_PARSER_H
#define NEXAPI_PARSER_H

#include <stdint.h>

#include "nexapi/exits.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The command words. Document types without bit 0x100 use the first family, those with it the second; the
 * engine remembers which families an instance used, and tells each of them when the instance is freed. */
enum {
  NEX_PARSER_CHECK = 0,          /* accept (iRetCode >= 0) or refuse (< 0) one object found by the engine;
                                  * lpBuffer holds its bytes, followed by 256 zero bytes, dwBufSize in all */
  NEX_PARSER_PARSE = 1,          /* parse an object or an input card through the callbacks */
  NEX_PARSER_ITEM = 2,           /* write an item */
  NEX_PARSER_BEGIN_GROUP = 3,    /* the begin markup of a group */
  NEX_PARSER_END_GROUP = 4,      /* the end markup of a group */
  NEX_PARSER_RELEASE_MAP = 5,    /* kept for a loaded map that goes away, with lpContext the map; this
                                  * engine never sends it */
  NEX_PARSER_MARKUP = 6,         /* the markup around an existing object */
  NEX_PARSER_PARSE_ELEMENTS = 9, /* as 1, second family: exit kind NEX_EXIT_PARSE_ELEMENTS */
  NEX_PARSER_ITEM_ELEMENTS = 10,
  NEX_PARSER_BEGIN_GROUP_ELEMENTS = 11,
  NEX_PARSER_END_GROUP_ELEMENTS = 12,
  NEX_PARSER_FREE = 13,          /* the instance goes away: let go of what was kept for it */
  NEX_PARSER_CARD_ERROR = 14,    /* the error text of a card, as the result */
  NEX_PARSER_PARSE_ADAPTER = 15, /* a card of an external adapter: exit kind NEX_EXIT_PARSE_ADAPTER */
  NEX_PARSER_MARKUP_ELEMENTS = 16,
  NEX_PARSER_FREE_ELEMENTS = 18,
  NEX_PARSER_CARD_ERROR_ELEMENTS = 19
};

/* The error codes that a callback leaves in PARSERCB.wError. They stay until the parser clears them. */
enum {
  NEX_PARSER_OK = 0,
  NEX_PARSER_BUFFER_TOO_SMALL = 1,
  NEX_PARSER_RULE_FAILED = 17,       /* the component rule failed for the object */
  NEX_PARSER_UNEXPECTED_OBJECT = 18, /* an object, type or call that does not fit */
  NEX_PARSER_NO_CONTENT_MEMORY = 19,
  NEX_PARSER_NO_ELEMENT_INFO = 32, /* the type has no element information, or no name */
  NEX_PARSER_NO_NAMESPACE = 33
};

/* The context of the callbacks. The parser reads it and clears wError (ClearError); the rest only the engine
 * writes, and values written there by the host are not trusted. Each command clears it. */
typedef struct PARSERCB {
  void* lpIS;      /* the instance */
  uint16_t wError; /* of the last callback that failed: NEX_PARSER_... */
  uint8_t reserved1[2];
  uint32_t dwPosition; /* where ReadData reads next in the card; a parse starts where the object does */
  uint16_t wCompsLeft; /* the component iteration */
  uint16_t wCurComp;
  uint16_t wPartsLeft; /* the partition iteration */
  uint16_t wCurPart;
} PARSERCB;

/* What the host may hold of a card: the record that GetNameSpacePairs reads. */
typedef struct NexCardRecord NexCardRecord;
/* What the engine tells a serializer of each object as it walks the output card for TraverseOutput. One
 * record serves the whole walk: it is rewritten before every call, and it and the texts it points to are the
 * engine's, good until the call returns. */
typedef struct XDSTypeInfo {
  uint32_t dwIsGroup;
  uint32_t dwIsDocType4; /* 1 when the type's document type is 4 or 0x104 */
  uint8_t byValueKind;   /* NEX_XDS_... */
  uint8_t byXsdType;     /* the XSD data-type number of the type's element information, 0 for none */
  uint8_t reserved[2];
  uint32_t dwOccurrence;   /* 1 for the first of consecutive siblings of one type, counting up; 0 for an
                            * occurrence that was absent */
  uint32_t dwLevel;        /* the object's depth in the card, 0 for the root */
  uint32_t dwCharset;      /* of the type */
  const char* lpName;      /* the element name, else the type name, in the type's character set; empty
                            * when the element name has no form in that set */
  const char* lpNamespace; /* the type's namespace; NULL when it has none */
  char szPrefix[128];      /* that namespace's prefix in the card's list of pairs; all zero when none */
} XDSTypeInfo;

/* The kinds of value that XDSTypeInfo.byValueKind reports. */
enum {
  NEX_XDS_BINARY_TEXT = 1,
  NEX_XDS_TEXT = 2,
  NEX_XDS_INTEGER = 3,   /* a number written without decimals */
  NEX_XDS_DECIMAL = 4,   /* and with them */
  NEX_XDS_DATE_TIME = 5, /* the characters are "CCYY-MM-DD HH:MM:SS", or "YY-MM-DD HH:MM:SS" */
  NEX_XDS_BINARY_INTEGER = 6,
  NEX_XDS_BINARY_DECIMAL = 7,
  NEX_XDS_OTHER = 8, /* a group, or anything else */
  NEX_XDS_DATE = 9,  /* "CCYY-MM-DD", or "YY-MM-DD" without a century */
  NEX_XDS_TIME = 10, /* "HH:MM:SS" */
  NEX_XDS_OTHER_TEXT = 11
};

/* A serializer's own block for TraverseOutput: the engine calls these in document order for the output
 * card being built, and reads no other field. Groups of document type 14 or 0x10E are told through
 * StartDocGroup and EndDocGroup, all other groups and every item through StartElement and EndElement; an
 * item's text comes between them in one Characters call (dates and times in the forms of NEX_XDS_...).
 * Only StartDocument's result is looked at: 0 ends the walk at once. A card whose root has not been
 * recorded yet gets StartDocument and EndDocument only; one whose root item cannot be read, EndDocument
 * alone. */
typedef struct TRAVCB {
  void* lpIS; /* the instance: ExtParserInfo.lpIS */
  uint8_t reserved[12];
  int32_t (*StartDocument)(struct TRAVCB* travcb, XDSTypeInfo* info);
  void (*EndDocument)(struct TRAVCB* travcb, XDSTypeInfo* info);
  void (*StartDocGroup)(struct TRAVCB* travcb, XDSTypeInfo* info);
  void (*EndDocGroup)(struct TRAVCB* travcb, XDSTypeInfo* info);
  void (*StartElement)(struct TRAVCB* travcb, XDSTypeInfo* info);
  void (*EndElement)(struct TRAVCB* travcb, XDSTypeInfo* info);
  /* `bytes` are the item's, `length` of them, good until the call returns; `offset` is the item's in the
   * card. */
  void (*Characters)(struct TRAVCB* travcb, XDSTypeInfo* info, const char* bytes, uint32_t length,
                     uint32_t offset);
} TRAVCB;

/* The head of an actual content record: the content, its dwLength bytes, follows at once. */
typedef struct NexContentRecord {
  uint32_t diItem; /* 0 until an object takes the content */
  uint32_t dwLength;
  uint8_t byFlags;
  uint8_t abReserved[3];
} NexContentRecord;

/* The callbacks, in the order of the table. Type numbers are those of the map; 0 is no type. */
typedef struct ParserCallbacks {
  /* A whole object at the card offset: BeginObject, then EndObject with the flag 1. */
  int32_t (*AddSimpleObject)(PARSERCB* cb, uint16_t type, uint32_t offset, uint32_t length);
  /* Starts an object of the type at the offset; a group's contents follow until its EndObject. Returns the
   * type, 0 for a type that the map does not have. */
  uint16_t (*BeginObject)(PARSERCB* cb, uint16_t type, uint32_t offset);
  /* Gives the object that ends next (an item of the current component) content of its own instead of its
   * bytes in the card: `length` bytes copied from `bytes`, in a record with room for max(length, size)
   * bytes behind its head, which the parser may write until its next callback. With `validate` (low byte
   * not 0) that content is validated at once as the current component, at the card offset. Returns the
   * record; NULL (error 18) for bytes that are NULL while length is not 0, or for content that would end past
   * the largest card. */
  NexContentRecord* (*SetActualContent)(PARSERCB* cb, const void* bytes, uint32_t length, uint32_t size,
                                        uint32_t validate, uint32_t offset);
  /* Ends the object of the type that BeginObject started; `length` is its length in the card. With the flag
   * 0 the object is invalid. Tests its restriction and the rule of the current component, when that
   * component is of the type. 1 when accepted; 0 when it failed its rule, its enclosing group had already
   * failed, or its data could not be read. */
  int32_t (*EndObject)(PARSERCB* cb, uint16_t type, uint32_t length, int32_t valid);
  /* A serializer asks to be told the output card being built, as a document: see TRAVCB. It may call this
   * while the instance runs, on the thread that runs it, also from the host's notices of a card done; a
   * TRAVCB whose lpIS is not that instance is told nothing. Returns its argument. */
  struct TRAVCB* (*TraverseOutput)(struct TRAVCB* travcb);
  /* Makes room for a content record of that size ahead of SetActualContent, which then needs no more
   * memory for it. 1 when it is ready. */
  int32_t (*PrepareRDH)(PARSERCB* cb, uint32_t size);

  /* Texts. Each writes the text and a NUL behind it, so the buffer must hold size + 1 bytes, and returns
   * the text's length; or -1, with nothing written, and error 32 or 33 when there is no such text, 1 when
   * it is longer than size (or the buffer is NULL), 18 for a type that the map does not have. */
  /* The type's element information, as the map holds it: three fields, the element name, its namespace URI
   * and its XSD data-type number in decimal digits, each a byte count (two bytes, high byte first) and
   * then that many bytes of UTF-16BE. A field that the map leaves empty has the count 0. Texts may lie at
   * any address: read them byte by byte. */
  int32_t (*GetElementName)(PARSERCB* cb, uint16_t type, char* buffer, uint32_t size);
  /* The namespace URI of the type, as the map holds it. */
  int32_t (*GetElementNamespace)(PARSERCB* cb, uint16_t type, char* buffer, uint32_t size);
  /* The card's list of namespace URIs and prefixes: blank-separated pairs URI&prefix. `card` is
   * ExtParserInfo.lpCard of the command under way; any other pointer gives error 33. */
  int32_t (*GetNameSpacePairs)(PARSERCB* cb, const NexCardRecord* card, char* buffer, uint32_t size);
  /* The type's own name, not the names of the groups above it. */
  int32_t (*GetTypeName)(PARSERCB* cb, uint16_t type, char* buffer, uint32_t size);

  /* The type tree. A type that the map does not have gives 0 (-1 for the occurrences) and error 18. */
  int32_t (*IsTypeAChoiceGroup)(PARSERCB* cb, uint16_t type);
  int32_t (*IsTypeAnUnorderedGroup)(PARSERCB* cb, uint16_t type);
  uint16_t (*GetTypeDocType)(PARSERCB* cb, uint16_t type);
  uint16_t (*GetTypeImporterType)(PARSERCB* cb, uint16_t type);
  int32_t (*DoesTypeHaveComponents)(PARSERCB* cb, uint16_t type);
  /* The components of a group, in order. Each returns the type of the component that becomes current (and
   * the one whose rule EndObject tests), 0 past the last one or for a type that is not a group. */
  uint16_t (*GetFirstTypeComponent)(PARSERCB* cb, uint16_t group);
  uint16_t (*GetNextTypeComponent)(PARSERCB* cb, uint16_t group);
  /* Of the current component; all bits set when no iteration is under way. 0 as the maximum is any. */
  uint32_t (*GetTypeComponentMaxOccurance)(PARSERCB* cb, uint16_t group);
  uint32_t (*GetTypeComponentMinOccurance)(PARSERCB* cb, uint16_t group);
  int32_t (*IsTypePartitioned)(PARSERCB* cb, uint16_t type);
  /* The partitions of a type, in order; 0 after the last one. */
  uint16_t (*GetFirstTypePartition)(PARSERCB* cb, uint16_t type);
  uint16_t (*GetNextTypePartition)(PARSERCB* cb, uint16_t type);
  int32_t (*IsFormDefault)(PARSERCB* cb, uint16_t type);

  /* The card's data, from the context's position. ReadData copies up to `length` bytes and moves the
   * position past them: it returns how many, 0 at the end of the data, -1 when the host's read failed (the
   * run then ends with NEX_INPUT_FAILED). SeekData moves the position, whence 0 from the start, 1 from the
   * position, 2 from the end, and returns it; -1 for another whence or a position before the start or past
   * the end. TellData returns the position. */
  int64_t (*ReadData)(PARSERCB* cb, void* buffer, uint32_t length);
  int64_t (*SeekData)(PARSERCB* cb, int64_t offset, uint16_t whence);
  int64_t (*TellData)(PARSERCB* cb);
} ParserCallbacks;

/* One for each instance, made when the instance first needs an external parser or serializer, and kept
 * until it is freed; also in HOSTIO.lpExtParserInfo during the runs from then on. It is the engine's, and
 * goes away when the instance is freed, after each family that the instance used has been sent its free
 * command. */
typedef struct ExtParserInfo {
  uint32_t reserved0;
  void* lpIS;
  PARSERCB cb;
  uint16_t wParseType;  /* parse commands: the type of the object or card root being parsed */
  uint16_t wParseLevel; /* the depth of the engine's levels when the parse began */
  uint8_t byParseFlag;  /* 0 */
  uint8_t reserved1[3];
  ParserCallbacks lpfn;
  /* Parse and output commands: the card being parsed or built. */
  const NexCardRecord* lpCard;
  uint8_t reserved2[4];

  /* The item record of the output commands. Each length is the engine's, passed by address: set before the
   * call, read back after it, and never taken for more than the room that the engine gave. Pointers that a
   * command does not name are NULL.
   *   NEX_PARSER_ITEM: lpItemData holds the item's text as it was built, *lpItemLen bytes, without a NUL.
   *     The serializer writes the markup that goes ahead of the text into lpBuf1 and the markup behind it
   *     into lpBuf2; *lpBuf1Len and *lpBuf2Len are the room on entry (NEX_PARSER_BUFFER_SIZE) and the bytes
   *     written on return. Of a text item it may lower *lpItemLen to cut the text; of an item without a
   *     value (*lpItemLen 0) the length that it gives back is room that the card keeps for it. For a text
   *     item with a value lpItemWork has room for twice its length: bytes written there, *lpItemOut of
   *     them (0 on entry), stand in the card for the text (its escaped form, say), which stays the item's
   *     value for the rules. byItemFlag: the flags of the value's content, or 0.
   *   NEX_PARSER_BEGIN_GROUP: the begin markup into lpBuf1, *lpBuf1Len as above. NEX_PARSER_END_GROUP: the
   *     end markup into lpBuf2, *lpBuf2Len as above. byItemFlag is 2 when the group's first component is
   *     written by the engine, not by a serializer, else 0.
   *   NEX_PARSER_MARKUP: the markup around an existing object of the type: begin into lpBuf1, end into
   *     lpBuf2, both lengths 0 on entry and read as 16-bit values; *lpItemLen is the object's length.
   *     byItemFlag is 1.
   *   NEX_PARSER_CARD_ERROR: only wItemType; the text comes back as the result (lpResult). */
  uint16_t wItemType; /* the object's type; of NEX_PARSER_CARD_ERROR, the card selector: the first byte of
                       * the rule's argument */
  uint8_t byItemFlag;
  char* lpBuf1; /* the begin markup */
  char* lpBuf2; /* the end markup */
  const void* lpItemData;
  void* lpItemWork;
  uint32_t* lpBuf1Len;
  uint32_t* lpBuf2Len;
  uint32_t* lpItemLen;
  uint32_t* lpItemOut;
  /* NEX_PARSER_MARKUP: a byte of the object's card, which the engine sets to 1 each time a run opens the
   * card and does not read; the serializer may keep a note of its own there. NULL for an object of no card,
   * and for the other commands. */
  uint8_t* lpCardMark;

  /* Parse commands: the parser command text of the type, with the card's override put in; NUL-terminated,
   * with at least 256 zero bytes of room behind it. NULL between commands. */
  char* lpCommandText;
  uint16_t wDocType; /* of the type last parsed */
  uint16_t wImporterType;
  uint16_t wCommand; /* of the output, card error and free commands */
  uint8_t reserved3[10];
  char* lpBuffer1; /* NEX_PARSER_BUFFER_SIZE bytes each, the block's */
  char* lpBuffer2;
  uint8_t byFamilyA; /* a command of the first family was sent */
  uint8_t byFamilyB; /* and of the second */
  uint8_t reserved4[2];
} ExtParserInfo;

#define NEX_PARSER_BUFFER_SIZE 10240

/* The texts of the error codes. */
static inline const char* StrError(const PARSERCB* cb) {
  switch (cb->wError) {
    case NEX_PARSER_RULE_FAILED:
      return "The component rule failed for the object.";
    case NEX_PARSER_UNEXPECTED_OBJECT:
      return "Attempted to end an unexpected object.";
    case NEX_PARSER_NO_CONTENT_MEMORY:
      return "No more memory to set actual content.";
    default:
      return "SWERR - Undocumented error condition";
  }
}
static inline uint16_t IntError(const PARSERCB* cb) { return cb->wError; }
static inline void ClearError(PARSERCB* cb) { cb->wError = NEX_PARSER_OK; }

#ifdef __cplusplus
}
#endif

#endif
