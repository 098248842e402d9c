/*
 * Builds test input files as bytes in memory and writes each with writeFile into tempDir(),
 * returning the path. writeSprite lays out the header, one row of 'x' per line and the footer;
 * writeWav puts a RIFF header for 22050 Hz mono 16-bit PCM before a square wave.
 */
#include "TestFiles.h"

#include <cstdint>
#include <fstream>

#include "LogCapture.h"

namespace zp_test {

std::string writeFile(const std::string& name, const std::string& text) {
  const std::string path = tempDir() + "/" + name;
  // Binary mode leaves '\n' untranslated; the temporary stream overwrites any file of that name
  // and is closed at the end of the statement.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string writeSprite(const std::string& name, int width, int height) {
  std::string text = "<HEADER>\nframes 1\nwidth " + std::to_string(width) + "\nheight " + std::to_string(height) +
                     "\ncolor white\n</HEADER>\n<BODY>\n";
  for (int y = 0; y < height; y++) text += std::string(static_cast<size_t>(width), 'x') + "\n";
  text += "end\n</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n";
  return writeFile(name, text);
}

std::string writeWav(const std::string& name, float seconds) {
  const uint32_t rate = 22050;
  // 3 seconds give 66150 samples and 132300 data bytes; a fraction of a sample is dropped.
  const uint32_t samples = static_cast<uint32_t>(seconds * rate);
  const uint32_t data_bytes = samples * 2;
  std::string bytes;
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; i++) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  bytes += "RIFF";
  // The RIFF size counts all after these eight bytes: "WAVE", the 24-byte fmt chunk and the data
  // chunk's 8-byte head make 36, plus the samples.
  put(36 + data_bytes, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  // Bytes per second and, next, bytes per frame: one channel of two bytes.
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(data_bytes, 4);
  // The value flips every 50 samples between 0x2000 and 0xe000, +8192 and -8192 as signed 16-bit,
  // one period per 100 samples, about 220 Hz.
  for (uint32_t i = 0; i < samples; i++) put((i / 50) % 2 ? 0x2000 : 0xe000, 2);
  return writeFile(name, bytes);
}

}  // namespace zp_test
