#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Widget.h"

namespace platform {

// Horizontal placement of a label's lines in its box (scene data writes 0, 1 or 2).
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// UTF-8 text in a box, with a text colour (the widget colour) and an outline colour.
class Label : public Widget {
  public:
    static constexpr int kDefaultFontSize = 24;

    const std::string& text() const { return text_; }
    void setText(std::string text) {
        text_ = std::move(text);
        ++textWrites_;
    }
    // Adds to the end: a typewriter grows its text without copying what is already shown.
    void appendText(std::string_view more) {
        text_.append(more);
        ++textWrites_;
    }
    // Changes with every write of the text, so a writer can tell whether another came between.
    uint64_t textWrites() const { return textWrites_; }
    Color32 outlineColor() const { return outlineColor_; }
    void setOutlineColor(Color32 color) { outlineColor_ = color; }
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
    int fontSize() const { return fontSize_; }
    void setFontSize(int size) { fontSize_ = size; }

    // The height of one line: a label is never lower than this.
    float minHeight() const { return static_cast<float>(fontSize_ > 1 ? fontSize_ : 1); }
    // A height below the minimum (the game writes -38 to mean "as low as it goes") is raised
    // to the minimum.
    void setHeight(float height);
    // Back to one line's height once a long line has grown the box.
    void resetHeight() { setHeight(minHeight()); }

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    std::string text_;
    uint64_t textWrites_ = 0;
    Color32 outlineColor_{0, 0, 0, 255};
    TextAlignment alignment_ = TextAlignment::Center;
    int fontSize_ = kDefaultFontSize;
};

}  // namespace platform
