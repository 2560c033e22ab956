/*
 * Drives FFmpeg to turn 640x480 palette-indexed screens into an H.264 MP4 or VP9 WebM, written
 * through a custom I/O context onto the caller's FILE*. The first add_frame calls start, which
 * builds the muxer, encoder, scaler and frame; each frame is expanded to RGB through the palette,
 * scaled by nearest neighbour into the encoder's 4:4:4 frame, sent and drained into the muxer.
 * finish flushes the encoder with a null frame, drains it to the end and writes the trailer. The
 * first error sticks in error_ and is returned by every later call.
 */
#include "platform/headless/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <vector>

namespace bbsad {
namespace {

constexpr int screen_width = 640;
constexpr int screen_height = 480;

// Puts the step's description before av_strerror's text for the code.
std::string av_message(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

// The muxer writes through this, straight on: no seeking back, so the file
// may as well be a pipe.
int write_out(void* opaque, std::uint8_t* bytes, int size) {
  auto* out = static_cast<std::FILE*>(opaque);
  // Only a complete write counts; a short one is reported to libav as EIO.
  return std::fwrite(bytes, 1, static_cast<std::size_t>(size), out) ==
                 static_cast<std::size_t>(size)
             ? size
             : AVERROR(EIO);
}

// Deleter for unique_ptr over each libav type; each overload calls the matching free function.
struct CodecRelease {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
  void operator()(AVFormatContext* format) const {
    if (format->pb != nullptr) {
      // With custom I/O the muxer does not free pb, so its buffer and the context are freed here,
      // before the format context.
      av_freep(&format->pb->buffer);
      avio_context_free(&format->pb);
    }
    avformat_free_context(format);
  }
};

}  // namespace

struct VideoEncoder::Codec {
  std::unique_ptr<AVFormatContext, CodecRelease> muxer;
  std::unique_ptr<AVCodecContext, CodecRelease> encoder;
  std::unique_ptr<SwsContext, CodecRelease> scaler;
  std::unique_ptr<AVFrame, CodecRelease> frame;
  // Allocated with Codec itself; start reports a failed allocation.
  std::unique_ptr<AVPacket, CodecRelease> packet{av_packet_alloc()};
  AVStream* stream = nullptr;
  // One RGB24 copy of the screen, row after row, reused for every frame.
  std::vector<std::uint8_t> rgb =
      std::vector<std::uint8_t>(std::size_t{screen_width} * screen_height * 3);
};

VideoEncoder::VideoEncoder(std::FILE* out, VideoFormat format, unsigned scale)
    : out_(out), format_(format), scale_(scale), codec_(std::make_unique<Codec>()) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not ours to print
}

VideoEncoder::~VideoEncoder() = default;

std::string VideoEncoder::start() {
  const bool mp4 = format_ == VideoFormat::mp4_h264;
  Codec& c = *codec_;
  AVFormatContext* muxer = nullptr;
  int status = avformat_alloc_output_context2(&muxer, nullptr, mp4 ? "mp4" : "webm", nullptr);
  if (status < 0) return av_message("cannot make the video file", status);
  // Owned at once, so every early return below frees it.
  c.muxer.reset(muxer);
  constexpr int buffer_size = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(buffer_size));
  // Write-only (flag 1) with no read or seek callback: output goes only forward through write_out.
  muxer->pb = avio_alloc_context(buffer, buffer_size, 1, out_, nullptr, write_out, nullptr);
  if (buffer == nullptr || muxer->pb == nullptr) return "out of memory for the video";
  // Tells libavformat the pb belongs to the caller, so it neither opens nor closes it.
  muxer->flags |= AVFMT_FLAG_CUSTOM_IO;

  const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
  if (codec == nullptr) return std::string("FFmpeg has no ") + (mp4 ? "libx264" : "libvpx-vp9");
  c.encoder.reset(avcodec_alloc_context3(codec));
  AVCodecContext* encoder = c.encoder.get();
  // Example: scale 2 makes a 1280x960 video.
  encoder->width = static_cast<int>(screen_width * scale_);
  encoder->height = static_cast<int>(screen_height * scale_);
  // Timestamps count frames: pts n is n/60 of a second.
  encoder->time_base = {1, frames_per_second};
  encoder->framerate = {frames_per_second, 1};
  encoder->gop_size = frames_per_second;  // a key frame, and an MP4 fragment, each second
  // 4:4:4 in full range: every pixel keeps its own colour, so a one-pixel
  // red flame does not bleed into its black neighbours.
  encoder->pix_fmt = AV_PIX_FMT_YUV444P;
  // Full 0..255 levels, matched by the scaler's full-range setup below.
  encoder->color_range = AVCOL_RANGE_JPEG;
  encoder->colorspace = AVCOL_SPC_BT709;
  encoder->color_primaries = AVCOL_PRI_BT709;
  encoder->color_trc = AVCOL_TRC_IEC61966_2_1;
  // Formats that keep codec headers once need the encoder to put them in extradata instead of the
  // stream.
  if ((muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = nullptr;
  if (mp4) {
    av_dict_set(&options, "crf", "12", 0);
    av_dict_set(&options, "preset", "fast", 0);
  } else {
    av_dict_set(&options, "crf", "20", 0);
    // A bitrate of 0 with crf puts libvpx-vp9 into constant-quality mode.
    av_dict_set(&options, "b", "0", 0);
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "4", 0);
    av_dict_set(&options, "row-mt", "1", 0);
  }
  status = avcodec_open2(encoder, codec, &options);
  // avcodec_open2 leaves unused options in the dictionary; it is freed on both outcomes.
  av_dict_free(&options);
  if (status < 0) return av_message("cannot start the video encoder", status);

  c.stream = avformat_new_stream(muxer, nullptr);
  if (c.stream == nullptr) return "out of memory for the video";
  // Set before the header is written, which may change it; drain rescales packets between the two
  // bases.
  c.stream->time_base = encoder->time_base;
  avcodec_parameters_from_context(c.stream->codecpar, encoder);
  AVDictionary* muxing = nullptr;
  // Fragments need no seeking back to the start to finish the file.
  if (mp4) av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
  status = avformat_write_header(muxer, &muxing);
  av_dict_free(&muxing);
  if (status < 0) return av_message("cannot write the video's header", status);

  // Whole steps of nearest neighbour: each screen pixel becomes a square.
  c.scaler.reset(sws_getContext(screen_width, screen_height, AV_PIX_FMT_RGB24, encoder->width,
                                encoder->height, encoder->pix_fmt, SWS_POINT, nullptr, nullptr,
                                nullptr));
  c.frame.reset(av_frame_alloc());
  if (!c.scaler || !c.frame || !c.packet) return "out of memory for the video";
  // Full range (1) on both sides, brightness 0, contrast and saturation 1<<16 (1.0 in 16.16), with
  // BT.709 coefficients to match the encoder's colour tags.
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(c.scaler.get(), bt709, 1, bt709, 1, 0, 1 << 16, 1 << 16);
  c.frame->format = encoder->pix_fmt;
  c.frame->width = encoder->width;
  c.frame->height = encoder->height;
  // Allocates the planes; alignment 0 lets libav choose.
  status = av_frame_get_buffer(c.frame.get(), 0);
  if (status < 0) return av_message("out of memory for the video", status);
  return {};
}

std::string VideoEncoder::drain(bool ending) {
  Codec& c = *codec_;
  for (;;) {
    const int status = avcodec_receive_packet(c.encoder.get(), c.packet.get());
    // EAGAIN means the encoder wants more input; EOF is the normal end only while flushing.
    if (status == AVERROR(EAGAIN) || (ending && status == AVERROR_EOF)) return {};
    if (status < 0) return av_message("the video encoder failed", status);
    // Packets come in the encoder's time base and must be in the stream's, which the muxer may
    // have changed.
    av_packet_rescale_ts(c.packet.get(), c.encoder->time_base, c.stream->time_base);
    c.packet->stream_index = c.stream->index;
    const int written = av_interleaved_write_frame(c.muxer.get(), c.packet.get());
    if (written < 0) return av_message("cannot write the video", written);
  }
}

std::string VideoEncoder::add_frame(const std::uint8_t* indices,
                                    const std::array<std::uint8_t, 768>& palette) {
  // start runs only on the first frame with no stored error; if it fails, frames_ stays 0 and
  // error_ stops every later call.
  if (error_.empty() && frames_ == 0) error_ = start();
  if (!error_.empty()) return error_;
  Codec& c = *codec_;
  for (std::size_t i = 0; i < c.rgb.size() / 3; ++i) {
    // Each index picks the triple at 3*index, so index 255 reads bytes 765..767, the end of the
    // palette.
    const std::size_t entry = 3 * std::size_t{indices[i]};
    c.rgb[3 * i] = palette[entry];
    c.rgb[3 * i + 1] = palette[entry + 1];
    c.rgb[3 * i + 2] = palette[entry + 2];
  }
  // The encoder may still hold the previous frame's buffers; this gives a private copy if so, so
  // writing cannot change a queued frame.
  int status = av_frame_make_writable(c.frame.get());
  if (status < 0) return error_ = av_message("out of memory for the video", status);
  const std::uint8_t* source[1] = {c.rgb.data()};
  const int source_stride[1] = {screen_width * 3};
  // Converts all 480 RGB rows into the scaled YUV planes.
  sws_scale(c.scaler.get(), source, source_stride, 0, screen_height, c.frame->data,
            c.frame->linesize);
  // pts is the frame's index, counting from 0.
  c.frame->pts = static_cast<std::int64_t>(frames_++);
  status = avcodec_send_frame(c.encoder.get(), c.frame.get());
  if (status < 0) return error_ = av_message("the video encoder failed", status);
  // Packets ready so far are written now, so memory stays flat however long the run.
  return error_ = drain(false);
}

std::string VideoEncoder::finish() {
  if (!error_.empty()) return error_;
  if (frames_ == 0) return error_ = "the video has no frames";
  Codec& c = *codec_;
  // A null frame puts the encoder into draining mode.
  int status = avcodec_send_frame(c.encoder.get(), nullptr);
  if (status < 0) return error_ = av_message("the video encoder failed", status);
  if (error_ = drain(true); !error_.empty()) return error_;
  status = av_write_trailer(c.muxer.get());
  if (status < 0) return error_ = av_message("cannot end the video", status);
  // The trailer may still sit in the AVIO buffer; flushing pushes it through write_out so a write
  // failure shows in pb->error.
  avio_flush(c.muxer->pb);
  if (c.muxer->pb->error < 0)
    return error_ = av_message("cannot write the video", c.muxer->pb->error);
  return {};
}

}  // namespace bbsad
