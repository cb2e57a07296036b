/* A test plug-in, built in several variants (see tests.cmake): a scripted mesh importer, a
 * still-image writer, a movie writer, and libraries the host must refuse. Every message it gets
 * is appended, with the working directory, to <plugin folder>/<LOG_NAME>.log. */
#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "plugins/include/tn_partial.h"
#include "plugins/include/tn_plugin.h"

#ifndef ABI_WORD
/* A build that defines ABI_WORD exports that value in place of the header's version, and one that
   defines NO_ABI exports no version word. */
#define ABI_WORD TN_PLUGIN_ABI_VERSION
#endif
#ifndef INIT_RESULT
#define INIT_RESULT 0
#endif

#ifndef NO_ABI
TN_PLUGIN_EXPORT const uint32_t TN_PLUGIN_ABI = ABI_WORD;
#endif

typedef struct Format {
  const char* filter;
  const char* name;
  const char* extension;
} Format;

/* FORMATS is the build's list of initialisers. Its order is the numbering the host uses when it
   asks for a format by index, and the count below follows from its length. */
static const Format kFormats[] = {FORMATS};
static const int32_t kFormatCount = (int32_t)(sizeof kFormats / sizeof kFormats[0]);

static FILE* OpenLog(const TnHostTable* host, const char* suffix) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s%s", host->plugin_dir, LOG_NAME, suffix);
  return fopen(path, "a");
}

static void Log(const TnHostTable* host, const char* format, ...) __attribute__((format(printf, 2, 3)));

/* A log that cannot be opened drops the line and changes no answer. The file is opened for append
   and closed again for each line, so what was logged just before a raise() is already written out
   when the process dies. */
static void Log(const TnHostTable* host, const char* format, ...) {
  FILE* f = OpenLog(host, ".log");
  if (!f) return;
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}

#ifdef QUERY_FAULT
/* Whether this process tries the library for the program (started with --check-plugin). */
static int InTry(void) {
  FILE* f = fopen("/proc/self/cmdline", "rb");
  if (!f) return 0;
  char args[4096];
  const size_t n = fread(args, 1, sizeof args - 1, f);
  fclose(f);
  args[n] = '\0';
  /* The arguments lie one after another, each ended by a zero byte, so a step is the text's length
     plus one. For "prog", "--check-plugin", "x" the starts are 0, 5 and 20. */
  for (size_t at = 0; at < n; at += strlen(args + at) + 1)
    if (strcmp(args + at, "--check-plugin") == 0) return 1;
  return 0;
}
#endif

/* The block's number goes both ways: the count message writes it, the describe message reads it as
   the index of the wanted format. */
static int32_t DescribeFormats(int32_t msg, void* data) {
  PlugInfoBlock* block = (PlugInfoBlock*)data;
  if (msg == Plug_eCountFormats) {
#ifdef QUERY_FAULT
    /* A damaged writer whose fault no try foresees: it faults when asked for its formats anywhere
     * but in its try. */
    if (!InTry()) raise(SIGSEGV);
#endif
    block->number = kFormatCount;
    return 0;
  }
  /* With two formats the indexes 0 and 1 are described, while -1 and 2 are answered with 16 and
     leave the block as it was. */
  if (block->number < 0 || block->number >= kFormatCount) return 16;
  const Format* f = &kFormats[block->number];
  /* Each copy stops one byte short of its field and leaves that last byte as the caller had it, so
     the end of a text that fills the field rests on a block zeroed beforehand. */
  strncpy(block->filter, f->filter, sizeof block->filter - 1);
  strncpy(block->name, f->name, sizeof block->name - 1);
  strncpy(block->extension, f->extension, sizeof block->extension - 1);
#ifdef DIALOG_FPS
  /* The writer with a dialog says its formats have options. */
  block->options = 1;
#endif
  return 0;
}

/* ---- the importer: one command per line of the file to import --------------------------- */

/* A point of three numbers, or "-" for none. */
static const float* ReadPoint(char** cursor, float* out, int n) {
  /* Goes on in the line that Import began to split, through the shared cursor. A "-" uses up one
     token whatever n is, so the points after it are still read from their right places. */
  char* token = strtok_r(NULL, " \t\r\n", cursor);
  if (!token || strcmp(token, "-") == 0) return NULL;
  out[0] = strtof(token, NULL);
  for (int k = 1; k < n; ++k) {
    token = strtok_r(NULL, " \t\r\n", cursor);
    /* Numbers missing at the end of a line count as zero: "1 2" read with n = 3 gives 1, 2, 0. */
    out[k] = token ? strtof(token, NULL) : 0.0f;
  }
  return out;
}

/* Base 0 takes decimal, hexadecimal and octal, so "0x10" is 16 and "010" is 8. A missing token
   gives 0. */
static int32_t NextInt(char** cursor) {
  char* token = strtok_r(NULL, " \t\r\n", cursor);
  return token ? (int32_t)strtol(token, NULL, 0) : 0;
}

static void KeptPath(const TnHostTable* host, char* path, size_t size) {
  snprintf(path, size, "%s/%s.kept", host->plugin_dir, LOG_NAME);
}

/* Runs the script against the host's functions, with mesh as the current object carried from line
   to line. A failed host call is logged and the script goes on, so one script can record several
   refusals. The loop ends at the end of the file or once result is not 0. */
static int32_t Import(const TnHostTable* host, PlugInfoBlock* block) {
  Log(host, "path %s again %s", block->filter, block->path);
  FILE* script = fopen(block->filter, "r");
  if (!script) return 2;
  TnDocument* doc = host->HostGetDocument();
  TnObject* mesh = NULL;
  char line[512];
  int32_t result = 0;
  while (result == 0 && fgets(line, sizeof line, script)) {
    char* cursor = NULL;
    const char* command = strtok_r(line, " \t\r\n", &cursor);
    if (!command) continue;
    int32_t r = 0;
    float a[3], b[3], c[3];
    if (strcmp(command, "clear") == 0) {
      r = host->HostClearImportList(doc);
    } else if (strcmp(command, "create") == 0) {
      const char* kind = strtok_r(NULL, " \t\r\n", &cursor);
      TnObject* made = NULL;
      r = host->HostCreateObject(doc, kind ? TN_FOURCC(kind[0], kind[1], kind[2], kind[3]) : 0, &made);
      /* A failed create keeps the earlier mesh as the current one. */
      if (r == 0) mesh = made;
    } else if (strcmp(command, "tri") == 0) {
      /* The points are read in statements of their own because each read moves the cursor, and C
         does not fix the order in which a call's arguments are evaluated. */
      const float* p = ReadPoint(&cursor, a, 3);
      const float* q = ReadPoint(&cursor, b, 3);
      const float* s = ReadPoint(&cursor, c, 3);
      /* Starts at -1 so that the log shows whether the host stored an index. */
      int32_t face = -1;
      r = host->HostAddTriangle(doc, mesh, &face, p, q, s);
      Log(host, "face %d", face);
    } else if (strcmp(command, "verts") == 0 || strcmp(command, "normals") == 0) {
      const int32_t face = NextInt(&cursor);
      const float* p = ReadPoint(&cursor, a, 3);
      const float* q = ReadPoint(&cursor, b, 3);
      const float* s = ReadPoint(&cursor, c, 3);
      r = command[0] == 'v' ? host->HostSetTriangleVertices(doc, mesh, face, p, q, s)
                            : host->HostSetTriangleNormals(doc, mesh, face, p, q, s);
    } else if (strcmp(command, "uv") == 0) {
      const int32_t face = NextInt(&cursor);
      const float* p = ReadPoint(&cursor, a, 2);
      const float* q = ReadPoint(&cursor, b, 2);
      const float* s = ReadPoint(&cursor, c, 2);
      r = host->HostSetTriangleUV(doc, mesh, face, p, q, s);
    } else if (strcmp(command, "material") == 0) {
      const int32_t property = NextInt(&cursor);
      r = host->HostSetMeshMaterial(doc, mesh, property, NextInt(&cursor));
    } else if (strcmp(command, "finishmesh") == 0) {
      r = host->HostFinishMesh(doc, mesh);
    } else if (strcmp(command, "finish") == 0) {
      r = host->HostFinishImport(doc);
    } else if (strcmp(command, "delete") == 0) {
      r = host->HostDeleteObject(doc, mesh);
      /* The pointer is dropped whatever the host answered; later commands pass null until another
         one sets mesh. */
      mesh = NULL;
    } else if (strcmp(command, "null") == 0) {
      mesh = NULL;
    } else if (strcmp(command, "count") == 0) {
      int32_t n = -1;
      r = host->HostCountObjects(doc, &n);
      Log(host, "objects %d", n);
    } else if (strcmp(command, "item") == 0) {
      /* Starts as some pointer that is not null, so "null" in the log means that the host itself
         stored null. */
      TnObject* item = (TnObject*)host;
      r = host->HostGetListItem(doc, NextInt(&cursor), &item);
      Log(host, "item %s", item ? "set" : "null");
    } else if (strcmp(command, "many") == 0) {
      const int32_t n = NextInt(&cursor);
      const float p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, s[3] = {0, 1, 0};
      /* Stops at the first failure, whose code is the one logged. The mesh of the last round stays
         current for the lines that follow. */
      for (int32_t i = 0; i < n && r == 0; ++i) {
        r = host->HostCreateObject(doc, TN_KIND_TRIMESH, &mesh);
        if (r == 0) r = host->HostAddTriangle(doc, mesh, NULL, p, q, s);
        if (r == 0) r = host->HostFinishMesh(doc, mesh);
      }
    } else if (strcmp(command, "keep") == 0) {
      char path[4096];
      KeptPath(host, path, sizeof path);
      FILE* f = fopen(path, "w");
      if (f) {
        /* The pointer's value is kept in a file so that a later import, even in another process,
           can hand it back to the host with "usekept". */
        fprintf(f, "%p\n", (void*)mesh);
        fclose(f);
      }
    } else if (strcmp(command, "usekept") == 0) {
      char path[4096];
      KeptPath(host, path, sizeof path);
      FILE* f = fopen(path, "r");
      void* kept = NULL;
      if (f) {
        if (fscanf(f, "%p", &kept) != 1) kept = NULL;
        fclose(f);
      }
      mesh = (TnObject*)kept;
    } else if (strcmp(command, "progress") == 0) {
      const int32_t done = NextInt(&cursor);
      r = host->HostProgress("importing", done, NextInt(&cursor));
      /* An answer other than 0 from the progress call ends the import and becomes its result,
         unlike the other host calls. */
      if (r != 0) result = r;
    } else if (strcmp(command, "notfound") == 0) {
      r = host->HostNotFound();
    } else if (strcmp(command, "return") == 0) {
      /* r stays 0 here, so "return 7" is logged as "return 0" and ends the import with 7, while
         "return 0" lets the script go on. */
      result = NextInt(&cursor);
    }
    Log(host, "%s %d", command, r);
  }
  fclose(script);
  return result;
}

/* ---- the writers ------------------------------------------------------------------------- */

static FILE* gOutput;
#ifdef FAULT_WRITE
/* The name made at begin is needed again for the rename at end, which arrives as a separate call. */
static char gPartial[TN_PATH_BYTES + TN_PARTIAL_EXTRA];
static int gWrites;
#endif

/* Order counts, as each step multiplies the sum before adding: pixels 2 and 3 give 2 * 31 + 3 =
   65, swapped they give 95. Null pixels give 0. */
static unsigned long Checksum(const uint32_t* pixels, int64_t count) {
  unsigned long sum = 0;
  for (int64_t i = 0; pixels && i < count; ++i) sum = sum * 31u + pixels[i];
  return sum;
}

static void LogFields(const TnHostTable* host, const char* what, const PlugOutputBlock* b) {
  /* The movie tests search the log for pieces of this text, such as "size 6x4 word 24 delivered 0
     rows 4", so wording and field order must change together with them. */
  Log(host,
      "%s dpi %.1f bits %d size %dx%d word %d delivered %d rows %d r1124 %u r1128 %u frame %d pixels %s",
      what, (double)b->dpi, b->bitsPerPixel, b->width, b->height, b->movieWord, b->rowsDelivered, b->rowCount,
      b->reserved1124, b->reserved1128, b->frame, b->pixels ? "set" : "null");
}

static int32_t Output(const TnHostTable* host, int32_t msg, PlugOutputBlock* b) {
#ifdef REFUSE_MESSAGE
  /* A writer that answers one output message with REFUSE_RESULT, before it does anything. */
  if (msg == REFUSE_MESSAGE) {
    Log(host, "refused %d", msg);
    /* The file is closed even though the end is refused, so that it does not stay open into the
       next output. */
    if (msg == Plug_eEndOutput && gOutput) {
      fclose(gOutput);
      gOutput = NULL;
    }
    return REFUSE_RESULT;
  }
#endif
  switch (msg) {
    case Plug_eCompressionDialog:
#ifdef DIALOG_FPS
      /* A writer whose dialog tries to set another frame rate. */
      b->framesPerSecond = DIALOG_FPS;
#endif
      return 0;
    case Plug_eCompressionInfo:
      /* Logged before the field is overwritten below, to show what the host had put there. */
      Log(host, "text520 [%s]", b->reserved520);
      strcpy(b->compression, "Plain frames, no compression");
#ifdef MOVIE_EXTENSION
      strcpy(b->reserved520, MOVIE_EXTENSION);
#endif
      return 0;
    case Plug_eBeginOutput:
      LogFields(host, "begin", b);
      Log(host, "index %d path %s", b->formatIndex, b->path);
#ifdef FAULT_WRITE
      /* Written beside the destination under a partial name, as the shipped writers do. */
      if (b->path[0]) {
        const int fd = TnCreatePartialFile(b->path, gPartial, sizeof gPartial);
        gOutput = fd >= 0 ? fdopen(fd, "wb") : NULL;
      }
#else
      if (b->path[0]) gOutput = fopen(b->path, "wb");
#endif
      /* An empty path opens nothing and still succeeds; the frames that follow are then logged but
         not stored. A path that cannot be opened is answered with 2. */
      return b->path[0] && !gOutput ? 2 : 0;
    case Plug_eWriteImage: {
      /* Logged ahead of the fault below, so the frame that faults is counted in the log too. */
      LogFields(host, "write", b);
#ifdef FAULT_WRITE
      /* A writer that faults at the FAULT_WRITE-th frame it is given: never in a try of one frame. */
      if (++gWrites == FAULT_WRITE) raise(SIGSEGV);
#endif
      /* Widened before multiplying so that large pictures do not overflow 32 bits. A movie frame
         of 6 x 4 sent whole gives 24 pixels, or 96 bytes, appended after the frame before it. */
      const int64_t count = (int64_t)b->width * b->rowCount;
      Log(host, "checksum %lu", Checksum(b->pixels, count));
      if (gOutput && b->pixels) fwrite(b->pixels, sizeof(uint32_t), (size_t)count, gOutput);
      return 0;
    }
    case Plug_eEndOutput:
      /* Closing flushes the buffered pixels, so it comes before the rename that gives the file its
         final name. */
      if (gOutput) fclose(gOutput);
#ifdef FAULT_WRITE
      if (gOutput && rename(gPartial, b->path) != 0) return -36;
#endif
      gOutput = NULL;
      return 0;
    default:
      return 0;
  }
}

TN_PLUGIN_EXPORT int32_t ENTRY(int32_t msg, const TnHostTable* host, void* data);

int32_t ENTRY(int32_t msg, const TnHostTable* host, void* data) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) strcpy(cwd, "?");
  /* Logged before the message is acted on, so a message that faults or is refused still leaves its
     line. The host table is read here for every message and so must not be null. */
  Log(host, "msg %d cwd %s slots %u abi %u", msg, cwd, host->slot_count, host->abi_version);
  switch (msg) {
    case Plug_eInit:
      return INIT_RESULT;
    case Plug_eCountFormats:
      return DescribeFormats(msg, data);
    case Plug_eDescribeFormat:
      Log(host, "describe %d", ((PlugInfoBlock*)data)->number);
      return DescribeFormats(msg, data);
    case Plug_eImport:
      return Import(host, (PlugInfoBlock*)data);
    case Plug_eCompressionDialog:
    case Plug_eCompressionInfo:
    case Plug_eBeginOutput:
    case Plug_eWriteImage:
    case Plug_eEndOutput:
      return Output(host, msg, (PlugOutputBlock*)data);
    /* Messages without a case of their own are logged and answered with success. */
    default:
      return 0;
  }
}
