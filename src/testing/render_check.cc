// Comparable tokens for the rendering's meaning check.
#include "testing/render_check.h"

#include <cctype>

#include "vba/literals.h"
#include "vba/tokens.h"

namespace trevalo::testing {

namespace {

// Lowercases byte by byte through an unsigned char, so UTF-8 bytes of non-ASCII names pass through
// unchanged and only ASCII letters fold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// True when the last output token ends an operand: a word, number, string, date, bracketed name or
// ")". After an operand, "&" is concatenation and "." is member access, so "x &17" and "a.5" must
// not be read as literals.
bool Operand(const std::string& t) {
  return t.rfind("w:", 0) == 0 || t.rfind("n:", 0) == 0 || t.rfind("s:", 0) == 0 ||
         t.rfind("d:", 0) == 0 || t.rfind("b:", 0) == 0 || t == "p:)";
}

// Looks only at the first character, so a number token counts when it merely starts with a digit.
bool Digits(const std::string& s) {
  return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0]));
}

}  // namespace

// Each token becomes a kind prefix ("w:", "n:", "s:", …) plus its text. Pairs that the rendering
// may respell are folded into one token, so both spellings give the same sequence. `literal` is
// the output buffer that the Render* calls fill.
std::vector<std::string> ComparableTokens(const std::vector<std::string>& lines) {
  const std::vector<Token> toks = TokenizeVba(lines);
  std::vector<std::string> out;
  std::string literal;
  for (std::size_t i = 0; i < toks.size(); ++i) {
    const Token& t = toks[i];
    // Computed before this token is pushed, so it describes the token just before.
    const bool after_operand = !out.empty() && Operand(out.back());
    const Token* next = i + 1 < toks.size() ? &toks[i + 1] : nullptr;
    switch (t.kind) {
      case TokenKind::kWord:
        // Splits "EndIf" into two tokens so that it compares equal to "End If".
        if (Lower(t.text) == "endif") {
          out.push_back("w:end");
          out.push_back("w:if");
        } else {
          out.push_back("w:" + Lower(t.text));
        }
        break;
      case TokenKind::kNumber:
        // When RenderNumber fails, the raw text is kept, so an unrenderable number still compares
        // by its spelling.
        out.push_back("n:" + (RenderNumber(t.text, literal) ? literal : t.text));
        break;
      case TokenKind::kDate:
        out.push_back("d:" + (RenderDate(t.text, literal) ? literal : t.text));
        break;
      case TokenKind::kString:
        out.push_back("s:" + t.text);
        break;
      case TokenKind::kBracketed:
        out.push_back("b:" + t.text);
        break;
      case TokenKind::kLabel:
        out.push_back("l:" + Lower(t.text));
        break;
      case TokenKind::kComment:
        // Only the first three letters are folded, and only when they spell "rem". "REM x" and
        // "Rem x" match, but the rest of any comment is compared with its case.
        out.push_back("c:" +
                      (Lower(t.text.substr(0, 3)) == "rem" ? "rem" + t.text.substr(3) : t.text));
        break;
      case TokenKind::kEnd:
      case TokenKind::kInlineColon:
        // A colon after Else is one of the rendering's rewrites.
        if (!out.empty() && (out.back() == "e" || out.back() == "w:else")) break;
        // Because a previous "e" also skips, a run of line ends and colons collapses to a single
        // "e".
        out.push_back("e");
        break;
      case TokenKind::kPunct: {
        // A digit-led number after "&" that is not after an operand is a bare octal. For example,
        // "&" "17" becomes one "n:" token with RenderBareOctal's spelling, and the number token is
        // consumed.
        if (t.text == "&" && next && next->kind == TokenKind::kNumber && Digits(next->text) &&
            !after_operand && RenderBareOctal(next->text, literal)) {
          out.push_back("n:" + literal);
          ++i;
          break;
        }
        // ".5" is rendered as the number ".5" through RenderNumber, giving one token for both
        // spellings; "a.5" stays member access because "w:a" is an operand.
        if (t.text == "." && next && next->kind == TokenKind::kNumber && Digits(next->text) &&
            !after_operand) {
          out.push_back("n:" +
                        (RenderNumber("." + next->text, literal) ? literal : "." + next->text));
          ++i;
          break;
        }
        // Folds reversed comparisons: "=" ">" gives "p:>=", "=" "<" gives "p:<=", and ">" "<"
        // gives "p:<>"; the second token is consumed.
        if (next && next->kind == TokenKind::kPunct &&
            ((t.text == "=" && (next->text == ">" || next->text == "<")) ||
             (t.text == ">" && next->text == "<"))) {
          out.push_back(next->text == ">" ? "p:>=" : t.text == "=" ? "p:<=" : "p:<>");
          ++i;
          break;
        }
        // Call Foo(): the empty parentheses go.
        if (t.text == "(" && next && next->kind == TokenKind::kPunct && next->text == ")" &&
            i + 2 < toks.size() &&
            (toks[i + 2].kind == TokenKind::kEnd || toks[i + 2].kind == TokenKind::kComment)) {
          // Back over the name chain (a.b!c) to what stands before it.
          auto name = [](const std::string& x) { return x.rfind("w:", 0) == 0 || x.rfind("b:", 0) == 0; };
          // Trace "Call a.b()" with out = [w:call, w:a, p:., w:b]: k=4 steps over w:b to 3, the
          // pair p:./w:a to 1, then 144 steps to 0, where "w:call" stands. "(" is skipped and ++i
          // skips ")". A leading "." from a With block is stepped over too.
          std::size_t k = out.size();
          if (k > 0 && name(out[k - 1])) {
            --k;
            while (k >= 2 && (out[k - 1] == "p:." || out[k - 1] == "p:!") && name(out[k - 2])) k -= 2;
            if (k > 0 && out[k - 1] == "p:.") --k;
          }
          if (k > 0) --k;
          // Only statements begun with Call lose their empty parentheses; "x = Foo()" keeps "p:("
          // and "p:)".
          if (k < out.size() && out[k] == "w:call") {
            ++i;
            break;
          }
        }
        out.push_back("p:" + t.text);
        break;
      }
    }
  }
  return out;
}

// Line counts are checked first, so a rendering that joins or splits lines is reported even when
// its tokens would agree.
std::optional<std::string> RenderingChangedMeaning(const std::vector<std::string>& before,
                                                   const std::vector<std::string>& after) {
  if (before.size() != after.size()) {
    return "the rendering made " + std::to_string(after.size()) + " lines of " +
           std::to_string(before.size());
  }
  const std::vector<std::string> a = ComparableTokens(before);
  const std::vector<std::string> b = ComparableTokens(after);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return std::nullopt;
  return "token " + std::to_string(i) + ": [" + (i < a.size() ? a[i] : "end") + "] became [" +
         (i < b.size() ? b[i] : "end") + "]";
}

}  // namespace trevalo::testing
