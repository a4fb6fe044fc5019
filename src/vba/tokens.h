// A tokenizer of VBA code as the language reads it, layout aside: blanks,
// line continuations and the split of statements over lines and colons leave
// no trace beyond statement ends. The meaning check compares these tokens.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevalo {

enum class TokenKind {
  kWord,        // identifier or keyword, with its type character (Name$)
  kNumber,      // 12, 1.5E+3, &HFF&, 2#
  kString,      // "it""s", quotes included; an unterminated one runs to its line end
  kDate,        // #1/2/2001 10:30:00 AM#
  kBracketed,   // [A1], [Sheet 1]
  kPunct,       // operators and punctuation: ( ) , . := <= & ...
  kLabel,       // "Retry:" or a line number at the start of a line
  kComment,     // from the apostrophe or Rem to the end of the logical line
  kEnd,         // the end of a statement: a line end or a separating colon
  kInlineColon, // a colon inside the Then / Else part of a single-line If
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;  // comments: pieces of continued lines trimmed, joined by one blank
  long line = 0;     // the physical line (1-based) where the token starts
};

// True when a physical line that does not begin inside a comment goes on in
// the next one: it ends in " _", trailing blanks aside (the editor drops
// those when it reads a file), and not inside a string literal left open
// (the editor closes it at the line's end). A comment, begun with an
// apostrophe or with Rem, that ends in " _" goes on too.
bool LineContinues(std::string_view line);

// One step of reading physical lines into logical ones, as TokenizeVba reads
// them: true when `line` goes on in the next line. `in_comment` says whether
// the logical line has entered a comment before `line`, and is updated.
bool PieceContinues(std::string_view line, bool& in_comment);

// True for the language's reserved words (compared without letter case).
bool IsVbaKeyword(std::string_view word);

// Tokens of the lines, in order. Every line end that ends a logical line
// gives a kEnd token, so empty statements show as repeated kEnd.
std::vector<Token> TokenizeVba(const std::vector<std::string>& lines);
std::vector<Token> TokenizeVba(std::span<const std::string_view> lines);

// Readable name of a token for messages: `kind "text"`.
std::string Describe(const Token& token);

}  // namespace trevalo
