// Screenshots against committed reference pictures, for the tests that keep
// a program's look fixed.
#include <filesystem>

#include "handset/test/control.h"
#include "handset/test/gdi.h"

namespace handset::test {

namespace {

// Where two pictures differ: the reference dimmed, differing pixels red.
bool SaveDifference(const std::string &path, const std::vector<std::uint8_t> &want,
                    const std::vector<std::uint8_t> &got, int width, int height, std::string *error)
{
    std::vector<std::uint16_t> out(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Three bytes a pixel, so pixel i begins at byte i * 3. Both pictures must have the given
        // size.
        bool same = want[i * 3] == got[i * 3] && want[i * 3 + 1] == got[i * 3 + 1] && want[i * 3 + 2] == got[i * 3 + 2];
        // Half the mean of the three channels, raised by 64: black gives 64 and white 765 / 6 + 64
        // = 191. The result always fits a byte, so the shifted parts below stay inside their
        // RGB565 fields.
        int grey = (want[i * 3] + want[i * 3 + 1] + want[i * 3 + 2]) / 6 + 64;
        out[i] = same ? static_cast<std::uint16_t>(((grey >> 3) << 11) | ((grey >> 2) << 5) | (grey >> 3)) : 0xF800;
    }
    return SaveRgb565Png(path, out.data(), width, height, width * 2, error);
}

} // namespace

// Takes a screenshot, then either makes it the new reference or compares the two pixel by pixel. A
// match leaves failure unset and removes the screenshot; a comparison that fails keeps it for
// inspection.
ReferenceMatch MatchScreenshotReference(const std::string &output, const std::string &references,
                                        const std::string &name, int width, int height, bool remake)
{
    ReferenceMatch match;
    const std::string actual = output + "/" + name + "-actual.png";
    const std::string reference = references + "/" + name + ".png";
    std::string error;
    if (!SaveScreenshot(actual, &error)) {
        match.failure = "no screenshot: " + error;
        return match;
    }
    // Receives errors from removing the screenshot, which do not change the outcome.
    std::error_code ignored;
    if (remake) {
        std::error_code copyError;
        // Without overwrite_existing the copy would fail as soon as a reference exists.
        std::filesystem::copy_file(actual, reference, std::filesystem::copy_options::overwrite_existing, copyError);
        if (copyError) {
            match.failure = "cannot remake " + reference + ": " + copyError.message();
            return match;
        }
        std::filesystem::remove(actual, ignored);
        match.remade = true;
        return match;
    }
    std::vector<std::uint8_t> want, got;
    int ww = 0, wh = 0, gw = 0, gh = 0;
    if (!LoadPngRgb(reference, want, ww, wh, &error)) {
        match.failure = reference + ": " + error;
        return match;
    }
    if (!LoadPngRgb(actual, got, gw, gh, &error)) {
        match.failure = actual + ": " + error;
        return match;
    }
    // Must come before the loop below, which walks the length of want and reads got at the same
    // places. It also catches two pictures that agree with each other but not with the size the
    // test expects.
    if (gw != width || gh != height || ww != gw || wh != gh) {
        match.failure = "the screen is " + std::to_string(gw) + "x" + std::to_string(gh) + ", the reference " +
                        std::to_string(ww) + "x" + std::to_string(wh) + ", expected " + std::to_string(width) +
                        "x" + std::to_string(height);
        return match;
    }
    // Counts pixels, not channels: one that differs in red and blue adds 1. There is no tolerance,
    // so a difference of one step in one channel fails the match.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < want.size(); i += 3)
        if (want[i] != got[i] || want[i + 1] != got[i + 1] || want[i + 2] != got[i + 2]) ++differing;
    if (differing == 0) {
        std::filesystem::remove(actual, ignored);
        return match;
    }
    const std::string difference = output + "/" + name + "-difference.png";
    match.failure = std::to_string(differing) + " pixels differ; see " + actual;
    // If the difference picture cannot be written, the failure still gives the count and the
    // screenshot's path, just without naming the picture.
    if (SaveDifference(difference, want, got, gw, gh, &error))
        match.failure += " and " + difference;
    return match;
}

} // namespace handset::test
