#pragma once
// A list of texts stored end to end in one buffer. A container's printable
// runs number in the hundreds and a disk's in the hundreds of thousands; a
// std::string apiece would cost more than the texts themselves.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace halvorn {

class TextList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

    private:
        friend class TextList;
        const_iterator(const TextList* list, std::size_t index) : list_(list), index_(index) {}
        const TextList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    TextList() = default;
    TextList(std::initializer_list<std::string_view> texts) {
        for (std::string_view text : texts) push_back(text);
    }

    void push_back(std::string_view text) {
        chars_.append(text);
        ends_.push_back(chars_.size());
    }
    // Room for `texts` texts of `chars` characters in all, taken at once.
    void reserve(std::size_t texts, std::size_t chars) {
        chars_.reserve(chars);
        ends_.reserve(texts);
    }
    // Gives back what growing left unused, once the list is complete.
    void shrink_to_fit() {
        chars_.shrink_to_fit();
        ends_.shrink_to_fit();
    }

    [[nodiscard]] std::size_t size() const { return ends_.size(); }
    [[nodiscard]] bool empty() const { return ends_.empty(); }
    [[nodiscard]] std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_).substr(start, ends_[i] - start);
    }
    [[nodiscard]] std::string_view back() const { return (*this)[size() - 1]; }
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }

    friend bool operator==(const TextList& a, const TextList& b) = default;
    friend bool operator==(const TextList& a, const std::vector<std::string>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }

private:
    std::string chars_;
    std::vector<std::size_t> ends_;  // where each text ends in chars_
};

}  // namespace halvorn
