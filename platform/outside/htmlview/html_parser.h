// The HTML view's reading of its source: the subset an About page writes
// (html, body, center, font size=1..7, b, br, a href, img src), text with
// the usual named and numeric entities; other tags are skipped with their
// marks, their text kept. What comes out is a flat list of pieces in order.
#pragma once

#include <string>
#include <vector>

namespace htmlview {

struct Style {
    int size = 3;        // font size=1..7, 3 is normal
    bool bold = false;
    bool centre = false;
    int link = -1;       // index into the links, -1 outside a link
};

struct Piece {
    enum class Kind { Word, Space, Break, Image } kind = Kind::Word;
    std::u16string text;  // a word
    int image = -1;       // index into the images
    Style style;
};

struct Parsed {
    std::vector<Piece> pieces;
    std::vector<std::u16string> links;   // href of each link, in order
    std::vector<std::u16string> images;  // src of each image, in order
};

Parsed ParseHtml(const std::u16string &source);

// A text with its entities replaced (unknown ones stay as written).
std::u16string DecodeEntities(const std::u16string &text);

} // namespace htmlview
