// Reading pictures from disk through ReadImageFile: a 4096 x 4096 24-bit BMP, the same picture
// as an uncompressed TIFF of many strips and as one LZW strip with the predictor. Reports
// megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/pictures/CImageFile.h"
#include "files/pictures/ReadImageFile.h"
#include "tests/support/PictureFixtures.h"

namespace {

constexpr int32_t kSide = 4096;

// A landscape-like picture: smooth gradients with a little noise, so LZW finds some repetition.
std::vector<uint8_t> Samples() {
  // 4096 x 4096 x 3 bytes, about 50 MB, in rows from the top without padding.
  std::vector<uint8_t> rgb(size_t(kSide) * kSide * 3);
  uint32_t seed = 7;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      // A linear congruential generator that relies on unsigned wrap-around. The noise, 0 to 3,
      // comes from bits 16 and 17, as the lowest bits of such a generator repeat after very short
      // periods.
      seed = seed * 1103515245u + 12345u;
      uint8_t noise = uint8_t((seed >> 16) & 3);
      uint8_t* p = &rgb[(size_t(y) * kSide + size_t(x)) * 3];
      // The divisors keep every channel in a byte without wrapping: red reaches 127 + 3 = 130,
      // green 120 + 127 = 247, and blue falls from 255 to 0.
      p[0] = uint8_t(y / 32 + noise);
      p[1] = uint8_t(120 + (x + y) / 64);
      p[2] = uint8_t(255 - y / 16);
    }
  return rgb;
}

// Writes the three pictures once from the same samples and deletes the folder with all its
// contents when destroyed.
struct Files {
  std::string folder, bmp, stripsTiff, lzwTiff;
  Files() {
    folder = (std::filesystem::temp_directory_path() / "tarnvale-picture-bench").string();
    std::filesystem::create_directories(folder);
    bmp = folder + "/picture.bmp";
    stripsTiff = folder + "/strips.tif";
    lzwTiff = folder + "/lzw.tif";
    std::vector<uint8_t> rgb = Samples();
    CImage picture(kSide, kSide);
    // Packs red, green and blue into one word with red highest: 130, 247, 0 becomes 0x82F700. This
    // has to come before the samples are moved into the TIFF description below.
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i)
      picture.Pixels()[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    CImageFile(CFileSp(bmp)).WriteBMP(picture, true);
    fixtures::Tiff t;
    t.width = t.height = kSide;
    t.samples = std::move(rgb);
    // 16 rows a strip makes 256 strips of 196,608 bytes.
    t.rowsPerStrip = 16;
    Write(stripsTiff, fixtures::MakeTiff(t));
    t.rowsPerStrip = 0;
    // In TIFF, compression 5 is LZW and predictor 2 stores differences between horizontal
    // neighbours. The samples are still those of the first TIFF.
    t.compression = 5;
    t.predictor = 2;
    Write(lzwTiff, fixtures::MakeTiff(t));
  }
  ~Files() { std::filesystem::remove_all(folder); }
  static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a benchmark opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

// The files are made on the first call, which happens while ReadPicture's arguments are evaluated
// and thus outside the timed loop. The static object removes them at normal program exit.
const Files& TheFiles() {
  static Files files;
  return files;
}

void ReadPicture(benchmark::State& state, const std::string& path, int32_t type) {
  CFileSp spec(path);
  for (auto _ : state) {
    // A new, empty pointer per iteration, so releasing the picture is part of the time measured.
    std::unique_ptr<CImage> picture;
    if (ReadImageFile(spec, type, picture) != 0) {
      state.SkipWithError("the picture did not read");
      break;
    }
    benchmark::DoNotOptimize(picture->Pixels());
  }
  // One iteration reads 16.78 megapixels; kIsRate divides the total by the elapsed time, so 20
  // iterations in one second show about 335.5.
  state.counters["Mpx/s"] = benchmark::Counter(double(kSide) * kSide / 1e6 * double(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

void BM_ReadBmp24(benchmark::State& state) { ReadPicture(state, TheFiles().bmp, kPictureBmp); }
void BM_ReadTiffStrips(benchmark::State& state) { ReadPicture(state, TheFiles().stripsTiff, kPictureTiff); }
void BM_ReadTiffLzwPredictor(benchmark::State& state) {
  ReadPicture(state, TheFiles().lzwTiff, kPictureTiff);
}

BENCHMARK(BM_ReadBmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTiffStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTiffLzwPredictor)->Unit(benchmark::kMillisecond);

}  // namespace
