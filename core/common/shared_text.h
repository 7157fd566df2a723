#pragma once
// A text from a small vocabulary (marker names, block types, statuses) kept
// once for the whole process and held by a pointer. A disk's container
// analyses repeat a few dozen such texts hundreds of thousands of times; a
// std::string apiece would weigh more than everything else they hold.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace halvorn {

class SharedText {
public:
    SharedText();
    // Implicit, so records read as if they held strings. Each distinct text is
    // stored once and never freed: only a vocabulary belongs here, not names or
    // free text.
    SharedText(std::string_view text);
    SharedText(const char* text) : SharedText(std::string_view(text)) {}
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}

    [[nodiscard]] const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    [[nodiscard]] bool empty() const { return text_->empty(); }
    [[nodiscard]] std::size_t size() const { return text_->size(); }

    // Equal texts are one stored text.
    friend bool operator==(const SharedText& a, const SharedText& b) { return a.text_ == b.text_; }
    friend bool operator==(const SharedText& a, std::string_view b) { return *a.text_ == b; }
    friend bool operator==(const SharedText& a, const char* b) { return *a.text_ == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return *a.text_ == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << *text.text_; }

private:
    const std::string* text_;
};

}  // namespace halvorn
