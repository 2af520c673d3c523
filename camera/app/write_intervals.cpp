// The recorder's write intervals for the current container, clip size and
// storage, from the Recparam keys, each checked against its range.
#include "camera/app/camera_app.h"
#include "foundation/registry_values.h"

namespace {

// One container's limits in milliseconds. Memory has one default for both clip sizes; the card's
// default depends on the size.
struct IntervalRule {
    const WCHAR *mediumKey;
    const WCHAR *smallKey;
    DWORD memoryMinimum;
    DWORD cardMinimum;
    DWORD memoryDefault;
    DWORD cardMediumDefault;
    DWORD cardSmallDefault;
};

constexpr DWORD kMaximumMs = 10000;

constexpr IntervalRule kAvi{u"AVIMedium\\", u"AVISmall\\", 0, 1500, 200, 5000, 2000};
constexpr IntervalRule kMp4{u"MP4Medium\\", u"Mp4Small\\", 0, 0, 100, 3000, 2000};
constexpr IntervalRule k3gp{u"3GPMedium\\", u"3GPSmall\\", 0, 0, 100, 3000, 2000};

// A missing value and one outside minimum to kMaximumMs both give the fallback; nothing is
// clamped. For a medium AVI clip on the card, a stored 1200 is under 1500 and gives 5000.
DWORD ReadInterval(const CWideString &key, LPCWSTR value, DWORD minimum, DWORD fallback)
{
    DWORD ms = 0;
    if (!RegReadDword(key + value, &ms, HKEY_LOCAL_MACHINE)) return fallback;
    return ms >= minimum && ms <= kMaximumMs ? ms : fallback;
}

} // namespace

void CCameraApp::GetWriteIntervals(DWORD *audioMs, DWORD *videoMs)
{
    // Any container other than AVI and 3GP takes the MP4 rule.
    const IntervalRule &rule =
        prefs.container == CONTAINER_AVI ? kAvi : prefs.container == CONTAINER_3GP ? k3gp : kMp4;
    bool medium = GetSelection(SEL_VIDEO_SIZE) != 0;
    bool card = GetSelection(SEL_STORAGE) == STORAGE_CARD;
    CWideString key = CWideString(u"Software\\Qel\\Camera\\Recparam\\") + (medium ? rule.mediumKey : rule.smallKey);
    DWORD minimum = card ? rule.cardMinimum : rule.memoryMinimum;
    // The audio and video intervals share this minimum and fallback; a small MP4 clip on the card
    // gives 0 and 2000.
    DWORD fallback = card ? (medium ? rule.cardMediumDefault : rule.cardSmallDefault) : rule.memoryDefault;
    *audioMs = ReadInterval(key, card ? u"ATimetoWriteCard" : u"ATimetoWrite", minimum, fallback);
    *videoMs = ReadInterval(key, card ? u"VTimetoWriteCard" : u"VTimetoWrite", minimum, fallback);
}
