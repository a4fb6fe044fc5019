// Line diff by the greedy shortest-edit-script method, after trimming the
// common head and tail; past a bound on the edit distance the middle is
// reported as one replacement, so a huge rewrite never costs quadratic time.
#include "cli/diff.h"

#include <algorithm>
#include <vector>

namespace trevalo::cli {

namespace {

// Each piece keeps its '\n' and any CR before it, so line endings take part in comparisons. A last
// piece without '\n' is kept as is, so "a\nb" gives "a\n" and "b". Empty input gives no lines.
std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      out.push_back(s.substr(start));
      break;
    }
    out.push_back(s.substr(start, nl - start + 1));
    start = nl + 1;
  }
  return out;
}

enum class Op { kKeep, kDelete, kInsert };
struct Edit {
  Op op;
  // For an insert, `a` is the position in before where the line goes. For a delete, `b` is the
  // matching position in after. The hunk headers read these.
  std::size_t a, b;  // index in before / after
};

// The edit distance past which Myers gives up. Work then stays near kMaxDistance times the input
// length.
constexpr long kMaxDistance = 1000;

// Edits for a[lo_a, hi_a) against b[lo_b, hi_b); nullopt-like empty result
// with `ok` false when the distance passes the bound.
bool Myers(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
           std::size_t lo_a, std::size_t hi_a, std::size_t lo_b, std::size_t hi_b,
           std::vector<Edit>& out) {
  // `max` caps the rounds. `offset` shifts diagonals k from -max-1 to max+1 onto indices from 0,
  // which the 2 * max + 3 entries of v cover.
  const long n = static_cast<long>(hi_a - lo_a), m = static_cast<long>(hi_b - lo_b);
  const long max = std::min(n + m, kMaxDistance);
  const long offset = max + 1;
  std::vector<long> v(2 * max + 3, 0);
  std::vector<std::vector<long>> trace;
  long found = -1;
  for (long d = 0; d <= max && found < 0; ++d) {
    // Saves v as it stood before round d. Backtracking reads trace[d] to learn which diagonal led
    // to each endpoint of round d.
    trace.push_back(v);
    for (long k = -d; k <= d; k += 2) {
      // Extends whichever neighbour diagonal reached further. Coming from k+1 is a step down, an
      // insert. Coming from k-1 is a step right, a delete.
      long x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                   ? v[offset + k + 1]
                   : v[offset + k - 1] + 1;
      long y = x - k;
      while (x < n && y < m && a[lo_a + x] == b[lo_b + y]) ++x, ++y;
      v[offset + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  // Past the bound, nothing is appended, and the caller reports the middle as one replacement.
  if (found < 0) return false;
  trace.push_back(v);
  std::vector<Edit> rev;
  long x = n, y = m;
  // Walks back from (n, m) one edit per round. It emits keeps for the run of equal lines, then the
  // one insert or delete that entered that run, recorded in reverse.
  for (long d = found; d > 0; --d) {
    const std::vector<long>& pv = trace[d];
    long k = x - y;
    long prev_k = (k == -d || (k != d && pv[offset + k - 1] < pv[offset + k + 1])) ? k + 1 : k - 1;
    long prev_x = pv[offset + prev_k];
    long prev_y = prev_x - prev_k;
    while (x > prev_x && y > prev_y) {
      --x, --y;
      rev.push_back({Op::kKeep, lo_a + x, lo_b + y});
    }
    if (x == prev_x) {
      --y;
      rev.push_back({Op::kInsert, lo_a + x, lo_b + y});
    } else {
      --x;
      rev.push_back({Op::kDelete, lo_a + x, lo_b + y});
    }
  }
  // The keeps left over form the run of equal lines found in round 0, at the start of the range.
  while (x > 0 && y > 0) {
    --x, --y;
    rev.push_back({Op::kKeep, lo_a + x, lo_b + y});
  }
  out.insert(out.end(), rev.rbegin(), rev.rend());
  return true;
}

void AppendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

// Trims the common head and tail, diffs the middle, then groups the edits into hunks of at most
// kContext lines of context on each side.
std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name) {
  if (before == after) return "";
  auto a = SplitLines(before), b = SplitLines(after);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  // The tail stops where the head ends, so no line is counted twice. For "a\nb\n" against
  // "a\nb\nb\n", head is 2 and tail is 0.
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;

  std::vector<Edit> edits;
  for (std::size_t i = 0; i < head; ++i) edits.push_back({Op::kKeep, i, i});
  // When the bound is passed, all middle lines of before are deleted, then all middle lines of
  // after are inserted. A whole rewrite thus becomes one hunk.
  if (!Myers(a, b, head, a.size() - tail, head, b.size() - tail, edits)) {
    for (std::size_t i = head; i < a.size() - tail; ++i) edits.push_back({Op::kDelete, i, head});
    for (std::size_t j = head; j < b.size() - tail; ++j)
      edits.push_back({Op::kInsert, a.size() - tail, j});
  }
  for (std::size_t t = tail; t > 0; --t) {
    edits.push_back({Op::kKeep, a.size() - t, b.size() - t});
  }

  std::string out = "--- " + name + "\n+++ " + name + "\n";
  constexpr std::size_t kContext = 3;
  std::size_t i = 0;
  while (i < edits.size()) {
    if (edits[i].op == Op::kKeep) {
      ++i;
      continue;
    }
    // A hunk: from kContext keeps before the change to kContext keeps after
    // the last change that lies within 2 * kContext of the next.
    std::size_t start = i >= kContext ? i - kContext : 0;
    std::size_t end = i;
    std::size_t keeps = 0;
    for (std::size_t j = i; j < edits.size(); ++j) {
      if (edits[j].op == Op::kKeep) {
        if (++keeps > 2 * kContext) break;
      } else {
        keeps = 0;
        end = j;
      }
    }
    std::size_t stop = std::min(edits.size(), end + 1 + kContext);
    // Keeps and deletes count toward before, and keeps and inserts toward after. The start
    // positions come from the hunk's first edit.
    std::size_t a_start = edits[start].a, b_start = edits[start].b;
    std::size_t a_count = 0, b_count = 0;
    for (std::size_t j = start; j < stop; ++j) {
      if (edits[j].op != Op::kInsert) ++a_count;
      if (edits[j].op != Op::kDelete) ++b_count;
    }
    // A side with no lines keeps its position without adding 1, so an empty before gives "-0,0".
    out += "@@ -" + std::to_string(a_count ? a_start + 1 : a_start) + "," +
           std::to_string(a_count) + " +" + std::to_string(b_count ? b_start + 1 : b_start) + "," +
           std::to_string(b_count) + " @@\n";
    for (std::size_t j = start; j < stop; ++j) {
      const Edit& e = edits[j];
      switch (e.op) {
        case Op::kKeep:
          AppendLine(out, ' ', a[e.a]);
          break;
        case Op::kDelete:
          AppendLine(out, '-', a[e.a]);
          break;
        case Op::kInsert:
          AppendLine(out, '+', b[e.b]);
          break;
      }
    }
    // The next search resumes after the trailing context, so hunks never overlap.
    i = stop;
  }
  return out;
}

}  // namespace trevalo::cli
