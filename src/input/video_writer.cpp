/*
 * Encodes raw frames of grey bytes or B G R bytes into an AVI through FFmpeg. The constructor
 * checks the layout, reserves a temporary file beside the target, and sets up the muxer and the
 * encoder. It also sets up one reusable frame, plus a pixel converter when the caller's pixels
 * differ from the encoder's. Add copies or converts each frame, stamps its index as its time and
 * encodes it. Finish drains the encoder, writes the trailer and renames the temporary file onto
 * the path. State owns every FFmpeg object, and its destructor deletes the temporary file unless
 * Finish completed.
 */
#include "input/video_writer.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/error.hpp"
#include "session/limits.hpp"

namespace lumivane::input {

namespace {

// Turns a negative FFmpeg error code into its message text, which every thrown error below
// appends.
std::string Reason(int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return text;
}

// Packs four characters with the first in the lowest byte, so "Y800" becomes 'Y' | '8' << 8 | '0'
// << 16 | '0' << 24.
std::uint32_t Tag(const char* four) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(four[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(four[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(four[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(four[3])) << 24;
}

}  // namespace

const std::vector<std::string>& VideoWriterCodes() {
  // The constructor accepts only these codes; "DIB " takes the raw BGR24 path with no explicit
  // tag.
  static const std::vector<std::string> codes = {"DIB ", "Y800", "FFV1", "MJPG"};
  return codes;
}

struct VideoWriter::State {
  VideoLayout Layout;
  std::string Path, Temp;
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  AVStream* Stream = nullptr;
  AVFrame* Frame = nullptr;
  AVPacket* Packet = nullptr;
  SwsContext* Scale = nullptr;
  AVPixelFormat InputFormat = AV_PIX_FMT_BGR24;
  bool HeaderWritten = false, Finished = false;
  int Frames = 0;

  ~State() {
    if (Scale) sws_freeContext(Scale);
    av_frame_free(&Frame);
    av_packet_free(&Packet);
    avcodec_free_context(&Codec);
    if (Format) {
      if (Format->pb) avio_closep(&Format->pb);
      avformat_free_context(Format);
    }
    // Finished becomes true only after the rename, so any exception from construction, Add or
    // Finish leaves no temporary file behind.
    if (!Finished && !Temp.empty()) std::remove(Temp.c_str());
  }

  // Sends one frame (or the flush when null) and writes what the encoder gives back.
  void Encode(AVFrame* frame) {
    // A null frame puts the encoder into draining mode, which is how Finish collects its last
    // packets.
    int err = avcodec_send_frame(Codec, frame);
    if (err < 0) throw Error("Failed to add frame to AVI: " + Reason(err));
    // Writes every packet the encoder has ready; the loop ends on EAGAIN (needs more input) or EOF
    // (fully drained), and any other code throws just below.
    while ((err = avcodec_receive_packet(Codec, Packet)) >= 0) {
      av_packet_rescale_ts(Packet, Codec->time_base, Stream->time_base);
      Packet->stream_index = Stream->index;
      Packet->flags |= AV_PKT_FLAG_KEY;
      err = av_interleaved_write_frame(Format, Packet);
      if (err < 0) throw Error("Failed to add frame to AVI: " + Reason(err));
    }
    if (err != AVERROR(EAGAIN) && err != AVERROR_EOF) throw Error("Failed to add frame to AVI: " + Reason(err));
  }
};

VideoWriter::VideoWriter(const std::string& path, const VideoLayout& layout) : state_(std::make_unique<State>()) {
  State& st = *state_;
  st.Layout = layout;
  st.Path = path;
  // FFmpeg's own notes (such as the JPEG range note of the converter) are not the user's.
  static std::once_flag quiet;
  // The log level is process-wide, so it is set only once however many writers are made.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  const std::string& code = layout.Fourcc;
  const auto& codes = VideoWriterCodes();
  if (code.empty()) throw Error("Select a codec before saving the AVI-file.");
  if (std::find(codes.begin(), codes.end(), code) == codes.end())
    throw Error("Cannot make compressed stream. The codec \"" + code + "\" is not offered");
  if (layout.Width < 1 || layout.Height < 1 || layout.Width > kMaxFrameDim || layout.Height > kMaxFrameDim)
    throw Error("Failed to retrieve bitmap info");
  // The file is made beside its name and renamed when finished.
  std::string temp = path + ".tmpXXXXXX";
  // mkstemp rewrites the XXXXXX in place to make a unique name; the descriptor is closed at once
  // because only the name is needed, and avio_open reopens it further down.
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw Error("Failed to create AVI file \"" + path + "\": " + std::strerror(errno));
  ::close(fd);
  // Recorded only after the file exists, so the destructor removes exactly what was created.
  st.Temp = temp;

  // The AVI muxer is forced, whatever extension the path has.
  int err = avformat_alloc_output_context2(&st.Format, nullptr, "avi", temp.c_str());
  if (err < 0 || !st.Format) throw Error("Failed to create AVI file: " + Reason(err));
  const bool grey = !layout.Colour;
  AVCodecID id = AV_CODEC_ID_RAWVIDEO;
  AVPixelFormat encoded = AV_PIX_FMT_BGR24;
  std::uint32_t tag = 0;
  // "DIB " keeps raw BGR24, Y800 is raw grey with its tag, FFV1 follows the Colour setting, and
  // MJPG uses full-range 4:4:4 YUV.
  if (code == "Y800") {
    encoded = AV_PIX_FMT_GRAY8;
    tag = Tag("Y800");
  } else if (code == "FFV1") {
    id = AV_CODEC_ID_FFV1;
    encoded = grey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_0RGB32;
  } else if (code == "MJPG") {
    id = AV_CODEC_ID_MJPEG;
    encoded = AV_PIX_FMT_YUVJ444P;
  }
  const AVCodec* encoder = avcodec_find_encoder(id);
  if (!encoder) throw Error("Cannot make compressed stream. FFmpeg has no encoder for \"" + code + "\"");
  st.Stream = avformat_new_stream(st.Format, nullptr);
  st.Codec = avcodec_alloc_context3(encoder);
  st.Frame = av_frame_alloc();
  st.Packet = av_packet_alloc();
  if (!st.Stream || !st.Codec || !st.Frame || !st.Packet) throw Error("Failed to create AVI stream");
  AVCodecContext& c = *st.Codec;
  c.width = layout.Width;
  c.height = layout.Height;
  c.pix_fmt = encoded;
  // The time base is 1/fps, so a frame's pts equals its index; a FrameRate of 0 becomes 1 fps and
  // 5000 becomes 1000.
  c.time_base = AVRational{1, std::clamp(layout.FrameRate, 1, 1000)};
  c.framerate = AVRational{c.time_base.den, 1};
  c.gop_size = 0;  // every frame a key frame
  c.codec_tag = tag;
  if (id == AV_CODEC_ID_FFV1) {
    // Slices encoded side by side (version 3 of the format).
    c.level = 3;
    // A thread count of 0 lets FFmpeg pick how many threads to use.
    c.thread_count = 0;
    av_opt_set_int(c.priv_data, "slices", 4, 0);
  }
  if (id == AV_CODEC_ID_MJPEG) {
    // Quality 10000 is the finest scale (2), 0 the coarsest (31).
    const int q = 2 + (10000 - std::clamp(layout.Quality, 0, 10000)) * 29 / 10000;
    c.flags |= AV_CODEC_FLAG_QSCALE;
    c.global_quality = FF_QP2LAMBDA * q;
    c.qmin = c.qmax = q;
  }
  if (st.Format->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  err = avcodec_open2(st.Codec, encoder, nullptr);
  if (err < 0) throw Error("Cannot make compressed stream. " + Reason(err));
  err = avcodec_parameters_from_context(st.Stream->codecpar, st.Codec);
  if (err < 0) throw Error("Failed to set AVI stream format: " + Reason(err));
  st.Stream->codecpar->codec_tag = tag;
  st.Stream->time_base = c.time_base;
  st.Stream->avg_frame_rate = c.framerate;
  err = avio_open(&st.Format->pb, temp.c_str(), AVIO_FLAG_WRITE);
  if (err < 0) throw Error("Failed to create AVI file \"" + path + "\": " + Reason(err));
  err = avformat_write_header(st.Format, nullptr);
  if (err < 0) throw Error("Failed to set AVI stream format: " + Reason(err));
  st.HeaderWritten = true;

  // The caller's pixels are one grey byte or three B G R bytes each, independent of the encoder's
  // format.
  st.InputFormat = grey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
  st.Frame->format = encoded;
  st.Frame->width = layout.Width;
  st.Frame->height = layout.Height;
  if (av_frame_get_buffer(st.Frame, 0) < 0) throw Error("Failed to retrieve bitmap info");
  // For example, grey input to "DIB " or colour input to Y800 needs converting; the point sampler
  // at equal size changes only the pixel format.
  if (st.InputFormat != encoded) {
    st.Scale = sws_getContext(layout.Width, layout.Height, st.InputFormat, layout.Width, layout.Height, encoded, SWS_POINT,
                              nullptr, nullptr, nullptr);
    if (!st.Scale) throw Error("Cannot make compressed stream. No conversion to the encoder's pixels");
  }
}

VideoWriter::~VideoWriter() = default;

int VideoWriter::Frames() const { return state_->Frames; }

void VideoWriter::Add(const std::uint8_t* samples) {
  State& st = *state_;
  if (st.Finished) throw Error("Failed to add frame to AVI: the file is closed");
  // The encoder may still hold a reference to the previous buffer, so it must be made writable
  // before being overwritten.
  int err = av_frame_make_writable(st.Frame);
  if (err < 0) throw Error("Failed to add frame to AVI: " + Reason(err));
  // The caller's rows are packed with no padding, while the frame's linesize may be wider; this is
  // why the copy below goes row by row.
  const int rowBytes = st.Layout.Width * (st.Layout.Colour ? 3 : 1);
  if (st.Scale) {
    const std::uint8_t* src[1] = {samples};
    const int stride[1] = {rowBytes};
    sws_scale(st.Scale, src, stride, 0, st.Layout.Height, st.Frame->data, st.Frame->linesize);
  } else {
    for (int y = 0; y < st.Layout.Height; ++y)
      std::memcpy(st.Frame->data[0] + static_cast<size_t>(y) * st.Frame->linesize[0],
                  samples + static_cast<size_t>(y) * rowBytes, static_cast<size_t>(rowBytes));
  }
  st.Frame->pts = st.Frames;
  st.Frame->pict_type = AV_PICTURE_TYPE_I;
  st.Encode(st.Frame);
  ++st.Frames;
}

void VideoWriter::Finish() {
  State& st = *state_;
  if (st.Finished) return;
  // Passing null drains the frames still buffered in the encoder before the trailer is written.
  st.Encode(nullptr);
  int err = av_write_trailer(st.Format);
  if (err < 0) throw Error("Failed to add frame to AVI: " + Reason(err));
  // Closing before the rename flushes all data, so the file is complete when it appears under its
  // name.
  avio_closep(&st.Format->pb);
  if (std::rename(st.Temp.c_str(), st.Path.c_str()) != 0)
    throw Error("Failed to create AVI file \"" + st.Path + "\": " + std::strerror(errno));
  st.Finished = true;
}

}  // namespace lumivane::input
