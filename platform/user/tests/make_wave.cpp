// Builds the services test's sounds: a RIFF PCM file of a given length, and
// one whose data chunk claims more than the file holds.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<std::uint8_t> &out, unsigned v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); }
void Put32(std::vector<std::uint8_t> &out, unsigned v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }
void Tag(std::vector<std::uint8_t> &out, const char *t) { out.insert(out.end(), t, t + 4); }

} // namespace

// make_wave OUT.wav RATE CHANNELS BITS MILLISECONDS [CLAIMED_DATA_BYTES]
int main(int argc, char **argv)
{
    if (argc != 6 && argc != 7) return 2;
    unsigned rate = std::atoi(argv[2]), channels = std::atoi(argv[3]), bits = std::atoi(argv[4]);
    unsigned ms = std::atoi(argv[5]);
    unsigned bytes = rate * channels * (bits / 8) * ms / 1000;
    unsigned claimed = argc == 7 ? std::atoi(argv[6]) : bytes;
    std::vector<std::uint8_t> out;
    Tag(out, "RIFF"), Put32(out, 36 + claimed), Tag(out, "WAVE");
    Tag(out, "fmt "), Put32(out, 16), Put16(out, 1), Put16(out, channels), Put32(out, rate);
    Put32(out, rate * channels * bits / 8), Put16(out, channels * bits / 8), Put16(out, bits);
    Tag(out, "data"), Put32(out, claimed);
    for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(bits == 8 ? 128 + (i % 16) * 4 : i));
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
    return file ? 0 : 1;
}
