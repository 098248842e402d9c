/*
 * Tests the resource manager's sounds and music on WAV files generated into zp_test::tempDir:
 * loading, playing, looping, pausing and stopping, the slot limits, labels, reuse after a restart,
 * and running with no audio device. The Audio fixture starts the manager before each test and
 * shuts it down after, inside the log capture of LogCapture. Tests mark how many lines were logged
 * before the step under test and compare only the lines after that mark with messagesSince, so
 * earlier output never enters an expectation.
 */
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Music.h"
#include "ResourceManager.h"
#include "Sound.h"

namespace {

using Lines = std::vector<std::string>;

// A mono 16-bit PCM WAV file of a square wave, long enough to be still playing
// when a test looks at it.
std::string writeWav(const std::string& name, int seconds = 3) {
  // With the default 3 seconds this gives 66150 samples and 132300 data bytes, since each mono
  // 16-bit sample takes 2 bytes.
  const uint32_t rate = 22050;
  const uint32_t samples = rate * static_cast<uint32_t>(seconds);
  const uint32_t data_bytes = samples * 2;
  std::string bytes;
  // Appends value little-endian, lowest byte first, in size bytes; put(16, 2) appends 0x10 then
  // 0x00, as WAV fields are stored.
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; i++) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  bytes += "RIFF";
  // The RIFF size counts every byte after these first 8: 4 for "WAVE", 24 for the fmt chunk (8 of
  // header, 16 of body) and 8 for the data header, so 36 plus the samples.
  put(36 + data_bytes, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  // Byte rate is rate × 2 bytes per frame; the block align of 2 and 16 bits per sample that follow
  // match the mono 16-bit layout.
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(data_bytes, 4);
  // The value flips every 50 samples, a 100-sample period (220.5 Hz at 22050); read as signed
  // 16-bit, 0x2000 and 0xe000 are +8192 and -8192.
  for (uint32_t i = 0; i < samples; i++) put((i / 50) % 2 ? 0x2000 : 0xe000, 2);
  const std::string path = zp_test::tempDir() + "/" + name;
  // The temporary stream is closed at the end of the statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string writeText(const std::string& name, const std::string& text) {
  const std::string path = zp_test::tempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

class Audio : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_EQ(rm().startUp(), 0);
  }
  void TearDown() override {
    rm().shutDown();
    LogCapture::TearDown();
  }
  static zp::ResourceManager& rm() { return zp::ResourceManager::getInstance(); }

  // before must not exceed the current count of messages, or the slice starts past the end.
  Lines messagesSince(size_t before) const {
    const Lines all = messages();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
};

TEST_F(Audio, ALoadedSoundPlaysLoopsAndStops) {
  ASSERT_EQ(rm().loadSound(writeWav("pop.wav"), "pop"), 0);
  zp::Sound* p_sound = rm().getSound("pop");
  ASSERT_NE(p_sound, nullptr);
  EXPECT_EQ(p_sound->getLabel(), "pop");

  p_sound->play(false);
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Playing);
  EXPECT_FALSE(p_sound->getLoop());
  p_sound->stop();
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Stopped);
  p_sound->play(true);
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Playing);
  EXPECT_TRUE(p_sound->getLoop());

  // Shutting the manager down must also stop a sound that is still looping.
  rm().shutDown();
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Stopped);
}

TEST_F(Audio, ALoadedMusicPlaysPausesResumesAndStops) {
  ASSERT_EQ(rm().loadMusic(writeWav("tune.wav"), "tune"), 0);
  zp::Music* p_music = rm().getMusic("tune");
  ASSERT_NE(p_music, nullptr);
  EXPECT_EQ(p_music->getLabel(), "tune");

  p_music->play(true);
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Playing);
  EXPECT_TRUE(p_music->getLoop());
  p_music->pause();
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Paused);
  p_music->play(false);
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Playing);
  EXPECT_FALSE(p_music->getLoop());
  p_music->stop();
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Stopped);

  p_music->play(true);
  rm().shutDown();
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Stopped);
}

// A failed load must not use up a slot: after one failure the full hundred
// (or fifty) still fit, and only the next one is refused for the limit.
TEST_F(Audio, FailedLoadsLeaveTheirSlotFreeUpToTheLimits) {
  const std::string wav = writeWav("short.wav", 1);
  const std::string not_audio = writeText("not-audio.wav", "<HEADER>\nframes 1\n");
  const std::string missing = zp_test::tempDir() + "/missing.ogg";

  // Fills all but one slot; the two failed loads that follow must not take it, so "last" still
  // fits and only "over" meets the limit.
  for (int i = 0; i < zp::MAX_SOUNDS - 1; i++) ASSERT_EQ(rm().loadSound(wav, "s" + std::to_string(i)), 0);
  size_t before = messages().size();
  EXPECT_EQ(rm().loadSound(not_audio, "bad"), -1);
  EXPECT_EQ(rm().loadSound(missing, "bad"), -1);
  EXPECT_EQ(rm().loadSound(wav, "last"), 0);
  EXPECT_EQ(rm().loadSound(wav, "over"), -1);
  EXPECT_EQ(messagesSince(before),
            Lines({"RM::loadSound(): Error! Cannot load sound from file '" + not_audio + "'.",
                   "RM::loadSound(): Error! Cannot load sound from file '" + missing + "'.",
                   "RM::loadSound(): Error! Unable to add more sounds (max is 100)."}));
  EXPECT_NE(rm().getSound("last"), nullptr);

  for (int i = 0; i < zp::MAX_MUSICS - 1; i++) ASSERT_EQ(rm().loadMusic(wav, "m" + std::to_string(i)), 0);
  before = messages().size();
  EXPECT_EQ(rm().loadMusic(not_audio, "bad"), -1);
  EXPECT_EQ(rm().loadMusic(missing, "bad"), -1);
  EXPECT_EQ(rm().loadMusic(wav, "last"), 0);
  EXPECT_EQ(rm().loadMusic(wav, "over"), -1);
  EXPECT_EQ(messagesSince(before),
            Lines({"RM::loadmusic(): Error! Cannot load music from file '" + not_audio + "'.",
                   "RM::loadmusic(): Error! Cannot load music from file '" + missing + "'.",
                   "RM::loadMusic(): Error! Unable to add more musics (max is 50)."}));
  EXPECT_NE(rm().getMusic("last"), nullptr);
}

TEST_F(Audio, MusicNeedsALabelSoundsDoNotAndLookupsSayWhatIsMissing) {
  const std::string wav = writeWav("clip.wav", 1);
  const size_t before = messages().size();
  // Music with an empty label is refused, while a sound with one loads and is found under "". The
  // file name never becomes a label, so "Clip" and "clip" are not found.
  EXPECT_EQ(rm().loadMusic(wav, ""), -1);
  EXPECT_EQ(rm().loadSound(wav, ""), 0);
  EXPECT_NE(rm().getSound(""), nullptr);
  EXPECT_EQ(rm().getSound("Clip"), nullptr);
  EXPECT_EQ(rm().getMusic("clip"), nullptr);
  EXPECT_EQ(messagesSince(before),
            Lines({"RM::loadMusic(): Error! Must provide label for music.",
                   "RM::getSound(): Warning! Sound 'Clip' not found.",
                   "RM::getMusic(): Warning! Music 'clip' not found."}));
}

// After a restart the old labels are gone, and the slots loaded again report their new labels, not
// the ones they had before.
TEST_F(Audio, SlotsAreReusedAfterARestartWithTheirNewLabels) {
  const std::string wav = writeWav("clip.wav", 1);
  ASSERT_EQ(rm().loadSound(wav, "old"), 0);
  ASSERT_EQ(rm().loadMusic(wav, "old"), 0);
  rm().shutDown();
  ASSERT_EQ(rm().startUp(), 0);
  EXPECT_EQ(rm().getSound("old"), nullptr);
  EXPECT_EQ(rm().getMusic("old"), nullptr);
  ASSERT_EQ(rm().loadSound(wav, "new"), 0);
  ASSERT_EQ(rm().loadMusic(wav, "new"), 0);
  EXPECT_EQ(rm().getSound("new")->getLabel(), "new");
  EXPECT_EQ(rm().getMusic("new")->getLabel(), "new");
}

// Default-constructed ones carry the label "[Undefined]", and play, pause and stop leave them
// stopped without loading anything.
TEST(SoundAndMusic, UnloadedOnesIgnorePlayPauseAndStop) {
  zp::Sound sound;
  zp::Music music;
  EXPECT_EQ(sound.getLabel(), "[Undefined]");
  EXPECT_EQ(music.getLabel(), "[Undefined]");
  sound.play(false);
  music.play(true);
  EXPECT_EQ(sound.getStatus(), sf::SoundSource::Stopped);
  EXPECT_EQ(music.getStatus(), sf::SoundSource::Stopped);
  music.pause();
  music.stop();
  sound.stop();
  EXPECT_EQ(music.getStatus(), sf::SoundSource::Stopped);
}

TEST(SoundAndMusic, ASoundDestroyedWhilePlayingLetsGoOfItsBuffer) {
  auto p_sound = std::make_unique<zp::Sound>();
  ASSERT_EQ(p_sound->load(writeWav("long.wav")), 0);
  p_sound->play(true);
  ASSERT_EQ(p_sound->getStatus(), sf::SoundSource::Playing);
  // Destroys the sound while it loops; a second sound on its own buffer must still play
  // afterwards.
  p_sound.reset();
  // A second sound on a fresh buffer plays: the first left nothing dangling.
  zp::Sound other;
  ASSERT_EQ(other.load(writeWav("other.wav", 1)), 0);
  other.play(false);
  EXPECT_EQ(other.getStatus(), sf::SoundSource::Playing);
}

// With no audio device the audio library still decodes files, so loads follow
// its answer; nothing can play, and the rest of the manager works on.
class AudioWithoutDevice : public Audio {
 protected:
  void SetUp() override {
    // The OpenAL Soft variable is set before Audio::SetUp, so it is already in place when the
    // resource manager starts up; the 1 replaces any value it had.
    setenv("ALSOFT_DRIVERS", "none", 1);
    Audio::SetUp();
  }
};

TEST_F(AudioWithoutDevice, LoadsFailOnlyWithTheirOwnLineAndNothingElseBreaks) {
  const std::string wav = writeWav("pop.wav", 1);
  const size_t before = messages().size();
  const int sound_result = rm().loadSound(wav, "pop");
  const int music_result = rm().loadMusic(wav, "tune");
  Lines expected;
  // The expected lines follow each load's result, so either outcome passes, but every failure must
  // log exactly its own line and a success none.
  if (sound_result != 0) expected.push_back("RM::loadSound(): Error! Cannot load sound from file '" + wav + "'.");
  if (music_result != 0) expected.push_back("RM::loadmusic(): Error! Cannot load music from file '" + wav + "'.");
  EXPECT_EQ(messagesSince(before), expected);

  if (zp::Sound* p_sound = sound_result == 0 ? rm().getSound("pop") : nullptr) {
    p_sound->play(false);
    EXPECT_NE(p_sound->getStatus(), sf::SoundSource::Playing);
  }
  if (zp::Music* p_music = music_result == 0 ? rm().getMusic("tune") : nullptr) {
    p_music->play(true);
    p_music->pause();
    p_music->stop();
    EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Stopped);
  }
  // A one-frame text sprite checks that loading other resources still works when no audio device
  // is present.
  const std::string sprite = writeText(
      "dot.txt",
      "<HEADER>\nframes 1\nwidth 1\nheight 1\n</HEADER>\n<BODY>\n*\nend\n</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n");
  EXPECT_EQ(rm().loadSprite(sprite, "dot"), 0);
  EXPECT_NE(rm().getSprite("dot"), nullptr);
}

}  // namespace
