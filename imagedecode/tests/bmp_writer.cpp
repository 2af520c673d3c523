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

Bytes MakeBmp(const BmpSpec &spec)
{
    Bytes header;
    Put32(header, spec.headerSize);
    if (spec.headerSize == 12) {
        Put16(header, spec.width);
        Put16(header, spec.height);
        Put16(header, spec.planes);
        Put16(header, spec.bits);
    } else {
        Put32(header, spec.width);
        Put32(header, spec.height);
        Put16(header, spec.planes);
        Put16(header, spec.bits);
        Put32(header, spec.compression);
        Put32(header, static_cast<long long>(spec.pixels.size()));
        Put32(header, spec.xPerMetre);
        Put32(header, spec.yPerMetre);
        Put32(header, spec.coloursUsed);
        Put32(header, 0);
        header.resize(static_cast<size_t>(std::max(spec.headerSize, 40)), 0);
    }
    for (DWORD mask : spec.masks)
        Put32(header, mask);
    for (const auto &entry : spec.palette) {
        header.push_back(entry[2]);
        header.push_back(entry[1]);
        header.push_back(entry[0]);
        if (spec.headerSize != 12)
            header.push_back(0);
    }
    Bytes file = {'B', 'M'};
    const long long offset = 14 + static_cast<long long>(header.size());
    Put32(file, offset + static_cast<long long>(spec.pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), spec.pixels.begin(), spec.pixels.end());
    return file;
}

Bytes PaddedRows(const std::vector<Bytes> &rows)
{
    Bytes out;
    for (const Bytes &row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        out.resize((out.size() + 3) & ~size_t{3}, 0);
    }
    return out;
}

} // namespace pixread_test
