/*
 * Turns a LOGFONTW into a Font object and measures text with it. CreateFontIndirectW hands the
 * request to MakeFont, which turns down fields it doesn't honour, picks family, weight and height,
 * and stores the strike from FindStrike beside the request. The two measuring calls reach that
 * strike through the font selected in the DC and take their sizes from it.
 */
#include "font.h"

#include "device_context.h"
#include "fail_hooks.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "text_layout.h"

namespace handset::gdi {
namespace {

// Face names compare without regard to ASCII case.
bool FaceIs(const WCHAR *face, const char *name)
{
    // The terminator is compared too, so a mere prefix doesn't match. Reading stops at the first
    // difference or at the shared zero, so name isn't read past its end.
    for (int i = 0; i < LF_FACESIZE; ++i) {
        WCHAR a = face[i];
        auto b = static_cast<unsigned char>(name[i]);
        if (a >= u'A' && a <= u'Z') a = static_cast<WCHAR>(a - u'A' + u'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return false;
        if (a == 0) return true;
    }
    return false;
}

constexpr int kDefaultHeight = -12;

} // namespace

LOGFONTW SystemLogFont()
{
    LOGFONTW lf{};
    lf.lfHeight = kDefaultHeight;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    const char16_t name[] = u"System";
    for (std::size_t i = 0; i < sizeof name / sizeof name[0]; ++i) lf.lfFaceName[i] = name[i];
    return lf;
}

std::shared_ptr<Font> MakeFont(const LOGFONTW &given, const char *call)
{
    LOGFONTW lf = given;
    // The caller's name may fill the whole field, so the copy is ended with a zero before it is
    // read.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    if (lf.lfWidth != 0) HANDSET_UNSUPPORTED(call, "lfWidth other than 0", ERROR_INVALID_PARAMETER, nullptr);
    if (lf.lfEscapement != 0 || lf.lfOrientation != 0)
        HANDSET_UNSUPPORTED(call, "rotated text", ERROR_INVALID_PARAMETER, nullptr);
    if (lf.lfItalic || lf.lfUnderline || lf.lfStrikeOut)
        HANDSET_UNSUPPORTED(call, "italic, underline or strike-out", ERROR_INVALID_PARAMETER, nullptr);
    if (lf.lfCharSet != ANSI_CHARSET && lf.lfCharSet != DEFAULT_CHARSET && lf.lfCharSet != GB2312_CHARSET)
        HANDSET_UNSUPPORTED(call, "character set other than 0, 1, 134", ERROR_INVALID_PARAMETER, nullptr);
    bool monochrome;
    switch (lf.lfQuality) {
    case DEFAULT_QUALITY:
    case NONANTIALIASED_QUALITY: monochrome = true; break;
    case ANTIALIASED_QUALITY:
    case CLEARTYPE_QUALITY: monochrome = false; break;
    default: HANDSET_UNSUPPORTED(call, "quality other than 0, 3, 4, 5", ERROR_INVALID_PARAMETER, nullptr);
    }
    // An unknown face is no error: names other than Nina get the Sans family.
    FaceFamily family = FaceIs(lf.lfFaceName, "Nina") ? FaceFamily::SansCondensed : FaceFamily::Sans;
    // FW_SEMIBOLD is 600, so a weight of 500 takes the regular strike and 700 the bold one.
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    // The default goes into the strike search alone; lf keeps the caller's 0.
    int height = lf.lfHeight == 0 ? kDefaultHeight : lf.lfHeight;
    // Set beforehand, so there is a reason to report even if the search returns null without
    // writing one.
    DWORD error = ERROR_NOT_ENOUGH_MEMORY;
    std::shared_ptr<Strike> strike = FindStrike(family, bold, height, monochrome, &error);
    if (!strike) {
        SetLastError(error);
        return nullptr;
    }
    return std::make_shared<Font>(lf, std::move(strike));
}

// The DC's font's strike; null with last error when it cannot draw.
Strike *DcStrike(const Dc &dc)
{
    Strike *strike = dc.state.font ? dc.state.font->strike.get() : nullptr;
    if (!strike) SetLastError(ERROR_FILE_NOT_FOUND);
    return strike;
}

} // namespace handset::gdi

using namespace handset::gdi;

// See the declaration for the honoured fields; the font files are read once.
HFONT CreateFontIndirectW(const LOGFONTW *font)
{
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Follows the null check, so a bad argument doesn't use up a pending failure.
    if (ConsumeFailure(handset::test::GdiCall::CreateFontIndirectW)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::shared_ptr<Font> object = MakeFont(*font, "CreateFontIndirectW");
    if (!object) return nullptr;
    return static_cast<HFONT>(AddObject(object));
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW *metrics)
{
    DcGuard context(dc);
    if (!context || !metrics) return FALSE;
    Strike *strike = DcStrike(*context);
    if (!strike) return FALSE;
    const LOGFONTW &lf = context->state.font->logFont;
    TEXTMETRICW tm{};
    tm.tmHeight = strike->Height();
    tm.tmAscent = strike->ascent;
    tm.tmDescent = strike->descent;
    // The part of the cell beyond the em: height 15 with 12 pixels per em gives 3. A cell smaller
    // than the em gives 0 and not a negative value.
    tm.tmInternalLeading = std::max(0, strike->Height() - strike->pixelsPerEm);
    tm.tmAveCharWidth = strike->averageWidth;
    tm.tmMaxCharWidth = strike->maxAdvance;
    // The weight asked for is reported, not that of the strike, with 0 shown as FW_NORMAL.
    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x20;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = 0x27;   // variable pitch, vector, TrueType, swiss
    tm.tmCharSet = lf.lfCharSet;
    *metrics = tm;
    return TRUE;
}

// The advances of the characters (no prefix processing) and the cell height.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
    DcGuard context(dc);
    // A null text is fine with a count of 0. For a bad handle FindDc has already set the error, so
    // it isn't overwritten.
    if (!context || !size || count < 0 || (!text && count > 0)) {
        if (context) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Strike *strike = DcStrike(*context);
    if (!strike) return FALSE;
    std::u32string chars = DecodeText(text, count);
    // Runs over the length of the decoded text and not over count, which measures the undecoded
    // input.
    size->cx = RunWidth(*strike, chars, 0, chars.size());
    size->cy = strike->Height();
    return TRUE;
}
