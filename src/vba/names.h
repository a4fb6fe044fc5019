// The names the VBA editor spells one fixed way: the language's keywords, the
// names of the VBA library (functions, constants, its classes and their
// members) and the compiler constants. Host libraries (Excel's Range, Cells,
// ...) are not here: their names keep the spelling they are written with.
#pragma once

#include <string_view>

namespace trevalo {

enum NameFlags : unsigned {
  kReservedWord = 1u << 0,      // a keyword wherever it stands (outside a member position)
  kContextual = 1u << 1,        // a keyword only where its statement makes it one
  kFunctionLike = 1u << 2,      // a keyword that is called like a function: Len(x), Spc(2)
  kOperandWord = 1u << 3,       // a keyword that stands for a value: True, Nothing, Me, Date
  kLibraryName = 1u << 4,       // a function, constant or class of the VBA library
  kMemberName = 1u << 5,        // a member of a VBA library class (Collection.Add, Err.Raise)
  kTypeName = 1u << 6,          // a type after As or New: Long, Object, Collection
  kCompilerConstant = 1u << 7,  // VBA7, Win64, ... (in #If and #Const lines)
  kOperatorWord = 1u << 8,      // And, Or, Mod, Like, Is, ...: a binary operator
};

struct NameEntry {
  std::string_view spelling;
  unsigned flags = 0;
};

// The entry for `word` (letter case ignored; a type character such as the $
// of Left$ is not part of the word passed), or nullptr for a name of the
// user's or of a host library.
const NameEntry* LookupName(std::string_view word);

}  // namespace trevalo
