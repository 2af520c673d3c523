/*
 * Streams YUYV pictures from a Video4Linux2 device through memory-mapped buffers. Opening checks
 * the node once; after that Begin and End may alternate on the same descriptor. Begin lets the
 * driver settle the picture size, then maps and queues the buffers before streaming starts. Render
 * drains the filled buffers, gives the newest to the scaler and packs the crop from the picture
 * the scaler holds, so a frame can be delivered even when the camera has nothing new. End undoes
 * Begin, including one that stopped halfway.
 */
#include "platform/camera/v4l2_source.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/camera/cover_scaler.h"

namespace handset::camera {
namespace {

// Repeats a call that a signal interrupted, so callers see -1 only for a real refusal, with errno
// still telling why.
int Control(int fd, unsigned long request, void *argument)
{
    int result;
    do {
        result = ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

class V4l2Source final : public FrameSource {
public:
    // End comes first because stopping the stream and releasing the buffers both need the open
    // descriptor.
    ~V4l2Source() override
    {
        End();
        if (fd_ >= 0) close(fd_);
    }
    bool Open(const std::string &node, std::string *reason);
    const char *Name() const override { return "v4l2"; }
    bool Begin(const StreamGeometry &geometry, std::string *reason) override;
    void End() override;
    bool Render(std::uint64_t k, std::uint64_t timeMs, BYTE *frame) override;

private:
    struct Buffer {
        // MAP_FAILED marks a buffer not yet mapped, so End can tell which ones to unmap after a
        // partial Begin.
        void *start = MAP_FAILED;
        size_t length = 0;
    };
    int fd_ = -1;
    std::string path_;
    std::vector<Buffer> buffers_;
    bool streaming_ = false;
    // These hold what the driver granted, which may differ from the mode asked for; the stride is
    // in bytes.
    DWORD width_ = 0, height_ = 0, stride_ = 0;
    bool fullRange_ = false;
    StreamGeometry geometry_;
    CoverScaler scaler_;
};

bool V4l2Source::Open(const std::string &node, std::string *reason)
{
    // A bare name gets the device directory, so "video0" becomes "/dev/video0"; anything with a
    // slash is used as given.
    path_ = node.find('/') == std::string::npos ? "/dev/" + node : node;
    // O_NONBLOCK is what lets Render empty the queue: with no filled buffer left, VIDIOC_DQBUF
    // fails at once instead of waiting for the camera.
    fd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        *reason = path_ + ": " + std::strerror(errno);
        return false;
    }
    v4l2_capability caps{};
    if (Control(fd_, VIDIOC_QUERYCAP, &caps) < 0) {
        *reason = path_ + ": not a Video4Linux2 device";
        // The descriptor stays open on this and the later failures; the destructor closes it when
        // the caller drops the source.
        return false;
    }
    // capabilities describes the whole physical device, which may have several nodes; device_caps,
    // where the driver fills it in, describes just this node.
    const __u32 device = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(device & V4L2_CAP_VIDEO_CAPTURE) || !(device & V4L2_CAP_STREAMING)) {
        *reason = path_ + ": cannot capture and stream";
        return false;
    }
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The enumeration ends when the driver rejects an index past its last format.
    for (description.index = 0; Control(fd_, VIDIOC_ENUM_FMT, &description) == 0; ++description.index)
        if (description.pixelformat == V4L2_PIX_FMT_YUYV) return true;
    *reason = path_ + ": the camera offers no YUYV format";
    return false;
}

bool V4l2Source::Begin(const StreamGeometry &geometry, std::string *reason)
{
    geometry_ = geometry;
    // Render falls back on the picture the scaler holds, so one from an earlier stream must not
    // carry over into this one.
    scaler_.Clear();
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = geometry.modeWidth;
    format.fmt.pix.height = geometry.modeHeight;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    // VIDIOC_S_FMT may succeed yet substitute another format or size. The format is therefore
    // checked again, while a different size is accepted and read back below.
    if (Control(fd_, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
        *reason = path_ + ": YUYV refused near " + std::to_string(geometry.modeWidth) + "x" +
                  std::to_string(geometry.modeHeight);
        return false;
    }
    width_ = format.fmt.pix.width;
    height_ = format.fmt.pix.height;
    // A driver that reports no line length is taken to have unpadded lines at two bytes a pixel,
    // so 640 pixels give 1280.
    stride_ = format.fmt.pix.bytesperline ? format.fmt.pix.bytesperline : width_ * 2;
    fullRange_ = format.fmt.pix.quantization == V4L2_QUANTIZATION_FULL_RANGE;
    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant another number than the 4 requested. Two is the least accepted, so that
    // one can fill while Render reads the other.
    if (Control(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count < 2) {
        *reason = path_ + ": no capture buffers";
        return false;
    }
    buffers_.resize(request.count);
    for (__u32 i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Control(fd_, VIDIOC_QUERYBUF, &buffer) < 0) {
            *reason = path_ + ": cannot query a buffer";
            End();
            return false;
        }
        buffers_[i].length = buffer.length;
        buffers_[i].start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        // A buffer is queued only once it is mapped, and all are queued before streaming starts,
        // so the driver has somewhere to put the first pictures.
        if (buffers_[i].start == MAP_FAILED || Control(fd_, VIDIOC_QBUF, &buffer) < 0) {
            *reason = path_ + ": cannot map a buffer";
            End();
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Control(fd_, VIDIOC_STREAMON, &type) < 0) {
        *reason = path_ + ": cannot start streaming: " + std::strerror(errno);
        End();
        return false;
    }
    // Set only after the driver has agreed, so End does not stop a stream that never started.
    streaming_ = true;
    return true;
}

// The order matters: streaming stops before the memory is unmapped, and the mappings go before the
// driver is asked to free its buffers, since it may refuse while they are in use. A second call
// finds nothing to undo, and the descriptor stays open for another Begin.
void V4l2Source::End()
{
    if (fd_ < 0) return;
    if (streaming_) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Control(fd_, VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    for (Buffer &buffer : buffers_)
        if (buffer.start != MAP_FAILED) munmap(buffer.start, buffer.length);
    if (!buffers_.empty()) {
        v4l2_requestbuffers request{};
        request.count = 0;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        Control(fd_, VIDIOC_REQBUFS, &request);
    }
    buffers_.clear();
}

// Takes the newest filled buffer without blocking, queuing older ones back;
// with none new the last picture stands.
bool V4l2Source::Render(std::uint64_t, std::uint64_t, BYTE *frame)
{
    if (!streaming_) return false;
    v4l2_buffer newest{};
    bool have = false;
    for (;;) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (Control(fd_, VIDIOC_DQBUF, &buffer) < 0) break;
        // With buffers 0, 1 and 2 filled, 0 and 1 go straight back to the driver and 2 is kept, so
        // a slow caller gets the latest picture and not a backlog.
        if (have) Control(fd_, VIDIOC_QBUF, &newest);
        newest = buffer;
        have = true;
    }
    if (have) {
        const BYTE *planes[4] = {static_cast<const BYTE *>(buffers_[newest.index].start), nullptr, nullptr, nullptr};
        int strides[4] = {static_cast<int>(stride_), 0, 0, 0};
        std::string reason;
        // Scaling must finish before the buffer is queued again, because from then on the driver
        // may overwrite the mapped memory. YUYV is a packed format, so only the first plane and
        // stride are set.
        scaler_.Scale(planes, strides, static_cast<int>(width_), static_cast<int>(height_), AV_PIX_FMT_YUYV422,
                      fullRange_, geometry_.modeWidth, geometry_.modeHeight, &reason);
        Control(fd_, VIDIOC_QBUF, &newest);
    }
    // Until the first picture has arrived there is nothing to repeat, and frame is left untouched.
    if (!scaler_.HasPicture()) return false;
    scaler_.PackCrop(geometry_.left, geometry_.top, geometry_.width, geometry_.height, frame);
    return true;
}

} // namespace

std::unique_ptr<FrameSource> OpenV4l2Source(const std::string &node, std::string *reason)
{
    auto source = std::make_unique<V4l2Source>();
    // Returning null destroys the source, which closes a descriptor that Open had already
    // obtained.
    if (!source->Open(node, reason)) return nullptr;
    return source;
}

} // namespace handset::camera
