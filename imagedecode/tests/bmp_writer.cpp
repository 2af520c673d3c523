/*
 * Builds BMP bytes for tests from a recipe without checking it, so headers no decoder should
 * accept are written as readily as good ones. The info header, masks and palette are gathered
 * first, because the file size and pixel offset in the 14-byte file header depend on their length.
 * Row padding is a separate step, so a caller can also pass raw or short pixel data.
 */
#include "imagedecode/tests/bmp_writer.h"

namespace pixread_test {

namespace {

void Put16(Bytes &out, int value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void Put32(Bytes &out, long long value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

} // namespace

Bytes MakeBmp(const BmpRecipe &recipe)
{
    Bytes header;
    Put32(header, recipe.headerSize);
    if (recipe.headerSize == 12) {
        Put16(header, recipe.width);
        Put16(header, recipe.height);
        Put16(header, recipe.planes);
        Put16(header, recipe.bits);
    } else {
        Put32(header, recipe.width);
        Put32(header, recipe.height);
        Put16(header, recipe.planes);
        Put16(header, recipe.bits);
        Put32(header, recipe.compression);
        Put32(header, static_cast<long long>(recipe.pixels.size()));
        Put32(header, recipe.xPerMetre);
        Put32(header, recipe.yPerMetre);
        Put32(header, recipe.coloursUsed);
        Put32(header, 0);
        // A size over 40 is filled up with zeros, 64 gaining 24 of them; one under 40 still gets
        // 40 bytes, though its size field keeps the small number.
        header.resize(static_cast<size_t>(std::max(recipe.headerSize, 40)), 0);
    }
    for (DWORD mask : recipe.masks)
        Put32(header, mask);
    for (const auto &entry : recipe.palette) {
        header.push_back(entry[2]);
        header.push_back(entry[1]);
        header.push_back(entry[0]);
        if (recipe.headerSize != 12)
            header.push_back(0);
    }
    Bytes file = {'B', 'M'};
    const long long offset = 14 + static_cast<long long>(header.size());
    Put32(file, offset + static_cast<long long>(recipe.pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), recipe.pixels.begin(), recipe.pixels.end());
    return file;
}

Bytes PaddedRows(const std::vector<Bytes> &rows)
{
    Bytes out;
    for (const Bytes &row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        // Each row starts on a multiple of 4, so rounding the whole length pads just this row: 9
        // bytes become 12.
        out.resize((out.size() + 3) & ~size_t{3}, 0);
    }
    return out;
}

} // namespace pixread_test
