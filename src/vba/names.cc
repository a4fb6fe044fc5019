// The name tables, built once into one hash table keyed by the lower-case name.
#include "vba/names.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace trevalo {

namespace {

// A set of names that share the same flags: the table ORs `flags` into the entry of every name
// listed, so a name in several groups ends up with the union of their flags.
struct Group {
  // Bit flags from names.h, combined with `|` inside a group and again across groups when a name
  // repeats.
  unsigned flags;
  // Names in their usual spelling; the table stores a lower-case copy as the key and keeps this
  // spelling in the entry.
  std::initializer_list<std::string_view> names;
};

// Keywords: reserved everywhere outside a member position.
const Group kReserved{
    kReservedWord,
    {"AddressOf",  "Any",      "As",         "Attribute", "ByRef",   "ByVal",      "Call",
     "Case",       "Close",    "Const",      "Declare",   "DefBool", "DefByte",    "DefCur",
     "DefDate",    "DefDbl",   "DefDec",     "DefInt",    "DefLng",  "DefLngLng",  "DefLngPtr",
     "DefObj",     "DefSng",   "DefStr",     "DefVar",    "Dim",     "Do",         "Each",
     "Else",       "ElseIf",   "End",        "EndIf",     "Enum",    "Erase",      "Event",
     "Exit",       "For",      "Friend",     "Function",  "Get",     "Global",     "GoSub",
     "GoTo",       "If",       "Implements", "In",        "Let",     "Lock",       "Loop",
     "LSet",       "New",      "Next",       "On",        "Open",    "Option",     "Optional",
     "ParamArray", "Preserve", "Print",      "Private",   "Public",  "Put",        "RaiseEvent",
     "ReDim",      "Rem",      "Resume",     "Return",    "RSet",    "Select",     "Set",
     "Static",     "Stop",     "Sub",        "Then",      "To",      "Type",       "TypeOf",
     "Unlock",     "Until",    "Wend",       "While",     "With",    "WithEvents", "Write",
     "Debug"}};

// The binary operator words carry the reserved flag and the operator flag together.
const Group kOperators{kReservedWord | kOperatorWord,
                       {"And", "Or", "Xor", "Eqv", "Imp", "Mod", "Like", "Is"}};
// Not is kept apart from the group above, so it gets only the reserved flag and not the operator
// flag.
const Group kNot{kReservedWord, {"Not"}};

// Keywords that stand for values.
const Group kValues{kReservedWord | kOperandWord,
                    {"True", "False", "Nothing", "Empty", "Null", "Me"}};

// Keywords called like functions: no blank before their parenthesis.
const Group kFunctions{
    kReservedWord | kFunctionLike | kOperandWord,
    {"Abs",      "Array", "CBool",   "CByte",   "CCur",   "CDate",  "CDbl",   "CDec",
     "CInt",     "CLng",  "CLngLng", "CLngPtr", "CSng",   "CStr",   "CVar",   "CVErr",
     "DoEvents", "Fix",   "Int",     "Len",     "LenB",   "LBound", "UBound", "Sgn",
     "Spc",      "Tab",   "Error",   "Input",   "InputB", "Seek",   "Date",   "String"}};

// The built-in types (Date and String are also above).
const Group kTypes{kReservedWord | kTypeName,
                   {"Boolean", "Byte", "Currency", "Date", "Double", "Integer", "Long", "LongLong",
                    "LongPtr", "Single", "String", "Variant", "Decimal"}};
// Unlike the built-in types above, Object is marked as a type and a library name but not as a
// reserved word.
const Group kObjectType{kTypeName | kLibraryName, {"Object"}};

// Keywords only inside their own statements.
const Group kContextualWords{
    kContextual, {"Compare", "Text",   "Binary", "Database", "Base",     "Module", "Explicit",
                  "PtrSafe", "Lib",    "Alias",  "Step",     "Property", "Output", "Append",
                  "Random",  "Access", "Read",   "Shared",   "Name",     "Line"}};

// The VBA library: functions and statements.
const Group kLibraryFunctions{kLibraryName,
                              {"AppActivate",
                               "Asc",
                               "AscB",
                               "AscW",
                               "Atn",
                               "Beep",
                               "CallByName",
                               "ChDir",
                               "ChDrive",
                               "Choose",
                               "Chr",
                               "ChrB",
                               "ChrW",
                               "Command",
                               "Cos",
                               "CreateObject",
                               "CurDir",
                               "CVDate",
                               "DateAdd",
                               "DateDiff",
                               "DatePart",
                               "DateSerial",
                               "DateValue",
                               "Day",
                               "DDB",
                               "DeleteSetting",
                               "Dir",
                               "Environ",
                               "EOF",
                               "Erl",
                               "Exp",
                               "FileAttr",
                               "FileCopy",
                               "FileDateTime",
                               "FileLen",
                               "Filter",
                               "Format",
                               "FormatCurrency",
                               "FormatDateTime",
                               "FormatNumber",
                               "FormatPercent",
                               "FreeFile",
                               "FV",
                               "GetAllSettings",
                               "GetAttr",
                               "GetObject",
                               "GetSetting",
                               "Hex",
                               "Hour",
                               "IIf",
                               "IMEStatus",
                               "InputBox",
                               "InStr",
                               "InStrB",
                               "InStrRev",
                               "IPmt",
                               "IRR",
                               "IsArray",
                               "IsDate",
                               "IsEmpty",
                               "IsError",
                               "IsMissing",
                               "IsNull",
                               "IsNumeric",
                               "IsObject",
                               "Join",
                               "Kill",
                               "LCase",
                               "Left",
                               "LeftB",
                               "Loc",
                               "LOF",
                               "Log",
                               "LTrim",
                               "MacID",
                               "MacScript",
                               "Mid",
                               "MidB",
                               "Minute",
                               "MIRR",
                               "MkDir",
                               "Month",
                               "MonthName",
                               "MsgBox",
                               "Now",
                               "NPer",
                               "NPV",
                               "ObjPtr",
                               "Oct",
                               "Partition",
                               "Pmt",
                               "PPmt",
                               "PV",
                               "QBColor",
                               "Randomize",
                               "Rate",
                               "Replace",
                               "Reset",
                               "RGB",
                               "Right",
                               "RightB",
                               "RmDir",
                               "Rnd",
                               "Round",
                               "RTrim",
                               "SaveSetting",
                               "Second",
                               "SendKeys",
                               "SetAttr",
                               "Shell",
                               "Sin",
                               "SLN",
                               "Space",
                               "Split",
                               "Sqr",
                               "Str",
                               "StrComp",
                               "StrConv",
                               "StrPtr",
                               "StrReverse",
                               "Switch",
                               "SYD",
                               "Tan",
                               "Time",
                               "Timer",
                               "TimeSerial",
                               "TimeValue",
                               "Trim",
                               "TypeName",
                               "UCase",
                               "Val",
                               "VarPtr",
                               "VarType",
                               "Weekday",
                               "WeekdayName",
                               "Year",
                               "Err",
                               "VBA"}};

// Classes of the VBA library, usable after As and New.
const Group kLibraryClasses{kLibraryName | kTypeName, {"Collection", "ErrObject"}};

// Members of the library's classes (Collection, ErrObject, Debug).
const Group kMembers{kMemberName,
                     {"Add", "Count", "Item", "Remove", "Raise", "Clear", "Number", "Description",
                      "Source", "HelpFile", "HelpContext", "LastDllError", "Print", "Assert"}};

// The library's constants.
const Group kConstants{kLibraryName,
                       {"vbAbort",
                        "vbAbortRetryIgnore",
                        "vbApplicationModal",
                        "vbArchive",
                        "vbArray",
                        "vbBack",
                        "vbBinaryCompare",
                        "vbBlack",
                        "vbBlue",
                        "vbBoolean",
                        "vbByte",
                        "vbCancel",
                        "vbCr",
                        "vbCritical",
                        "vbCrLf",
                        "vbCurrency",
                        "vbCyan",
                        "vbDatabaseCompare",
                        "vbDataObject",
                        "vbDate",
                        "vbDecimal",
                        "vbDefaultButton1",
                        "vbDefaultButton2",
                        "vbDefaultButton3",
                        "vbDefaultButton4",
                        "vbDirectory",
                        "vbDouble",
                        "vbEmpty",
                        "vbError",
                        "vbExclamation",
                        "vbFalse",
                        "vbFirstFourDays",
                        "vbFirstFullWeek",
                        "vbFirstJan1",
                        "vbFormFeed",
                        "vbFriday",
                        "vbFromUnicode",
                        "vbGeneralDate",
                        "vbGet",
                        "vbGreen",
                        "vbHidden",
                        "vbHide",
                        "vbHiragana",
                        "vbIgnore",
                        "vbInformation",
                        "vbInteger",
                        "vbKatakana",
                        "vbLet",
                        "vbLf",
                        "vbLong",
                        "vbLongDate",
                        "vbLongLong",
                        "vbLongTime",
                        "vbLowerCase",
                        "vbMagenta",
                        "vbMaximizedFocus",
                        "vbMethod",
                        "vbMinimizedFocus",
                        "vbMinimizedNoFocus",
                        "vbMonday",
                        "vbMsgBoxHelpButton",
                        "vbMsgBoxRight",
                        "vbMsgBoxRtlReading",
                        "vbMsgBoxSetForeground",
                        "vbNarrow",
                        "vbNewLine",
                        "vbNo",
                        "vbNormal",
                        "vbNormalFocus",
                        "vbNormalNoFocus",
                        "vbNull",
                        "vbNullChar",
                        "vbNullString",
                        "vbObject",
                        "vbObjectError",
                        "vbOK",
                        "vbOKCancel",
                        "vbOKOnly",
                        "vbProperCase",
                        "vbQuestion",
                        "vbReadOnly",
                        "vbRed",
                        "vbRetry",
                        "vbRetryCancel",
                        "vbSaturday",
                        "vbSet",
                        "vbShortDate",
                        "vbShortTime",
                        "vbSingle",
                        "vbString",
                        "vbSunday",
                        "vbSystem",
                        "vbSystemModal",
                        "vbTab",
                        "vbTextCompare",
                        "vbThursday",
                        "vbTrue",
                        "vbTuesday",
                        "vbUnicode",
                        "vbUpperCase",
                        "vbUseDefault",
                        "vbUserDefinedType",
                        "vbUseSystem",
                        "vbUseSystemDayOfWeek",
                        "vbVariant",
                        "vbVerticalTab",
                        "vbVolume",
                        "vbWednesday",
                        "vbWhite",
                        "vbWide",
                        "vbYellow",
                        "vbYes",
                        "vbYesNo",
                        "vbYesNoCancel",
                        "vbCalGreg",
                        "vbCalHijri"}};

// Names for conditional compilation, with their own flag and no other.
const Group kCompilerConstants{kCompilerConstant,
                               {"VBA6", "VBA7", "Win16", "Win32", "Win64", "Mac"}};

// No key is near this length, so any longer word cannot match; the bound also sizes LookupName's
// stack buffer.
constexpr std::size_t kMaxName = 48;

// FNV-1a of the lower-case name.
std::uint32_t HashFolded(std::string_view folded) {
  // The standard 32-bit FNV offset basis and prime. For example, "a" hashes to 0xE40C292C, whose
  // low 11 bits give slot 300.
  std::uint32_t h = 2166136261u;
  // Each byte is folded in as unsigned, so bytes above 0x7F hash the same on platforms where char
  // is signed. The multiply wraps modulo 2^32.
  for (char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// An open-addressing table of the lower-case names: a lookup folds the word
// once and compares it with at most a few keys, without allocating.
struct Table {
  // Masking with kSlots - 1 equals taking the remainder only because this is a power of two. The
  // probe loops end only at an empty slot, so the table must hold fewer names than slots.
  static constexpr std::size_t kSlots = 2048;  // a power of two, over twice the names

  // Every slot starts at -1, meaning empty. The groups are walked in the order listed, so a name
  // repeated in a later group merges its flags into the first group's entry.
  Table() : slots(kSlots, -1) {
    for (const Group* g : {&kReserved, &kOperators, &kNot, &kValues, &kFunctions, &kTypes,
                           &kObjectType, &kContextualWords, &kLibraryFunctions, &kLibraryClasses,
                           &kMembers, &kConstants, &kCompilerConstants}) {
      // Date and String appear in both the function group and the type group, and Print appears in
      // the reserved and member groups. Each of these gets one entry with the OR of their groups'
      // flags.
      for (std::string_view n : g->names) {
        std::string key(n);
        // Folding here uses std::tolower, while LookupName folds only A–Z. In the default "C"
        // locale the two agree on the all-ASCII names listed.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The table is searched before inserting, so a repeated name never takes a second slot.
        // The search sees every earlier insertion because nothing is ever removed.
        const int found = Find(key);
        if (found >= 0) {
          // The stored spelling stays that of the first group; only the flags grow.
          entries[static_cast<std::size_t>(found)].flags |= g->flags;
          continue;
        }
        // `keys` and `entries` are pushed together, so the same index names a key and its entry. A
        // slot's value is that shared index.
        keys.push_back(key);
        entries.push_back(NameEntry{n, g->flags});
        // Linear probing: starting from the hashed slot, step one slot at a time, wrapping at the
        // end, until an empty slot is found.
        std::size_t i = HashFolded(key) & (kSlots - 1);
        while (slots[i] >= 0) i = (i + 1) & (kSlots - 1);
        // The new index is the last position in `entries`, which was pushed just above.
        slots[i] = static_cast<int>(entries.size() - 1);
      }
    }
  }

  // Takes a name already in lower case. Returns the index into `keys` and `entries`, or -1 when
  // the name is absent.
  int Find(std::string_view folded) const {
    std::size_t i = HashFolded(folded) & (kSlots - 1);
    // Probing stops at the first empty slot. Since nothing is ever deleted, no gap can break the
    // chain that an inserted key followed.
    while (slots[i] >= 0) {
      // A whole-key comparison settles any hash collision; a probe passes over keys from other
      // chains until the names match.
      if (keys[static_cast<std::size_t>(slots[i])] == folded) return slots[i];
      i = (i + 1) & (kSlots - 1);
    }
    return -1;
  }

  // One slot per hash position, each holding an index into `keys` and `entries`, or -1.
  std::vector<int> slots;
  // The lower-case forms, compared against the folded lookup word.
  std::vector<std::string> keys;
  // Returned by pointer from LookupName. The table is const after it is built, so the vector never
  // reallocates and those pointers stay valid.
  std::vector<NameEntry> entries;
};

// Built on first use. C++ guarantees that a function-local static is initialized exactly once,
// even when the first calls race.
const Table& TheTable() {
  static const Table table;
  return table;
}

}  // namespace

// Returns the entry whose name equals `word` regardless of ASCII case, or nullptr. The pointer
// refers to the shared static table.
const NameEntry* LookupName(std::string_view word) {
  // An empty or overlong word cannot be a key. Rejecting it here also keeps the copy below within
  // `buf`.
  if (word.empty() || word.size() > kMaxName) return nullptr;
  // A stack buffer, so a lookup allocates nothing. It is not NUL-terminated, and only the first
  // word.size() bytes are ever read.
  char buf[kMaxName];
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    // Only ASCII capitals are folded; bytes of UTF-8 characters pass through unchanged. Every key
    // is ASCII, so a word containing them finds no entry.
    buf[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const Table& t = TheTable();
  // The view covers exactly the bytes copied, so a word such as "DIM" is looked up as "dim".
  const int found = t.Find(std::string_view(buf, word.size()));
  // The index converts to the address of the entry in the table's `entries` vector.
  return found < 0 ? nullptr : &t.entries[static_cast<std::size_t>(found)];
}

}  // namespace trevalo
