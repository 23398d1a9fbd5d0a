/*
 * Translates text positions between the stored form, with one unit per paragraph break, and the
 * editor's form, with a separator of given length. Add appends to two parallel lists of running
 * totals, which the lookups search by bisection, so paragraphs must be added in text order.
 */
#include "popup/ps_bookmark_line_map.h"

#include <algorithm>

void PSBookmarkLineMap::Add(int length, int separator) {
    stored_total_ += length + 1;
    // Each entry is the start of the following paragraph: Add(3, 2) and Add(4, 2) give stored 4, 9
    // and editor 5, 11.
    stored_.push_back(stored_total_);
    editor_total_ += length + separator;
    editor_.push_back(editor_total_);
}

void PSBookmarkLineMap::Clear() {
    stored_total_ = editor_total_ = 0;
    stored_.clear();
    editor_.clear();
}

void PSBookmarkLineMap::Reserve(size_t paragraphs) {
    stored_.reserve(paragraphs);
    editor_.reserve(paragraphs);
}

int PSBookmarkLineMap::Convert(int position, const std::vector<int>& from, const std::vector<int>& to) {
    if (from.empty()) return position;
    const auto lower = std::lower_bound(from.begin(), from.end(), position);
    const size_t i = static_cast<size_t>(lower - from.begin());
    if (lower != from.end() && *lower == position) return to[i];
    if (i == 0) return position;
    // Stored 6 is 2 past 4, so it becomes editor 5 + 2 = 7.
    return to[i - 1] + (position - from[i - 1]);
}

void PSBookmarkLineMap::ParagraphOf(int editor_position, int* paragraph, int* offset) const {
    // upper_bound puts a position equal to a paragraph start into that paragraph: editor 5 is
    // paragraph 1, offset 0.
    const size_t k = static_cast<size_t>(std::upper_bound(editor_.begin(), editor_.end(), editor_position) - editor_.begin());
    if (paragraph) *paragraph = static_cast<int>(k);
    if (offset) *offset = k == 0 ? editor_position : editor_position - editor_[k - 1];
}

int PSBookmarkLineMap::ParagraphStart(int line) const {
    if (line <= 0 || editor_.empty()) return 0;
    const size_t i = static_cast<size_t>(line - 1);
    // A line past the last entry gets the last known start.
    return i < editor_.size() ? editor_[i] : editor_.back();
}
