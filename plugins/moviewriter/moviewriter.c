/* The movie writer: a movie plug-in that encodes the frames of a movie render into an MP4 file,
 * as H.264 (libx264) where the encoder libraries have it and as MPEG-4 part 2 otherwise, in
 * yuv420p. Message 11 opens the file and writes the header, each message 12 encodes one frame at
 * its frame number counted from the first and writes what the encoder gave, and 13 flushes the
 * encoder and writes the trailer, or removes the file when anything failed or no frame came. A
 * write that finds the disk full answers -34. The movie is written beside its destination under a
 * temporary name and takes the destination's name only when it is whole, so a failed or empty
 * movie never destroys an older file of that name. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plugins/include/tn_partial.h"
#include "plugins/include/tn_plugin.h"

TN_PLUGIN_EXPORT const uint32_t TN_PLUGIN_ABI = TN_PLUGIN_ABI_VERSION;

#define MOVIE_EXTENSION ".mp4"
/* The frame rate when the host does not know it. */
#define DEFAULT_FPS 15.0f
/* Set only by tests: behave as if no H.264 encoder were installed. */
#define NO_H264_SWITCH "TARNVALE_MOVIE_NO_H264"
/* Frames larger than this are refused rather than handed to the encoder. */
#define LARGEST_SIDE 16384

/* One movie is written at a time; the host sends its messages in order, from one thread, and
 * gives the entry no place of its own to keep it between them. */
typedef struct MovieOutput {
  AVFormatContext* format;
  AVCodecContext* codec;
  AVStream* stream;
  struct SwsContext* scale;
  AVFrame* frame;
  AVPacket* packet;
  uint8_t* padded; /* the picture as BGR0 words, widened and heightened to even sizes */
  size_t paddedStride;
  int32_t width, height;         /* the host's picture */
  int32_t evenWidth, evenHeight; /* the encoded picture */
  int64_t firstFrame;
  int started, failed, headerWritten, fileOpen;
  char path[TN_PATH_BYTES];
  int lockFd; /* the partial file, held open and locked until it is renamed or removed */
  char partial[TN_PATH_BYTES + TN_PARTIAL_EXTRA]; /* the movie while it is written */
} MovieOutput;

static MovieOutput gMovie;

static const AVCodec* FindEncoder(void) {
  const char* noH264 = getenv(NO_H264_SWITCH);
  if (!noH264 || !noH264[0]) {
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (h264) return h264;
  }
  return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

/* A failed write in the plug-in's words, from the system's error number: a full disk is named as
 * such, anything else is -36. */
static int32_t WriteFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? TN_ERR_DISK_FULL : TN_ERR_IO;
}

/* The same for a failure the libraries answered (a negative error number). */
static int32_t AvWriteFailure(int answer) { return WriteFailure(AVUNERROR(answer)); }

/* Frees everything; the partial file is removed unless the movie was finished (and renamed). */
static void Release(int keepFile) {
  if (gMovie.format) {
    if (gMovie.fileOpen) avio_closep(&gMovie.format->pb);
    avformat_free_context(gMovie.format);
  }
  if (gMovie.started && !keepFile) unlink(gMovie.partial);
  if (gMovie.started) close(gMovie.lockFd);
  avcodec_free_context(&gMovie.codec);
  sws_freeContext(gMovie.scale);
  av_frame_free(&gMovie.frame);
  av_packet_free(&gMovie.packet);
  free(gMovie.padded);
  memset(&gMovie, 0, sizeof gMovie);
}

/* Writes every packet the encoder has ready. */
static int32_t Drain(void) {
  for (;;) {
    int r = avcodec_receive_packet(gMovie.codec, gMovie.packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return TN_OK;
    if (r < 0) return TN_ERR_IO;
    av_packet_rescale_ts(gMovie.packet, gMovie.codec->time_base, gMovie.stream->time_base);
    gMovie.packet->stream_index = gMovie.stream->index;
    r = av_interleaved_write_frame(gMovie.format, gMovie.packet);
    av_packet_unref(gMovie.packet);
    if (r < 0) return AvWriteFailure(r);
  }
}

static int32_t OpenEncoder(const AVCodec* encoder, float fps) {
  AVCodecContext* c = avcodec_alloc_context3(encoder);
  if (!c) return TN_ERR_NO_MEMORY;
  gMovie.codec = c;
  const AVRational rate = av_d2q(fps, 100000);
  c->width = gMovie.evenWidth;
  c->height = gMovie.evenHeight;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = av_inv_q(rate);
  c->framerate = rate;
  c->gop_size = 12;
  if (encoder->id == AV_CODEC_ID_H264) {
    av_opt_set(c->priv_data, "preset", "medium", 0);
    av_opt_set(c->priv_data, "crf", "18", 0);
  } else {
    /* A fixed fine quantiser instead of the small default bit rate. */
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 2;
  }
  if (gMovie.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, encoder, NULL) < 0) return TN_ERR_NOT_VALID;
  gMovie.stream = avformat_new_stream(gMovie.format, NULL);
  if (!gMovie.stream) return TN_ERR_NO_MEMORY;
  gMovie.stream->time_base = c->time_base;
  gMovie.stream->avg_frame_rate = rate;
  if (avcodec_parameters_from_context(gMovie.stream->codecpar, c) < 0) return TN_ERR_NO_MEMORY;
  return TN_OK;
}

/* A new file beside the destination; one that is there and no plain file is refused unopened. */
static int32_t CreatePartialFile(void) {
  struct stat st;
  if (lstat(gMovie.path, &st) == 0 && !S_ISREG(st.st_mode)) return TN_ERR_IO;
  gMovie.lockFd = TnCreatePartialFile(gMovie.path, gMovie.partial, sizeof gMovie.partial);
  if (gMovie.lockFd < 0) return WriteFailure(errno);
  gMovie.started = 1; /* from here on a failure removes the partial file */
  return TN_OK;
}

static int32_t BeginMovie(const PlugOutputBlock* block) {
  Release(0);
  if (block->bitsPerPixel != 32 || block->width <= 0 || block->height <= 0 || block->width > LARGEST_SIDE ||
      block->height > LARGEST_SIDE || block->rowCount != block->height ||
      block->movieWord < block->width * 4 || block->path[0] == '\0' ||
      memchr(block->path, '\0', sizeof block->path) == NULL)
    return TN_ERR_BAD_RECORD;
  const AVCodec* encoder = FindEncoder();
  if (!encoder) return TN_ERR_NOT_FOUND;
  memcpy(gMovie.path, block->path, sizeof gMovie.path);
  gMovie.width = block->width;
  gMovie.height = block->height;
  gMovie.evenWidth = (block->width + 1) & ~1;
  gMovie.evenHeight = (block->height + 1) & ~1;
  gMovie.firstFrame = -1;
  /* swscale handles a row's last pixels well only in rows of an aligned length. */
  gMovie.paddedStride = ((size_t)gMovie.evenWidth * 4u + 63u) & ~(size_t)63u;
  gMovie.padded = calloc((size_t)gMovie.evenHeight, gMovie.paddedStride);
  gMovie.frame = av_frame_alloc();
  gMovie.packet = av_packet_alloc();
  if (!gMovie.padded || !gMovie.frame || !gMovie.packet) return TN_ERR_NO_MEMORY;
  if (avformat_alloc_output_context2(&gMovie.format, NULL, "mp4", gMovie.path) < 0 || !gMovie.format)
    return TN_ERR_NO_MEMORY;
  const float fps = block->framesPerSecond > 0.0f ? block->framesPerSecond : DEFAULT_FPS;
  int32_t r = OpenEncoder(encoder, fps);
  if (r != TN_OK) return r;
  gMovie.frame->format = AV_PIX_FMT_YUV420P;
  gMovie.frame->width = gMovie.evenWidth;
  gMovie.frame->height = gMovie.evenHeight;
  if (av_frame_get_buffer(gMovie.frame, 0) < 0) return TN_ERR_NO_MEMORY;
  gMovie.scale = sws_getContext(gMovie.evenWidth, gMovie.evenHeight, AV_PIX_FMT_BGR0, gMovie.evenWidth,
                                gMovie.evenHeight, AV_PIX_FMT_YUV420P, SWS_BICUBIC, NULL, NULL, NULL);
  if (!gMovie.scale) return TN_ERR_NO_MEMORY;
  r = CreatePartialFile();
  if (r != TN_OK) return r;
  int opened = avio_open(&gMovie.format->pb, gMovie.partial, AVIO_FLAG_WRITE);
  if (opened < 0) return AvWriteFailure(opened);
  gMovie.fileOpen = 1;
  opened = avformat_write_header(gMovie.format, NULL);
  if (opened < 0) return AvWriteFailure(opened);
  gMovie.headerWritten = 1;
  return TN_OK;
}

/* The host's picture into the even-sized buffer: the last column and row are repeated. */
static void PadPicture(const PlugOutputBlock* block) {
  const size_t rowWords = (size_t)block->movieWord / 4u;
  for (int32_t y = 0; y < gMovie.evenHeight; ++y) {
    const int32_t from = y < gMovie.height ? y : gMovie.height - 1;
    const uint32_t* src = block->pixels + (size_t)from * rowWords;
    uint32_t* dst = (uint32_t*)(void*)(gMovie.padded + (size_t)y * gMovie.paddedStride);
    memcpy(dst, src, (size_t)gMovie.width * 4u);
    if (gMovie.evenWidth > gMovie.width) dst[gMovie.width] = src[gMovie.width - 1];
  }
}

static int32_t WriteFrame(const PlugOutputBlock* block) {
  if (!gMovie.headerWritten || gMovie.failed) return TN_ERR_NOT_VALID;
  if (!block->pixels || block->width != gMovie.width || block->height != gMovie.height ||
      block->rowCount != gMovie.height || block->movieWord < block->width * 4)
    return TN_ERR_BAD_RECORD;
  if (gMovie.firstFrame < 0) gMovie.firstFrame = block->frame;
  PadPicture(block);
  if (av_frame_make_writable(gMovie.frame) < 0) return TN_ERR_NO_MEMORY;
  const uint8_t* planes[1] = {gMovie.padded};
  const int strides[1] = {(int)gMovie.paddedStride};
  sws_scale(gMovie.scale, planes, strides, 0, gMovie.evenHeight, gMovie.frame->data, gMovie.frame->linesize);
  gMovie.frame->pts = (int64_t)block->frame - gMovie.firstFrame;
  if (avcodec_send_frame(gMovie.codec, gMovie.frame) < 0) return TN_ERR_IO;
  const int32_t drained = Drain();
  if (drained != TN_OK) return drained;
  /* What the frame gave goes to the disk now: a write that fails is told at the frame that made
   * it, not a buffer's worth of frames later or only at the end. */
  avio_flush(gMovie.format->pb);
  return gMovie.format->pb->error < 0 ? AvWriteFailure(gMovie.format->pb->error) : TN_OK;
}

static int32_t EndMovie(void) {
  /* A movie ended before its first frame (the user stopped that frame) is no movie: it must not
   * take the place of an older file of its name. */
  if (!gMovie.started || (!gMovie.failed && gMovie.firstFrame < 0)) {
    Release(0);
    return TN_OK;
  }
  int32_t r = gMovie.failed || !gMovie.headerWritten ? TN_ERR_NOT_VALID : TN_OK;
  if (r == TN_OK && avcodec_send_frame(gMovie.codec, NULL) < 0) r = TN_ERR_IO;
  if (r == TN_OK) r = Drain();
  if (r == TN_OK) {
    const int written = av_write_trailer(gMovie.format);
    if (written < 0) r = AvWriteFailure(written);
  }
  if (r == TN_OK) {
    const int closed = avio_closep(&gMovie.format->pb);
    if (closed < 0) r = AvWriteFailure(closed);
  }
  if (r == TN_OK) gMovie.fileOpen = 0;
  if (r == TN_OK && rename(gMovie.partial, gMovie.path) != 0) r = WriteFailure(errno);
  /* A movie that failed anywhere on the way is no movie: its file goes. */
  const int keep = r == TN_OK && !gMovie.failed;
  Release(keep);
  return r;
}

static int32_t Describe(PlugInfoBlock* block, int32_t msg) {
  if (msg == Plug_eCountFormats) {
    block->number = 1;
    return TN_OK;
  }
  if (block->number != 0) return TN_ERR_BAD_INDEX;
  strcpy(block->filter, "MPEG-4 movie (*.mp4)");
  strcpy(block->name, "MPEG-4 movie");
  strcpy(block->extension, MOVIE_EXTENSION);
  return TN_OK;
}

static int32_t CompressionInfo(PlugOutputBlock* block) {
  const AVCodec* encoder = FindEncoder();
  if (!encoder) return TN_ERR_NOT_FOUND;
  strcpy(block->reserved520, MOVIE_EXTENSION);
  snprintf(block->compression, sizeof block->compression, "%s", encoder->name);
  return TN_OK;
}

TN_PLUGIN_EXPORT int32_t TNMOVIEPLUGINENTRY(int32_t msg, const TnHostTable* host, void* data);

int32_t TNMOVIEPLUGINENTRY(int32_t msg, const TnHostTable* host, void* data) {
  (void)host;
  switch (msg) {
    case Plug_eInit:
      /* The encoders' chatter would fill the program's standard error. */
      av_log_set_level(AV_LOG_ERROR);
      return TN_OK;
    case Plug_eTerminate:
      Release(0);
      return TN_OK;
    case Plug_eCountFormats:
    case Plug_eDescribeFormat:
      return data ? Describe((PlugInfoBlock*)data, msg) : TN_ERR_BAD_RECORD;
    case Plug_eCompressionDialog:
      return TN_OK; /* nothing to set */
    case Plug_eCompressionInfo:
      return data ? CompressionInfo((PlugOutputBlock*)data) : TN_ERR_BAD_RECORD;
    case Plug_eBeginOutput: {
      if (!data) return TN_ERR_BAD_RECORD;
      const int32_t r = BeginMovie((const PlugOutputBlock*)data);
      if (r != TN_OK) gMovie.failed = 1;
      return r;
    }
    case Plug_eWriteImage: {
      if (!data) return TN_ERR_BAD_RECORD;
      const int32_t r = WriteFrame((const PlugOutputBlock*)data);
      if (r != TN_OK) gMovie.failed = 1;
      return r;
    }
    case Plug_eEndOutput:
      return EndMovie();
    default:
      return TN_OK;
  }
}
