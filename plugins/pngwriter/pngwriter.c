/* The PNG writer: a still-image plug-in that writes the rows of a render to disk as an 8-bit RGB
 * PNG file. Message 11 opens a partial file beside the destination and writes the header, each message
 * 12 one row, and 13 finishes the file and puts it in the destination's place when every row
 * came; otherwise the file goes and a picture that was there before stays. A write that finds the
 * disk full answers -34.
 * libpng reports errors by a long jump; each jump lands in the function that called libpng, so
 * no jump ever leaves the entry point. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plugins/include/tn_partial.h"
#include "plugins/include/tn_plugin.h"

TN_PLUGIN_EXPORT const uint32_t TN_PLUGIN_ABI = TN_PLUGIN_ABI_VERSION;

/* Metres per inch, for the pixels-per-metre of the pHYs chunk. */
#define METRES_PER_INCH 0.0254

/* One picture is written at a time; the host sends its messages in order, from one thread, and
 * gives the entry no place of its own to keep it between them. */
typedef struct PngOutput {
  FILE* file;
  png_structp png;
  png_infop info;
  png_bytep row; /* one RGB row */
  int32_t width;
  int32_t height;
  int32_t rowsWritten;
  int started;                                    /* the partial file exists */
  int writeErrno;                                 /* why the last failed write failed, else 0 */
  char path[TN_PATH_BYTES];                       /* the destination */
  char partial[TN_PATH_BYTES + TN_PARTIAL_EXTRA]; /* the picture while it is written */
} PngOutput;

static PngOutput gOutput;

/* A failed write in the plug-in's words: a full disk is named as such, anything else is -36. */
static int32_t WriteFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? TN_ERR_DISK_FULL : TN_ERR_IO;
}

/* Frees everything; the partial file is removed unless the picture was finished (and renamed). */
static void Release(void) {
  if (gOutput.png) png_destroy_write_struct(&gOutput.png, &gOutput.info);
  if (gOutput.file) fclose(gOutput.file);
  if (gOutput.started) unlink(gOutput.partial);
  free(gOutput.row);
  memset(&gOutput, 0, sizeof gOutput);
}

/* A new file beside the destination. A destination that is there and no plain file (a device, a
 * pipe) is refused without opening it: an open could wait for a reader for good. The host
 * follows links before the path comes here. */
static int32_t CreatePartialFile(void) {
  struct stat st;
  if (lstat(gOutput.path, &st) == 0 && !S_ISREG(st.st_mode)) return TN_ERR_IO;
  const int fd = TnCreatePartialFile(gOutput.path, gOutput.partial, sizeof gOutput.partial);
  if (fd < 0) return WriteFailure(errno);
  gOutput.started = 1; /* from here on a failure removes the partial file */
  gOutput.file = fdopen(fd, "wb");
  if (!gOutput.file) {
    close(fd);
    return TN_ERR_IO;
  }
  return TN_OK;
}

/* Errors answer through the result; libpng's warnings are of no use to the user. */
static void IgnoreWarning(png_structp png, png_const_charp message) {
  (void)png;
  (void)message;
}

static void StopOnError(png_structp png, png_const_charp message) {
  (void)message;
  png_longjmp(png, 1);
}

/* libpng's bytes go through here rather than its own stdio calls, so that a failed write keeps
 * the system's reason for the answer. */
static void WriteBytes(png_structp png, png_bytep data, size_t length) {
  if (fwrite(data, 1, length, gOutput.file) != length) {
    gOutput.writeErrno = errno;
    png_error(png, "write error");
  }
}

static void FlushBytes(png_structp png) {
  if (fflush(gOutput.file) != 0) {
    gOutput.writeErrno = errno;
    png_error(png, "write error");
  }
}

/* The answer for a jump out of libpng: the write's reason when a write failed. */
static int32_t JumpFailure(void) { return gOutput.writeErrno ? WriteFailure(gOutput.writeErrno) : TN_ERR_IO; }

static int32_t Begin(const PlugOutputBlock* block) {
  Release();
  if (block->bitsPerPixel != 32 || block->width <= 0 || block->height <= 0 || block->rowCount != 1 ||
      block->path[0] == '\0' || memchr(block->path, '\0', sizeof block->path) == NULL)
    return TN_ERR_BAD_RECORD;
  /* libpng's own limit; beyond it the header call would fail anyway. */
  if (block->width > 1000000 || block->height > 1000000) return TN_ERR_BAD_RECORD;
  gOutput.row = (png_bytep)malloc((size_t)block->width * 3u);
  if (!gOutput.row) return TN_ERR_NO_MEMORY;
  gOutput.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, StopOnError, IgnoreWarning);
  gOutput.info = gOutput.png ? png_create_info_struct(gOutput.png) : NULL;
  if (!gOutput.info) {
    Release();
    return TN_ERR_NO_MEMORY;
  }
  memcpy(gOutput.path, block->path, sizeof gOutput.path);
  const int32_t created = CreatePartialFile();
  if (created != TN_OK) {
    Release();
    return created;
  }
  gOutput.width = block->width;
  gOutput.height = block->height;
  if (setjmp(png_jmpbuf(gOutput.png))) {
    const int32_t failed = JumpFailure();
    Release();
    return failed;
  }
  png_set_write_fn(gOutput.png, NULL, WriteBytes, FlushBytes);
  png_set_IHDR(gOutput.png, gOutput.info, (png_uint_32)block->width, (png_uint_32)block->height, 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (block->dpi > 0.0f) {
    const png_uint_32 perMetre = (png_uint_32)((double)block->dpi / METRES_PER_INCH + 0.5);
    png_set_pHYs(gOutput.png, gOutput.info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(gOutput.png, gOutput.info);
  return TN_OK;
}

static int32_t WriteRow(const PlugOutputBlock* block) {
  if (!gOutput.png) return TN_ERR_BAD_RECORD;
  if (!block->pixels || block->width != gOutput.width || block->rowsDelivered != gOutput.rowsWritten ||
      gOutput.rowsWritten >= gOutput.height)
    return TN_ERR_BAD_RECORD;
  for (int32_t x = 0; x < gOutput.width; ++x) {
    const uint32_t pixel = block->pixels[x];
    gOutput.row[3 * x] = (png_byte)(pixel >> 16);
    gOutput.row[3 * x + 1] = (png_byte)(pixel >> 8);
    gOutput.row[3 * x + 2] = (png_byte)pixel;
  }
  if (setjmp(png_jmpbuf(gOutput.png))) return JumpFailure();
  png_write_row(gOutput.png, gOutput.row);
  ++gOutput.rowsWritten;
  return TN_OK;
}

static int32_t WriteEnd(void) {
  if (setjmp(png_jmpbuf(gOutput.png))) return JumpFailure();
  png_write_end(gOutput.png, gOutput.info);
  return TN_OK;
}

static int32_t End(void) {
  int32_t result = TN_OK;
  const int complete = gOutput.png && gOutput.rowsWritten == gOutput.height;
  if (complete) result = WriteEnd();
  /* The data is on disk only once the close succeeded. */
  if (gOutput.file) {
    FILE* file = gOutput.file;
    gOutput.file = NULL;
    if (fclose(file) != 0 && result == TN_OK) result = WriteFailure(errno);
  }
  /* Only a finished picture takes the destination's place; a renamed file is no longer partial. */
  if (complete && result == TN_OK && gOutput.started) {
    if (rename(gOutput.partial, gOutput.path) == 0)
      gOutput.started = 0;
    else
      result = WriteFailure(errno);
  }
  Release();
  return result;
}

static int32_t DescribeFormat(int32_t msg, PlugInfoBlock* block) {
  if (msg == Plug_eCountFormats) {
    block->number = 1;
    return TN_OK;
  }
  if (block->number != 0) return TN_ERR_BAD_INDEX;
  strcpy(block->filter, "PNG image");
  strcpy(block->name, "PNG");
  strcpy(block->extension, ".png");
  return TN_OK;
}

TN_PLUGIN_EXPORT int32_t TNIMAGEPLUGINENTRY(int32_t msg, const TnHostTable* host, void* data);

int32_t TNIMAGEPLUGINENTRY(int32_t msg, const TnHostTable* host, void* data) {
  (void)host;
  switch (msg) {
    case Plug_eCountFormats:
    case Plug_eDescribeFormat:
      return data ? DescribeFormat(msg, (PlugInfoBlock*)data) : TN_ERR_BAD_RECORD;
    case Plug_eBeginOutput:
      return data ? Begin((const PlugOutputBlock*)data) : TN_ERR_BAD_RECORD;
    case Plug_eWriteImage:
      return data ? WriteRow((const PlugOutputBlock*)data) : TN_ERR_BAD_RECORD;
    case Plug_eEndOutput:
      return End();
    case Plug_eTerminate:
      Release();
      return TN_OK;
    default:
      return TN_OK;
  }
}
