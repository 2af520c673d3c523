// What every fuzz target does with its bytes, and what the regression test
// does with each input a fuzz run once found: the image's description,
// every layer's, the whole picture and a scaled, cropped one, and the fitted
// preview. Errors are the expected end of most inputs; they are caught.
#pragma once

#include <cstddef>
#include <cstdint>

class CDecoderBase2;

namespace pixread_fuzz {

// Pictures or layers with more pixels than this are described but not
// decoded: the decode would only measure the machine's memory.
constexpr std::int64_t kPixelCap = 4 << 20;
constexpr int kLayerCap = 512;

// Runs the sequence over bytes with decoder (each step in its own TRY).
// The number of steps that ended in an error.
int RunSequence(CDecoderBase2 &decoder, const std::uint8_t *bytes, std::size_t size);

} // namespace pixread_fuzz
