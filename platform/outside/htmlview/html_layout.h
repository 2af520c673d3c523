// The HTML view's layout: the pieces word-wrapped into lines of the view's
// width in the System face scaled by the font size, centred lines where
// <center> said so, pictures inline on the baseline.
#pragma once

#include <functional>
#include <vector>

#include "handset/handset.h"
#include "html_parser.h"

namespace htmlview {

struct Placed {
    int piece = 0;
    int x = 0, width = 0, height = 0, ascent = 0;
};

struct Line {
    std::vector<Placed> items;
    int y = 0, height = 0, ascent = 0;
};

// The font of a size (1..7) and weight: the caller keeps it.
using FontFor = std::function<HFONT(int size, bool bold)>;
// The size of picture index (nothing yet: a small frame).
using PictureSize = std::function<SIZE(int image)>;

std::vector<Line> LayOut(HDC dc, const Parsed &parsed, int width, const FontFor &fonts, const PictureSize &pictures);

// The pixel height of each font size, 3 the normal text.
int FontHeight(int size);

} // namespace htmlview
