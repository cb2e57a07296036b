/* The plug-in interface of Tarnvale 3D: the messages the host sends, the blocks it passes, the
 * table of host services and the exported math functions. Plain C; a plug-in is a shared library
 * with the extension .tno (object importer), .tni (still-image writer) or .tnm (movie writer) that
 * exports TN_PLUGIN_ABI and the entry point of its kind:
 *
 *   TN_PLUGIN_EXPORT const uint32_t TN_PLUGIN_ABI = TN_PLUGIN_ABI_VERSION;
 *   TN_PLUGIN_EXPORT int32_t TNIOPLUGINENTRY(int32_t msg, const TnHostTable* host, void* data);
 *
 * Build plug-ins with -fvisibility=hidden so that only these two names are exported. The host
 * loads a library through an open descriptor, where $ORIGIN names no folder: link libraries of
 * your own statically. No exception may leave the entry.
 * Every layout below is fixed: the asserts at the end pin each offset. */
#ifndef TN_PLUGIN_H
#define TN_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TN_PLUGIN_EXPORT __attribute__((visibility("default")))

/* The major version changes with any incompatible change; the host refuses another major. A new
 * minor only gives meaning to bytes that were reserved (and zero) before, so older minors load.
 * Minor 1: framesPerSecond. Minor 2: options. */
#define TN_PLUGIN_ABI_MAJOR 1u
#define TN_PLUGIN_ABI_MINOR 2u
#define TN_PLUGIN_ABI_VERSION ((TN_PLUGIN_ABI_MAJOR << 16) | TN_PLUGIN_ABI_MINOR)
#define TN_PLUGIN_ABI_MAJOR_OF(word) ((uint32_t)(word) >> 16)

/* Messages sent to the entry point. */
enum {
  Plug_eInit = 0,
  Plug_eTerminate = 1,
  Plug_eCountFormats = 2,
  Plug_eDescribeFormat = 3,
  Plug_eCompressionDialog = 7,
  Plug_eCompressionInfo = 8,
  Plug_eImport = 9,
  Plug_eBeginOutput = 11,
  Plug_eWriteImage = 12,
  Plug_eEndOutput = 13
};

/* Result codes of the host services and the entry point. */
enum {
  TN_OK = 0,
  TN_ERR_BAD_RECORD = 2,
  TN_ERR_WRONG_KIND = 6,
  TN_ERR_BAD_DOCUMENT = 7,
  TN_ERR_NULL_MESH = 8,
  TN_ERR_NO_MEMORY = 9,
  TN_ERR_BAD_FACE = 10,
  TN_ERR_NOT_VALID = 13,
  TN_ERR_NO_LISTS = 15,
  TN_ERR_BAD_INDEX = 16,
  TN_ERR_NOT_A_MESH = 19,
  TN_ERR_NOT_FOUND = 20,
  TN_ERR_CANCELLED = 24,
  TN_ERR_DISK_FULL = -34, /* a write found no room left on the disk (or the user's quota used up) */
  TN_ERR_IO = -36,        /* the operating system refused a read or write */
  TN_ERR_NO_PLUGIN = -43
};

/* Four-character codes, first character in the most significant byte. */
#define TN_FOURCC(a, b, c, d)                                                                        \
  (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | \
   (uint32_t)(uint8_t)(d))
#define TN_KIND_TRIMESH TN_FOURCC('t', 'm', 's', 'h')

/* Properties of HostSetMeshMaterial: levels are value / 255, colours 0x00RRGGBB. */
enum {
  TN_MAT_AMBIENT = 1,
  TN_MAT_AMBIENT_COLOR = 2,
  TN_MAT_DIFFUSE = 3,
  TN_MAT_DIFFUSE_COLOR = 4,
  TN_MAT_SPECULAR = 5,
  TN_MAT_SPECULAR_COLOR = 6,
  TN_MAT_TRANSPARENCY = 7,
  TN_MAT_TRANSPARENCY_COLOR = 8,
  TN_MAT_REFRACTION = 9, /* value x 0.01 */
  TN_MAT_SPEC_EXP_1 = 10,
  TN_MAT_SPEC_EXP_2 = 11,
  TN_MAT_SPEC_EXP_3 = 12,
  TN_MAT_REFLECTION = 13,
  TN_MAT_DEFAULTS = 14
};

#define TN_PATH_BYTES 260

/* Messages 2, 3 and 9; zero-filled by the host before each. */
typedef struct PlugInfoBlock {
  char filter[TN_PATH_BYTES]; /* 3: out, the file dialog's description; 9: in, the path */
  char name[TN_PATH_BYTES];   /* 3: out, the display name */
  char extension[32];         /* 3: out, the extension with its dot */
  int32_t number;             /* 2: out, the format count; 3: in, the format number */
  int32_t options;            /* 3: out, 1 when message 7 shows the format's options; 0: it has none */
  uint8_t reserved560[4];
  char path[TN_PATH_BYTES]; /* 9: in, the path again */
  uint8_t reserved824[272];
} PlugInfoBlock;

/* Messages 7, 8, 11, 12 and 13, for stills and movies. */
typedef struct PlugOutputBlock {
  char fileName[TN_PATH_BYTES]; /* movies: the output file's name */
  uint8_t reserved260[260];
  char reserved520[32]; /* movies: emptied before message 8 */
  int32_t formatIndex;  /* stills: the host's format index */
  uint8_t reserved556[8];
  char path[TN_PATH_BYTES]; /* stills: the output path with the format's extension; movies: the
                              movie's full path */
  uint8_t reserved824[12];
  char compression[TN_PATH_BYTES]; /* movies: written by the plug-in in message 8 */
  float dpi;                       /* 72 for movies */
  int32_t bitsPerPixel;            /* 32 */
  int32_t width;
  int32_t height;
  int32_t movieWord;     /* stills: 0; movies: the bytes of one row of the frame */
  int32_t rowsDelivered; /* stills: rows delivered before this message; movies: 0 */
  int32_t rowCount;      /* rows at pixels: 1 for stills, the height for movies */
  uint32_t reserved1124;
  uint32_t reserved1128;
  int32_t frame;          /* movies: the frame of message 12 */
  const uint32_t* pixels; /* 0x00RRGGBB words, row after row */
  float framesPerSecond;  /* movies: the document's frame rate, 0 when unknown; stills: 0 */
  uint8_t reserved1148[4];
} PlugOutputBlock;

/* The random seed of the math functions: three words changed by every draw. */
typedef struct TnRndSeed {
  uint32_t value;
  uint32_t counter;
  uint32_t accumulator;
} TnRndSeed;

/* The noise lookups and shaping curves, once over the system's tables and once over the real-time
 * kernel's. Integers keep their 32-bit meaning. */
typedef struct TnMathFunctions {
  int32_t (*mulhw)(int32_t a, int32_t b);
  uint32_t (*mulhwu)(uint32_t a, uint32_t b);
  void (*split1d)(double x, double* f, int32_t* n);
  void (*split1f)(double x, float* f, int32_t* n);
  void (*split2d)(double x, double y, double* fx, double* fy, int32_t* nx, int32_t* ny);
  void (*split2f)(double x, double y, float* fx, float* fy, int32_t* nx, int32_t* ny);
  uint32_t (*uiunoise1)(uint32_t a);
  uint32_t (*uiunoise2)(uint32_t a, uint32_t b);
  uint32_t (*uiunoise3)(uint32_t a, uint32_t b, uint32_t c);
  float (*urunoise1)(uint32_t a);
  float (*urunoise2)(uint32_t a, uint32_t b);
  float (*urunoise3)(uint32_t a, uint32_t b, uint32_t c);
  float (*urgnoise1)(uint32_t a);
  float (*urgnoise2)(uint32_t a, uint32_t b);
  float (*urgnoise3)(uint32_t a, uint32_t b, uint32_t c);
  float (*srgnoise1)(uint32_t a);
  float (*srgnoise2)(uint32_t a, uint32_t b);
  float (*srgnoise3)(uint32_t a, uint32_t b, uint32_t c);
  float (*pulse)(float x, float a, float b, float lo, float hi);
  float (*step)(float x, float a, float lo, float hi);
  float (*bstep)(float x, float a, float b, float lo, float hi);
  float (*smoothstep)(float x, float a, float b);
  double (*gammai)(double x, double g);
  double (*gamma)(double x, double g);
  double (*bias)(double t, double b);
  double (*gain)(double t, double g);
  double (*sinc1d)(double x);
  double (*sinc2d)(double a, double b);
  float (*sinc1f)(float x);
  float (*sinc2f)(float a, float b);
} TnMathFunctions;

#define TN_MATH_FUNCTION_COUNT 69u

typedef struct TnMathTable {
  uint32_t abi_version;
  uint32_t size_bytes;
  uint32_t function_count; /* 69 */
  uint32_t reserved;
  TnMathFunctions system; /* over the system's tables */
  int32_t (*random)(TnRndSeed* s);
  uint32_t (*randomu)(TnRndSeed* s);
  float (*randomr)(TnRndSeed* s);
  double (*randomlr)(TnRndSeed* s);
  uint8_t (*cointoss)(float p, TnRndSeed* s);
  uint32_t (*dice)(uint32_t n, TnRndSeed* s);
  double (*uniform1)(double x, TnRndSeed* s);
  double (*uniform2)(double a, double b, TnRndSeed* s);
  TnMathFunctions kernel; /* over the real-time kernel's tables */
  void (*cross)(const float a[3], const float b[3], float out[3]);
} TnMathTable;

/* Opaque handles: the open document and its objects. */
typedef struct TnDocument TnDocument;
typedef struct TnObject TnObject;

#define TN_HOST_SLOT_COUNT 46u

typedef int32_t (*TnHostReservedFn)(void);
typedef int32_t (*TnProgressFn)(const char* text, int32_t done, int32_t total);

typedef struct TnHostTable {
  uint32_t abi_version;
  uint32_t size_bytes;
  uint32_t slot_count; /* 46 */
  uint32_t reserved;
  const TnMathTable* math;
  const char* plugin_dir;                            /* the called library's folder, for files beside it */
  TnDocument* (*HostGetDocument)(void);              /* 0 */
  int32_t (*HostAllocate)(void** out, int32_t size); /* 1 */
  int32_t (*HostFree)(void* block);                  /* 2 */
  int32_t (*HostCountObjects)(TnDocument* doc, int32_t* out);                  /* 3 */
  int32_t (*HostCountElements)(TnDocument* doc, uint32_t kind, int32_t* out);  /* 4 */
  int32_t (*HostGetListItem)(TnDocument* doc, int32_t index, TnObject** out);  /* 5 */
  TnHostReservedFn HostReserved6;                                              /* 6 */
  TnHostReservedFn HostReserved7;                                              /* 7 */
  int32_t (*HostCreateObject)(TnDocument* doc, uint32_t kind, TnObject** out); /* 8 */
  int32_t (*HostDeleteObject)(TnDocument* doc, TnObject* object);              /* 9 */
  TnHostReservedFn HostReserved10;
  TnHostReservedFn HostReserved11;
  TnHostReservedFn HostReserved12;
  TnHostReservedFn HostReserved13;
  TnHostReservedFn HostReserved14;
  TnHostReservedFn HostReserved15;
  int32_t (*HostSetMeshMaterial)(TnDocument* doc, TnObject* mesh, int32_t property, int32_t value); /* 16 */
  TnHostReservedFn HostReserved17;
  TnHostReservedFn HostReserved18;
  TnHostReservedFn HostReserved19;
  TnHostReservedFn HostReserved20;
  TnHostReservedFn HostReserved21;
  TnHostReservedFn HostReserved22;
  TnHostReservedFn HostReserved23;
  int32_t (*HostClearImportList)(TnDocument* doc);            /* 24 */
  int32_t (*HostFinishImport)(TnDocument* doc);               /* 25 */
  int32_t (*HostFinishMesh)(TnDocument* doc, TnObject* mesh); /* 26 */
  int32_t (*HostAddTriangle)(TnDocument* doc, TnObject* mesh, int32_t* outFace, const float first[3],
                             const float second[3], const float third[3]); /* 27 */
  int32_t (*HostSetTriangleVertices)(TnDocument* doc, TnObject* mesh, int32_t face, const float first[3],
                                     const float second[3], const float third[3]); /* 28 */
  int32_t (*HostSetTriangleNormals)(TnDocument* doc, TnObject* mesh, int32_t face, const float first[3],
                                    const float second[3], const float third[3]); /* 29 */
  int32_t (*HostSetTriangleUV)(TnDocument* doc, TnObject* mesh, int32_t face, const float first[2],
                               const float second[2], const float third[2]); /* 30 */
  TnHostReservedFn HostReserved31;
  TnHostReservedFn HostReserved32;
  TnHostReservedFn HostReserved33;
  TnHostReservedFn HostReserved34;
  TnHostReservedFn HostReserved35;
  TnHostReservedFn HostReserved36;
  TnHostReservedFn HostReserved37;
  TnHostReservedFn HostReserved38;
  TnHostReservedFn HostReserved39;
  TnHostReservedFn HostReserved40;
  TnHostReservedFn HostReserved41;
  TnHostReservedFn HostReserved42;
  TnHostReservedFn HostReserved43;
  TnHostReservedFn HostNotFound; /* 44: always 20 */
  TnProgressFn HostProgress;     /* 45: 0 to go on, 24 when the user cancels */
} TnHostTable;

typedef int32_t (*TnPluginEntry)(int32_t msg, const TnHostTable* host, void* data);

#ifdef __cplusplus
#define TN_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define TN_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

#define TN_SLOT_AT(field, k) TN_STATIC_ASSERT(offsetof(TnHostTable, field) == 32 + 8 * (k), "slot " #k)

TN_STATIC_ASSERT(sizeof(PlugInfoBlock) == 1096, "info block size");
TN_STATIC_ASSERT(offsetof(PlugInfoBlock, name) == 260, "info name");
TN_STATIC_ASSERT(offsetof(PlugInfoBlock, extension) == 520, "info extension");
TN_STATIC_ASSERT(offsetof(PlugInfoBlock, number) == 552, "info number");
TN_STATIC_ASSERT(offsetof(PlugInfoBlock, options) == 556, "info options");
TN_STATIC_ASSERT(offsetof(PlugInfoBlock, path) == 564, "info path");
TN_STATIC_ASSERT(offsetof(PlugInfoBlock, reserved824) == 824, "info tail");

TN_STATIC_ASSERT(sizeof(PlugOutputBlock) == 1152, "output block size");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, reserved520) == 520, "output 520");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, formatIndex) == 552, "output format");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, path) == 564, "output path");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, compression) == 836, "output compression");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, dpi) == 1096, "output dpi");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, bitsPerPixel) == 1100, "output bits");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, width) == 1104, "output width");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, height) == 1108, "output height");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, movieWord) == 1112, "output movie word");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, rowsDelivered) == 1116, "output rows delivered");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, rowCount) == 1120, "output row count");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, reserved1124) == 1124, "output 1124");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, reserved1128) == 1128, "output 1128");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, frame) == 1132, "output frame");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, pixels) == 1136, "output pixels");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, framesPerSecond) == 1144, "output frames per second");
TN_STATIC_ASSERT(offsetof(PlugOutputBlock, reserved1148) == 1148, "output tail");

TN_STATIC_ASSERT(sizeof(TnRndSeed) == 12, "seed");
TN_STATIC_ASSERT(sizeof(TnMathFunctions) == 30 * 8, "math functions");
TN_STATIC_ASSERT(offsetof(TnMathTable, system) == 16, "math system");
TN_STATIC_ASSERT(offsetof(TnMathTable, random) == 16 + 30 * 8, "math random");
TN_STATIC_ASSERT(offsetof(TnMathTable, kernel) == 16 + 38 * 8, "math kernel");
TN_STATIC_ASSERT(offsetof(TnMathTable, cross) == 16 + 68 * 8, "math cross");
TN_STATIC_ASSERT(sizeof(TnMathTable) == 16 + 69 * 8, "math table size");

TN_STATIC_ASSERT(offsetof(TnHostTable, math) == 16, "host math");
TN_STATIC_ASSERT(offsetof(TnHostTable, plugin_dir) == 24, "host plugin dir");
TN_SLOT_AT(HostGetDocument, 0);
TN_SLOT_AT(HostAllocate, 1);
TN_SLOT_AT(HostFree, 2);
TN_SLOT_AT(HostCountObjects, 3);
TN_SLOT_AT(HostCountElements, 4);
TN_SLOT_AT(HostGetListItem, 5);
TN_SLOT_AT(HostReserved6, 6);
TN_SLOT_AT(HostCreateObject, 8);
TN_SLOT_AT(HostDeleteObject, 9);
TN_SLOT_AT(HostSetMeshMaterial, 16);
TN_SLOT_AT(HostClearImportList, 24);
TN_SLOT_AT(HostFinishImport, 25);
TN_SLOT_AT(HostFinishMesh, 26);
TN_SLOT_AT(HostAddTriangle, 27);
TN_SLOT_AT(HostSetTriangleVertices, 28);
TN_SLOT_AT(HostSetTriangleNormals, 29);
TN_SLOT_AT(HostSetTriangleUV, 30);
TN_SLOT_AT(HostReserved43, 43);
TN_SLOT_AT(HostNotFound, 44);
TN_SLOT_AT(HostProgress, 45);
TN_STATIC_ASSERT(sizeof(TnHostTable) == 32 + 8 * TN_HOST_SLOT_COUNT, "host table size");

#ifdef __cplusplus
}
#endif

#endif /* TN_PLUGIN_H */
