/*
 * Plays a video file against the stream's clock by keeping one decoded frame, next_, ahead of the
 * picture on show. Open sets up the demuxer and decoder and fetches the first frame; Begin scales
 * it for the stream's mode; Render then calls TakeNext until next_ is not yet due and packs the
 * crop from the scaler's picture. At the end of the file TakeNext rewinds and moves loopOffsetMs_
 * on, so file times keep rising along stream time. Begin must come before Render, because scaling
 * needs its geometry.
 */
#include "platform/camera/file_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "platform/camera/cover_scaler.h"

namespace handset::camera {
namespace {

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class FileSource final : public FrameSource {
public:
    // The FFmpeg free functions accept null pointers, so a source whose Open stopped halfway is
    // released here too.
    ~FileSource() override
    {
        av_frame_free(&next_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
    }

    bool Open(const std::string &path, std::string *reason);
    const char *Name() const override { return "file"; }
    bool Begin(const StreamGeometry &geometry, std::string *reason) override;
    bool Render(std::uint64_t k, std::uint64_t timeMs, BYTE *frame) override;

private:
    bool Rewind(std::string *reason);
    // Decodes the next frame of the file into next_; false at the end.
    bool DecodeNext();
    std::int64_t FrameTimeMs(const AVFrame *frame) const;
    bool TakeNext(std::string *reason);

    AVFormatContext *format_ = nullptr;
    AVCodecContext *decoder_ = nullptr;
    AVPacket *packet_ = nullptr;
    AVFrame *next_ = nullptr;
    int stream_ = -1;
    // True while next_ holds a frame that is decoded but not yet shown.
    bool haveNext_ = false;
    // Set once the decoder has been told that no more packets come; only Rewind clears it.
    bool flushed_ = false;
    std::int64_t nextMs_ = 0;        // next_'s time from the file's start
    std::int64_t lastMs_ = 0;        // the last frame's time and length: the loop's length
    std::int64_t lastLengthMs_ = 40;
    std::int64_t loopOffsetMs_ = 0;  // stream time at which the current pass began
    std::int64_t firstPts_ = AV_NOPTS_VALUE;
    // Frames taken since the last rewind. Zero means next_ is still the first frame, so no seek is
    // needed.
    std::uint64_t framesInPass_ = 0;
    bool picture_ = false;           // one frame in all: it repeats
    StreamGeometry geometry_;
    CoverScaler scaler_;
};

bool FileSource::Open(const std::string &path, std::string *reason)
{
    if (path.empty()) {
        *reason = "no media file named (camera.file)";
        return false;
    }
    int error = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (error < 0) {
        *reason = path + ": " + AvError(error);
        return false;
    }
    if ((error = avformat_find_stream_info(format_, nullptr)) < 0) {
        *reason = path + ": " + AvError(error);
        return false;
    }
    const AVCodec *codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0 || codec == nullptr) {
        *reason = path + ": no video stream that can be decoded";
        return false;
    }
    decoder_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    next_ = av_frame_alloc();
    if (decoder_ == nullptr || packet_ == nullptr || next_ == nullptr) {
        *reason = "out of memory";
        return false;
    }
    if ((error = avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar)) < 0 ||
        (error = avcodec_open2(decoder_, codec, nullptr)) < 0) {
        *reason = path + ": " + AvError(error);
        return false;
    }
    if (!Rewind(reason)) return false;
    // Rewind also returns true when nothing could be decoded, so this needs its own check.
    if (!haveNext_) {
        *reason = path + ": no frame could be decoded";
        return false;
    }
    return true;
}

bool FileSource::DecodeNext()
{
    // Asks the decoder before feeding it, since one packet may yield several frames or none;
    // EAGAIN means it wants more input.
    for (;;) {
        int result = avcodec_receive_frame(decoder_, next_);
        if (result == 0) return true;
        if (result != AVERROR(EAGAIN)) return false;  // the end, or a broken stream
        if (flushed_) return false;
        result = av_read_frame(format_, packet_);
        if (result < 0) {
            // A null packet starts draining: frames the decoder held back for reordering still
            // come out on the next turns of the loop.
            flushed_ = true;
            avcodec_send_packet(decoder_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
        // The packet is reused, so its data reference must be dropped after each read, including
        // packets of other streams.
        av_packet_unref(packet_);
    }
}

std::int64_t FileSource::FrameTimeMs(const AVFrame *frame) const
{
    std::int64_t pts = frame->best_effort_timestamp;
    // A frame without a timestamp is placed where the last one ends. Otherwise, with a time base
    // of 1/90000 and firstPts_ 3000, a pts of 6000 gives 33 ms.
    if (pts == AV_NOPTS_VALUE) return lastMs_ + lastLengthMs_;
    const AVRational base = format_->streams[stream_]->time_base;
    return av_rescale_q(pts - (firstPts_ == AV_NOPTS_VALUE ? 0 : firstPts_), base, AVRational{1, 1000});
}

bool FileSource::Rewind(std::string *reason)
{
    if (framesInPass_ != 0) {
        int error = av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD);
        if (error < 0) error = avformat_seek_file(format_, stream_, INT64_MIN, 0, 0, 0);
        if (error < 0) {
            *reason = "cannot seek to the start: " + AvError(error);
            return false;
        }
        // Drops frames from the old position and ends draining; without it the decoder would go on
        // reporting the end.
        avcodec_flush_buffers(decoder_);
    }
    flushed_ = false;
    framesInPass_ = 0;
    haveNext_ = DecodeNext();
    if (haveNext_) {
        // Set in the first pass and then kept, so that later passes measure from the same origin.
        if (firstPts_ == AV_NOPTS_VALUE) firstPts_ = next_->best_effort_timestamp;
        nextMs_ = FrameTimeMs(next_);
    }
    return true;
}

// Makes next_ the current picture and decodes the one after it.
bool FileSource::TakeNext(std::string *reason)
{
    // Scaling comes first because DecodeNext below overwrites next_.
    if (!scaler_.Scale(next_->data, next_->linesize, next_->width, next_->height, next_->format,
                       next_->color_range == AVCOL_RANGE_JPEG, geometry_.modeWidth, geometry_.modeHeight, reason))
        return false;
    const AVRational rate = format_->streams[stream_]->avg_frame_rate;
    // 30000/1001 frames a second gives 33 ms; an unknown rate, or one so high that it rounds to 0,
    // counts as 40 ms.
    std::int64_t length = rate.num > 0 && rate.den > 0 ? av_rescale(1000, rate.den, rate.num) : 40;
    lastMs_ = nextMs_;
    lastLengthMs_ = length > 0 ? length : 40;
    ++framesInPass_;
    haveNext_ = DecodeNext();
    if (haveNext_) {
        nextMs_ = FrameTimeMs(next_);
        return true;
    }
    if (framesInPass_ == 1 && loopOffsetMs_ == 0) {
        picture_ = true;  // a picture: nothing more to show
        return true;
    }
    // The end: the next pass starts where this one's last frame ends.
    loopOffsetMs_ += lastMs_ + lastLengthMs_;
    // With a last frame at 960 ms lasting 40 ms, the next pass starts 1000 ms after this one did.
    return Rewind(reason);
}

bool FileSource::Begin(const StreamGeometry &geometry, std::string *reason)
{
    geometry_ = geometry;
    scaler_.Clear();
    loopOffsetMs_ = 0;
    picture_ = false;
    // Each stream starts from the file's first frame (decoded again for
    // this stream's mode).
    if ((framesInPass_ != 0 || !haveNext_) && !Rewind(reason)) return false;
    if (!haveNext_) {
        *reason = "no frame could be decoded";
        return false;
    }
    // Takes the first frame whatever its timestamp, so the first Render already has a picture.
    return TakeNext(reason);
}

bool FileSource::Render(std::uint64_t, std::uint64_t timeMs, BYTE *frame)
{
    std::string reason;
    // Frames already overdue are passed over and a slow file repeats its picture. At 25 frames a
    // second and timeMs 100, the frames at 40 and 80 are taken and the one at 120 waits.
    while (!picture_ && haveNext_ && loopOffsetMs_ + nextMs_ <= static_cast<std::int64_t>(timeMs)) {
        if (!TakeNext(&reason)) break;
    }
    if (!scaler_.HasPicture()) return false;
    scaler_.PackCrop(geometry_.left, geometry_.top, geometry_.width, geometry_.height, frame);
    return true;
}

} // namespace

std::unique_ptr<FrameSource> OpenFileSource(const std::string &hostPath, std::string *reason)
{
    auto source = std::make_unique<FileSource>();
    if (!source->Open(hostPath, reason)) return nullptr;
    return source;
}

} // namespace handset::camera
