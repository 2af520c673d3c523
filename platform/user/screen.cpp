/*
 * Keeps the program's one screen: its layout, its frame buffer and the painting of what lies
 * outside the windows. ConnectScreen registers the DC targets, maps the buffer and paints the
 * desktop once; later repaints go through PaintDesktop, whose DC leaves out the windows.
 * BareScreen sends the same painting into plain memory. The state lies behind gdi::ScreenMutex,
 * which must be recursive because Layout() takes it again while the buffer is being made.
 * ResetScreen drops everything but the registrations, so the next use starts afresh.
 */
#include "screen.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "handset/device.h"
#include "paint_targets.h"
#include "platform/ipc/device_windows.h"
#include "window_tree.h"

namespace handset::user {

namespace {

// The layer's own colours (README: "The screen").
constexpr COLORREF kTitleBar = RGB(0, 40, 104);
constexpr COLORREF kTitleText = RGB(255, 255, 255);
constexpr COLORREF kDesktop = RGB(255, 255, 255);
constexpr COLORREF kSoftKeyArea = RGB(56, 56, 56);

struct ScreenState {
    bool haveLayout = false;
    ScreenLayout layout;
    // Null until the buffer is mapped; bytes is the length munmap needs.
    std::uint16_t *pixels = nullptr;
    std::size_t bytes = 0;
    // Empty when the buffer is anonymous memory.
    std::string file;
    bool painted = false;   // the whole desktop painted once
    HFONT titleFont = nullptr;
};

// Under the screen lock.
ScreenState &TheScreen()
{
    // Never deleted, so it stays valid while static objects are destroyed at exit.
    static auto *screen = new ScreenState;
    return *screen;
}

// Pointers handed out by FrameBuffer() are invalid after this. The file itself stays on disk, and
// clearing painted makes the next ConnectScreen paint the desktop again.
void ReleaseFrameBuffer(ScreenState &s)
{
    if (s.pixels) munmap(s.pixels, s.bytes);
    s.pixels = nullptr;
    s.bytes = 0;
    s.file.clear();
    s.painted = false;
}

std::uint16_t *MakeFrameBuffer(ScreenState &s)
{
    const ScreenLayout &layout = Layout();
    // Two bytes a pixel: 176x220 takes 77440 bytes, 240x320 takes 153600.
    std::size_t bytes = static_cast<std::size_t>(layout.width) * layout.height * 2;
    std::string folder = handset::ipc::DeviceFolder();
    void *memory = MAP_FAILED;
    if (!folder.empty()) {
        // A file under ".handset" so that the launcher, the desktop window
        // and screenshots can read what this program shows.
        std::string path = folder + "/screen/" + std::to_string(handset::ipc::ThisProgram()) + ".rgb565";
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // The file was just cut to nothing. It needs its full length before use, since
            // touching mapped pages past the end of a file raises SIGBUS; the new bytes read as
            // zero, which is black.
            if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
                memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            // The mapping outlives the descriptor.
            close(fd);
            // Set only once the mapping worked, so FrameBufferFile() never names a file that does
            // not hold the pixels.
            if (memory != MAP_FAILED) s.file = path;
        }
        if (memory == MAP_FAILED) handset::DebugLog("screen: no frame buffer file at %s; kept in memory", path.c_str());
    }
    // Serves both cases: no device folder, and a file that could not be opened, sized or mapped.
    if (memory == MAP_FAILED)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    s.pixels = static_cast<std::uint16_t *>(memory);
    s.bytes = bytes;
    return s.pixels;
}

HFONT TitleFont(const ScreenLayout &layout)
{
    ScreenState &s = TheScreen();
    if (s.titleFont) return s.titleFont;
    LOGFONTW font{};
    // A negative height asks for the height of the characters, not of the cell: 16 pixels on the
    // wide layout, 12 on the narrow one.
    font.lfHeight = layout.width >= 240 ? -16 : -12;
    font.lfWeight = 700;
    font.lfQuality = NONANTIALIASED_QUALITY;  // crisp and the same on every machine
    const char16_t face[] = u"System";
    // Copies 14 bytes: six letters and the closing NUL.
    std::memcpy(font.lfFaceName, face, sizeof face);
    s.titleFont = CreateFontIndirectW(&font);
    return s.titleFont;
}

std::u16string TitleText()
{
    WmLock lock;
    // The foreground window may be a child, so the title comes from its top-level window. Without
    // one, the first visible live top-level window names the program. The text is returned by
    // value for use after the lock is released.
    if (Window *fg = FindLocked(State().foregroundLocal)) return TopLevelOf(fg)->text;
    for (Window *t : State().topLevel)
        if ((t->style & WS_VISIBLE) && t->Live()) return t->text;
    return u"";
}

// GetDC of windows and of the screen go through the window system once a
// program uses it (its first window); a program without windows has no
// screen to draw on.
struct Connector {
    Connector()
    {
        gdi::SetWindowTargetSource(&WindowTargetFor);
        gdi::SetScreenTarget(std::make_shared<ScreenTarget>());
    }
};

} // namespace

// Any size but 240x320 gets bars of 20. The work area is {0,27,240,291} for 240x320 and
// {0,20,176,200} for 176x220.
ScreenLayout LayoutFor(int width, int height)
{
    ScreenLayout l;
    l.width = width;
    l.height = height;
    if (width == 240 && height == 320) {
        l.titleHeight = 27;
        l.softKeyHeight = 29;
    } else {
        l.titleHeight = 20;
        l.softKeyHeight = 20;
    }
    return l;
}

const ScreenLayout &Layout()
{
    std::lock_guard lock(gdi::ScreenMutex());
    ScreenState &s = TheScreen();
    if (!s.haveLayout) {
        std::string value = handset::device::ReadSetting("layout", "176x220");
        // A setting with any other text also falls back to 176x220.
        s.layout = value == "240x320" ? LayoutFor(240, 320) : LayoutFor(176, 220);
        s.haveLayout = true;
    }
    return s.layout;
}

// Null when no memory could be mapped; the next call tries again.
std::uint16_t *FrameBuffer()
{
    std::lock_guard lock(gdi::ScreenMutex());
    ScreenState &s = TheScreen();
    if (s.pixels) return s.pixels;
    return MakeFrameBuffer(s);
}

std::string FrameBufferFile()
{
    // Makes the buffer first, as the name is not known before that.
    FrameBuffer();
    std::lock_guard lock(gdi::ScreenMutex());
    return TheScreen().file;
}

gdi::Surface FrameBufferSurface()
{
    gdi::Surface surface;
    const ScreenLayout &layout = Layout();
    surface.top = reinterpret_cast<BYTE *>(FrameBuffer());
    surface.width = layout.width;
    surface.height = layout.height;
    // Bytes from one row to the next: 352 for a width of 176.
    surface.pitch = static_cast<std::ptrdiff_t>(layout.width) * 2;
    surface.format = gdi::PixelFormat::Rgb565;
    return surface;
}

namespace {

// A picture of the screen's size to paint the bare desktop into.
class ScratchTarget final : public gdi::DcTarget {
public:
    // Keeps a bare pointer, so the pixels must outlive the DC; BareScreen deletes its DC before it
    // returns them.
    ScratchTarget(std::uint16_t *pixels, const ScreenLayout &layout) : pixels_(pixels), layout_(layout) {}
    bool View(gdi::TargetView &view) override
    {
        view.surface.top = reinterpret_cast<BYTE *>(pixels_);
        view.surface.width = layout_.width;
        view.surface.height = layout_.height;
        view.surface.pitch = static_cast<std::ptrdiff_t>(layout_.width) * 2;
        view.surface.format = gdi::PixelFormat::Rgb565;
        // Unlike the window, screen and desktop targets, this one leaves view.frameBuffer alone:
        // its pixels are not the screen.
        view.origin = POINT{0, 0};
        view.visible = {RECT{0, 0, layout_.width, layout_.height}};
        return true;
    }

private:
    std::uint16_t *pixels_;
    ScreenLayout layout_;
};

void PaintLayerParts(HDC dc, const ScreenLayout &layout, const std::u16string &title);

} // namespace

std::vector<std::uint16_t> BareScreen()
{
    const ScreenLayout &layout = Layout();
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(layout.width) * layout.height);
    HDC dc = gdi::CreateTargetDc(std::make_shared<ScratchTarget>(pixels.data(), layout), nullptr);
    // Without a DC the picture comes back all zero, that is black, but still of the full size.
    if (!dc) return pixels;
    PaintLayerParts(dc, layout, u"");
    gdi::DeleteTargetDc(dc);
    return pixels;
}

void PaintDesktop(const Region &region)
{
    if (region.Empty()) return;
    const ScreenLayout &layout = Layout();
    // Read before drawing starts, since TitleText takes the window lock for itself.
    std::u16string title = TitleText();
    HDC dc = gdi::CreateTargetDc(std::make_shared<DesktopTarget>(region), nullptr);
    if (!dc) return;
    PaintLayerParts(dc, layout, title);
    gdi::DeleteTargetDc(dc);
}

namespace {

// Draws all three parts in full each time and leaves the clipping to the DC's target. The
// rectangles meet without a gap: on 176x220 the rows are 0 to 20, 20 to 200 and 200 to 220.
void PaintLayerParts(HDC dc, const ScreenLayout &layout, const std::u16string &title)
{
    RECT titleBar{0, 0, layout.width, layout.titleHeight};
    RECT work = layout.WorkArea();
    RECT softKeys{0, layout.height - layout.softKeyHeight, layout.width, layout.height};
    HBRUSH brush = CreateSolidBrush(kTitleBar);
    FillRect(dc, &titleBar, brush);
    DeleteObject(brush);
    if (!title.empty()) {
        HGDIOBJ oldFont = SelectObject(dc, TitleFont(layout));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kTitleText);
        RECT text{4, 0, layout.width - 4, layout.titleHeight};
        // DT_NOPREFIX shows an ampersand in a title as it is, instead of underlining the next
        // letter.
        DrawTextW(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        // The title font is cached for later calls, so it must not stay selected in a DC that is
        // about to be deleted.
        SelectObject(dc, oldFont);
    }
    brush = CreateSolidBrush(kDesktop);
    FillRect(dc, &work, brush);
    DeleteObject(brush);
    brush = CreateSolidBrush(kSoftKeyArea);
    FillRect(dc, &softKeys, brush);
    DeleteObject(brush);
}

} // namespace

void RepaintTitle()
{
    const ScreenLayout &layout = Layout();
    PaintDesktop(Region(RECT{0, 0, layout.width, layout.titleHeight}));
}

void ConnectScreen()
{
    // A function static is built once even when several threads arrive together, and ResetScreen
    // does not undo it.
    static Connector connector;
    bool paint = false;
    {
        std::lock_guard lock(gdi::ScreenMutex());
        ScreenState &s = TheScreen();
        if (!s.pixels) MakeFrameBuffer(s);
        if (s.pixels && !s.painted) {
            // Set under the mutex before the painting, so of several callers only one paints.
            // Without a buffer it stays false and a later call tries again.
            s.painted = true;
            paint = true;
        }
    }
    // Painted after the mutex is released. The targets take the window lock first and the screen
    // mutex inside it; painting with the mutex held would take them in the opposite order and
    // could deadlock.
    if (paint) {
        const ScreenLayout &layout = Layout();
        PaintDesktop(Region(RECT{0, 0, layout.width, layout.height}));
    }
}

void ResetScreen()
{
    std::lock_guard lock(gdi::ScreenMutex());
    ScreenState &s = TheScreen();
    ReleaseFrameBuffer(s);
    s.haveLayout = false;
    if (s.titleFont) DeleteObject(s.titleFont);  // its size follows the layout
    s.titleFont = nullptr;
}

} // namespace handset::user

using namespace handset::user;

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni)
{
    (void)param;
    (void)winIni;
    // Any other action, or a null value, fails with ERROR_INVALID_PARAMETER.
    if (action != SPI_GETWORKAREA || !value)
        HANDSET_UNSUPPORTED("SystemParametersInfoW", "SPI_GETWORKAREA only", ERROR_INVALID_PARAMETER, FALSE);
    *static_cast<RECT *>(value) = Layout().WorkArea();
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return Layout().width;
    case SM_CYSCREEN: return Layout().height;
    default: HANDSET_UNSUPPORTED("GetSystemMetrics", "SM_CXSCREEN and SM_CYSCREEN only", ERROR_INVALID_PARAMETER, 0);
    }
}
