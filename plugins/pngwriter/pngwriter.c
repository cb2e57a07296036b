/* The PNG writer: a still-image plug-in that writes the rows of a render to disk as an 8-bit RGB
 * PNG file. Message 11 opens the file and writes the header, each message 12 one row, and 13
 * finishes the file when every row came, else only closes it (the host deletes a partial file).
 * libpng reports errors by a long jump; each jump lands in the function that called libpng, so
 * no jump ever leaves the entry point. */
#define _POSIX_C_SOURCE 200809L
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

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
} PngOutput;

static PngOutput gOutput;

static void Release(void) {
  if (gOutput.png) png_destroy_write_struct(&gOutput.png, &gOutput.info);
  if (gOutput.file) fclose(gOutput.file);
  free(gOutput.row);
  memset(&gOutput, 0, sizeof gOutput);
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
  gOutput.file = fopen(block->path, "wb");
  if (!gOutput.file) {
    Release();
    return TN_ERR_IO;
  }
  gOutput.width = block->width;
  gOutput.height = block->height;
  if (setjmp(png_jmpbuf(gOutput.png))) {
    /* The host hears of no picture, so it deletes nothing: the file begun here goes here, when it
     * is a plain file (never a device that was named). */
    struct stat st;
    const int plain = fstat(fileno(gOutput.file), &st) == 0 && S_ISREG(st.st_mode);
    Release();
    if (plain) remove(block->path);
    return TN_ERR_IO;
  }
  png_init_io(gOutput.png, gOutput.file);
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
  if (setjmp(png_jmpbuf(gOutput.png))) return TN_ERR_IO;
  png_write_row(gOutput.png, gOutput.row);
  ++gOutput.rowsWritten;
  return TN_OK;
}

static int32_t WriteEnd(void) {
  if (setjmp(png_jmpbuf(gOutput.png))) return TN_ERR_IO;
  png_write_end(gOutput.png, gOutput.info);
  return TN_OK;
}

static int32_t End(void) {
  int32_t result = TN_OK;
  if (gOutput.png && gOutput.rowsWritten == gOutput.height) result = WriteEnd();
  /* The data is on disk only once the close succeeded. */
  if (gOutput.file) {
    FILE* file = gOutput.file;
    gOutput.file = NULL;
    if (fclose(file) != 0 && result == TN_OK) result = TN_ERR_IO;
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
