// A sequence with a gap kept where the last change was made: a run of changes
// that works its way along the sequence moves each element a bounded number
// of times, where a plain vector would move everything after each change.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace trevalo {

template <typename T>
class GapVector {
 public:
  std::size_t size() const { return data_.size() - gap_size_; }
  bool empty() const { return size() == 0; }

  T& operator[](std::size_t i) { return data_[i < gap_start_ ? i : i + gap_size_]; }
  const T& operator[](std::size_t i) const { return data_[i < gap_start_ ? i : i + gap_size_]; }

  // Replaces `removed` elements from `pos` with `added`.
  void Splice(std::size_t pos, std::size_t removed, std::vector<T> added) {
    MoveGap(pos);
    for (std::size_t k = 0; k < removed; ++k) data_[gap_start_ + gap_size_ + k] = T{};
    gap_size_ += removed;
    Grow(added.size());
    for (T& v : added) {
      data_[gap_start_++] = std::move(v);
      --gap_size_;
    }
  }

  // The elements in one piece (the gap is closed).
  std::vector<T>& Compact() {
    MoveGap(size());
    data_.resize(gap_start_);
    gap_size_ = 0;
    return data_;
  }

  void Assign(std::vector<T> values) {
    data_ = std::move(values);
    gap_start_ = data_.size();
    gap_size_ = 0;
  }

 private:
  void MoveGap(std::size_t pos) {
    // Without a gap every element already stands where it belongs (and moving
    // an element onto itself would empty it).
    if (gap_size_ == 0) {
      gap_start_ = pos;
      return;
    }
    auto base = data_.begin();
    const auto at = [&](std::size_t i) { return base + static_cast<std::ptrdiff_t>(i); };
    if (pos < gap_start_) {
      std::move_backward(at(pos), at(gap_start_), at(gap_start_ + gap_size_));
    } else if (pos > gap_start_) {
      std::move(at(gap_start_ + gap_size_), at(pos + gap_size_), at(gap_start_));
    }
    gap_start_ = pos;
  }

  void Grow(std::size_t count) {
    if (gap_size_ >= count) return;
    const std::size_t n = size();
    // An eighth keeps the growth geometric while the spare room stays small
    // next to the lines themselves.
    const std::size_t gap = std::max(count, n / 8 + 64);
    std::vector<T> grown(n + gap);
    const auto at = [](std::vector<T>& v, std::size_t i) {
      return v.begin() + static_cast<std::ptrdiff_t>(i);
    };
    std::move(data_.begin(), at(data_, gap_start_), grown.begin());
    std::move(at(data_, gap_start_ + gap_size_), data_.end(), at(grown, gap_start_ + gap));
    data_ = std::move(grown);
    gap_size_ = gap;
  }

  std::vector<T> data_;
  std::size_t gap_start_ = 0;
  std::size_t gap_size_ = 0;
};

}  // namespace trevalo
