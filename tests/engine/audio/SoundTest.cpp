/*
 * Drives the resource manager's sound and music slots through the shared fixture. writeWav and
 * writeFile put files in a temporary directory, loadSound and loadMusic return 0 or -1, and
 * getSound and getMusic look objects up by label. Play, pause and stop are checked against the
 * media library's SoundSource states. Log lines are compared exactly, counting from a size taken
 * with messages() just before the calls, so only those calls' own lines are read. Machines without
 * audio are made by setting the audio library's environment variables, which must be in place
 * before the device is first tried; standard error is captured to show nothing reaches the
 * terminal.
 */
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <SFML/System/Err.hpp>

#include <zephel/audio/Music.h>
#include <zephel/audio/Sound.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/resources/ResourceManager.h>
#include "ResourceFixture.h"
#include "TestFiles.h"

namespace {

using Lines = std::vector<std::string>;

// The one line that says an engine without an audio device stays silent.
const char* const SOUND_OFF =
    "AudioDevice::probe(): Warning! No audio device could be opened: sound and music are off.";

using zp_test::writeFile;
using zp_test::writeWav;

using Audio = zp_test::ResourceFixture;

// The pointer taken from getSound is still read after shutDown, so the object must stay reachable
// while its status turns to Stopped.
TEST_F(Audio, ALoadedSoundPlaysLoopsAndStops) {
  ASSERT_EQ(rm().loadSound(writeWav("pop.wav"), "pop"), 0);
  zp::Sound* p_sound = rm().getSound("pop");
  ASSERT_NE(p_sound, nullptr);
  EXPECT_EQ(p_sound->getLabel(), "pop");

  // The flag passed to play becomes the loop setting that getLoop reports, so play(false) plays
  // once.
  p_sound->play(false);
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Playing);
  EXPECT_FALSE(p_sound->getLoop());
  p_sound->stop();
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Stopped);
  p_sound->play(true);
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Playing);
  EXPECT_TRUE(p_sound->getLoop());

  // shutDown must stop a sound that is still looping. With a working device, the sound-off line
  // must never appear.
  rm().shutDown();
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Stopped);
  EXPECT_FALSE(logged(SOUND_OFF));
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
  // Resuming a paused music with play(false) also clears the loop flag that play(true) had set.
  p_music->play(false);
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Playing);
  EXPECT_FALSE(p_music->getLoop());
  p_music->stop();
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Stopped);

  // Started again with a loop just before shutDown, so the stop seen afterwards comes from
  // shutDown and not from the earlier stop().
  p_music->play(true);
  rm().shutDown();
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Stopped);
}

// A failed load must not use up a slot: after one failure the full hundred
// (or fifty) still fit, and only the next one is refused for the limit.
TEST_F(Audio, FailedLoadsLeaveTheirSlotFreeUpToTheLimits) {
  const std::string wav = writeWav("short.wav", 1);
  // Text instead of audio data, so the decoder refuses it even though the name ends in .wav.
  const std::string not_audio = writeFile("not-audio.wav", "<HEADER>\nframes 1\n");
  // Nothing is ever written at this path.
  const std::string missing = zp_test::tempDir() + "/missing.ogg";

  // With MAX_SOUNDS at 100, this fills 99 slots. The two failed loads below must leave slot 100
  // free for "last", and only "over", the 101st, is refused.
  for (int i = 0; i < zp::MAX_SOUNDS - 1; i++) ASSERT_EQ(rm().loadSound(wav, "s" + std::to_string(i)), 0);
  // Counted after the fill so that messagesSince shows only the four calls below.
  size_t before = messages().size();
  EXPECT_EQ(rm().loadSound(not_audio, "bad"), -1);
  // Both failures use the label "bad"; a failed load registers nothing, so the repeat is not a
  // clash.
  EXPECT_EQ(rm().loadSound(missing, "bad"), -1);
  EXPECT_EQ(rm().loadSound(wav, "last"), 0);
  EXPECT_EQ(rm().loadSound(wav, "over"), -1);
  // The limit line names no file; it reports only the maximum.
  EXPECT_EQ(messagesSince(before), Lines({"RM::loadSound(): Error! Cannot load sound from file '" + not_audio + "'.",
                                          "RM::loadSound(): Error! Cannot load sound from file '" + missing + "'.",
                                          "RM::loadSound(): Error! Unable to add more sounds (max is 100)."}));
  EXPECT_NE(rm().getSound("last"), nullptr);

  // Music slots are counted apart from sound slots: the 100 sounds already loaded do not reduce
  // the 50 musics, so 49 load here and "last" takes the 50th.
  for (int i = 0; i < zp::MAX_MUSICS - 1; i++) ASSERT_EQ(rm().loadMusic(wav, "m" + std::to_string(i)), 0);
  before = messages().size();
  EXPECT_EQ(rm().loadMusic(not_audio, "bad"), -1);
  EXPECT_EQ(rm().loadMusic(missing, "bad"), -1);
  EXPECT_EQ(rm().loadMusic(wav, "last"), 0);
  EXPECT_EQ(rm().loadMusic(wav, "over"), -1);
  EXPECT_EQ(messagesSince(before), Lines({"RM::loadmusic(): Error! Cannot load music from file '" + not_audio + "'.",
                                          "RM::loadmusic(): Error! Cannot load music from file '" + missing + "'.",
                                          "RM::loadMusic(): Error! Unable to add more musics (max is 50)."}));
  EXPECT_NE(rm().getMusic("last"), nullptr);
}

// Lookups go by label, never by file name: the file is clip.wav, yet "Clip" finds no sound and
// "clip" finds no music. Each miss returns nullptr and logs a warning.
TEST_F(Audio, MusicNeedsALabelSoundsDoNotAndLookupsSayWhatIsMissing) {
  const std::string wav = writeWav("clip.wav", 1);
  const size_t before = messages().size();
  // An empty label is refused for music with its own error line.
  EXPECT_EQ(rm().loadMusic(wav, ""), -1);
  // A sound takes the empty label without complaint, and the next line finds it under "".
  EXPECT_EQ(rm().loadSound(wav, ""), 0);
  EXPECT_NE(rm().getSound(""), nullptr);
  EXPECT_EQ(rm().getSound("Clip"), nullptr);
  EXPECT_EQ(rm().getMusic("clip"), nullptr);
  EXPECT_EQ(messagesSince(before), Lines({"RM::loadMusic(): Error! Must provide label for music.",
                                          "RM::getSound(): Warning! Sound 'Clip' not found.",
                                          "RM::getMusic(): Warning! Music 'clip' not found."}));
}

// A label may be loaded again; the lookup keeps finding the first load.
TEST_F(Audio, LookupsFindTheFirstSoundOrMusicLoadedUnderALabel) {
  const std::string wav = writeWav("clip.wav", 1);
  struct Case {
    const char* kind;
    // The load and lookup steps are wrapped in std::function so one loop runs the same steps on
    // both kinds. The lookup returns const void* so that Sound and Music pointers can be compared
    // the same way.
    std::function<int(const std::string&)> load;
    std::function<const void*(const std::string&)> get;
  };
  const Case cases[] = {
      {"sound", [&](const std::string& label) { return rm().loadSound(wav, label); },
       [&](const std::string& label) -> const void* { return rm().getSound(label); }},
      {"music", [&](const std::string& label) { return rm().loadMusic(wav, label); },
       [&](const std::string& label) -> const void* { return rm().getMusic(label); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // "other" is loaded first, so the last check also proves that different labels give different
    // objects.
    ASSERT_EQ(c.load("other"), 0);
    ASSERT_EQ(c.load("twice"), 0);
    const void* p_first = c.get("twice");
    ASSERT_NE(p_first, nullptr);
    // A second load under "twice" still succeeds and takes a slot, but the lookup keeps returning
    // the object from the first load.
    ASSERT_EQ(c.load("twice"), 0);
    EXPECT_EQ(c.get("twice"), p_first);
    EXPECT_NE(c.get("other"), p_first);
  }
}

// A restart empties every slot: the old labels find nothing, and the next loads carry their own
// labels, not the ones left from before.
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

// A default-built Sound or Music reports the label "[Undefined]". Calling play, pause or stop on
// it leaves it Stopped and does not fail.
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
  // Loaded directly, without the resource manager, so it has no label and no slot.
  ASSERT_EQ(p_sound->load(writeWav("long.wav")), 0);
  p_sound->play(true);
  ASSERT_EQ(p_sound->getStatus(), sf::SoundSource::Playing);
  // Destroyed while still looping.
  p_sound.reset();
  // A second sound on a fresh buffer plays: the first left nothing dangling.
  zp::Sound other;
  ASSERT_EQ(other.load(writeWav("other.wav", 1)), 0);
  other.play(false);
  EXPECT_EQ(other.getStatus(), sf::SoundSource::Playing);
}

// Without an audio device the files still load as they would with one, so the
// game's resources behave the same; nothing plays, one log line says why, and
// nothing is written to the terminal.
class AudioWithoutDevice : public Audio {
 protected:
  void SetUp() override {
    // Must come before Audio::SetUp. The value names a driver the audio library does not have, so
    // no device can open.
    setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
    Audio::SetUp();
  }
};

TEST_F(AudioWithoutDevice, LoadsSucceedNothingPlaysAndOneLineSaysSoundIsOff) {
  const std::string wav = writeWav("pop.wav", 1);
  const size_t before = messages().size();
  // Capture starts before the first load, so anything the audio library prints while failing to
  // open a device is caught.
  testing::internal::CaptureStderr();
  EXPECT_EQ(rm().loadSound(wav, "pop"), 0);
  EXPECT_EQ(rm().loadMusic(wav, "tune"), 0);
  // A third load under a new label adds no second sound-off line.
  EXPECT_EQ(rm().loadSound(wav, "pop-again"), 0);

  zp::Sound* p_sound = rm().getSound("pop");
  ASSERT_NE(p_sound, nullptr);
  p_sound->play(false);
  EXPECT_EQ(p_sound->getStatus(), sf::SoundSource::Stopped);
  p_sound->stop();
  zp::Music* p_music = rm().getMusic("tune");
  ASSERT_NE(p_music, nullptr);
  p_music->play(true);
  EXPECT_EQ(p_music->getStatus(), sf::SoundSource::Stopped);
  p_music->pause();
  p_music->stop();
  // After a restart, the music load below still adds no second sound-off line; the expected log
  // holds it once.
  rm().shutDown();
  ASSERT_EQ(rm().startUp(), 0);
  EXPECT_EQ(rm().loadMusic(wav, "tune"), 0);

  const std::string err = testing::internal::GetCapturedStderr();
  // On failure, at most the first 2000 bytes of the stray output are shown.
  EXPECT_TRUE(err.empty()) << err.size() << " bytes on standard error, starting with:\n" << err.substr(0, 2000);
  EXPECT_EQ(messagesSince(before), Lines({SOUND_OFF}));

  const std::string sprite = writeFile(
      "dot.txt",
      "<HEADER>\nframes 1\nwidth 1\nheight 1\n</HEADER>\n<BODY>\n*\nend\n</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n");
  // The resource manager keeps loading non-audio resources when sound is off.
  EXPECT_EQ(rm().loadSprite(sprite, "dot"), 0);
  EXPECT_NE(rm().getSprite("dot"), nullptr);
}

// What would not load with a device does not load without one either.
TEST_F(AudioWithoutDevice, FilesThatAreNotAudioStillFailWithTheirOwnLine) {
  const std::string not_audio = writeFile("not-audio.wav", "<HEADER>\nframes 1\n");
  const std::string missing = zp_test::tempDir() + "/missing.ogg";
  const std::string empty = writeWav("empty.wav", 0);
  const size_t before = messages().size();
  // The sound-off line comes before this load's error, so the device is tried on the first load
  // even when that load fails.
  EXPECT_EQ(rm().loadSound(not_audio, "bad"), -1);
  EXPECT_EQ(rm().loadSound(missing, "bad"), -1);
  // A WAV written with no content is refused, as it would be with a device.
  EXPECT_EQ(rm().loadSound(empty, "bad"), -1);
  EXPECT_EQ(rm().loadMusic(not_audio, "bad"), -1);
  EXPECT_EQ(rm().loadMusic(missing, "bad"), -1);
  // The failed loads registered nothing under "bad", so the lookup warns and returns nullptr.
  EXPECT_EQ(rm().getSound("bad"), nullptr);
  EXPECT_EQ(messagesSince(before),
            Lines({SOUND_OFF, "RM::loadSound(): Error! Cannot load sound from file '" + not_audio + "'.",
                   "RM::loadSound(): Error! Cannot load sound from file '" + missing + "'.",
                   "RM::loadSound(): Error! Cannot load sound from file '" + empty + "'.",
                   "RM::loadmusic(): Error! Cannot load music from file '" + not_audio + "'.",
                   "RM::loadmusic(): Error! Cannot load music from file '" + missing + "'.",
                   "RM::getSound(): Warning! Sound 'bad' not found."}));
}

// The whole engine started on a machine whose audio cannot open, in the ways
// players meet it: no driver at all, or a sound system with no card behind it.
struct NoDevice {
  // Used as the suffix of each instantiated test's name and by PrintTo.
  const char* name;
  // Environment variables set by SetUp. The value "@asound.conf" is replaced there with the path
  // of an empty sound-system configuration file.
  std::vector<std::pair<std::string, std::string>> env;
  // Whether the sound system complains while the device is tried (into the log).
  bool complains;
};

// Lets the test framework print a parameter by its name instead of its raw bytes.
void PrintTo(const NoDevice& machine, std::ostream* p_out) { *p_out << machine.name; }

class EngineWithoutSoundDevice : public ::testing::TestWithParam<NoDevice> {
 protected:
  // Points the log and configuration at temporary files and sets headless through the
  // configuration, so startUp opens no window. Flushing is on so countLogged can read the file
  // while the engine runs.
  void SetUp() override {
    log_path = zp_test::tempDir() + "/zephel.log";
    const std::string config_path = zp_test::tempDir() + "/zp-config.txt";
    std::ofstream(config_path) << "headless:true,\n";
    setenv("ZEPHEL_LOG", log_path.c_str(), 1);
    setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
    // The log is read back while the engine runs.
    zp::LogManager::getInstance().setFlush(true);
    // A sound-system configuration that names no card at all.
    std::ofstream(zp_test::tempDir() + "/asound.conf");
    for (const auto& [key, value] : GetParam().env) {
      std::string v = value;
      // The temporary directory is known only at run time, so the marker is swapped for the real
      // path here.
      if (v == "@asound.conf") v = zp_test::tempDir() + "/asound.conf";
      setenv(key.c_str(), v.c_str(), 1);
    }
  }
  void TearDown() override {
    zp::GameManager& game_manager = zp::GameManager::getInstance();
    // A failed assertion can end a test before or after startUp, so shutDown runs only if the
    // engine is started.
    if (game_manager.isStarted()) game_manager.shutDown();
    unsetenv("ZEPHEL_LOG");
    unsetenv("ZEPHEL_CONFIG");
  }
  // Reads the whole log file again on each call, so every count sees the latest flushed lines.
  Lines messages() const { return zp_test::logMessages(log_path); }
  // Counts only lines equal to the message in full.
  int countLogged(const std::string& message) const {
    int n = 0;
    for (const std::string& m : messages())
      if (m == message) n++;
    return n;
  }
  std::string log_path;
};

TEST_P(EngineWithoutSoundDevice, StartUpSaysOnceThatSoundIsOffAndTheTerminalStaysQuiet) {
  testing::internal::CaptureStderr();
  // Starting the engine tries the device, and that alone must log the sound-off line once.
  ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
  EXPECT_EQ(countLogged(SOUND_OFF), 1);

  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  const std::string wav = writeWav("tune.wav", 1);
  EXPECT_EQ(resource_manager.loadSound(wav, "pop"), 0);
  EXPECT_EQ(resource_manager.loadMusic(wav, "tune"), 0);
  // A missing file still gets its own error line when sound is off.
  EXPECT_EQ(resource_manager.loadSound(zp_test::tempDir() + "/missing.wav", "gone"), -1);
  resource_manager.getSound("pop")->play(false);
  resource_manager.getMusic("tune")->play(true);
  resource_manager.getMusic("tune")->pause();
  resource_manager.getMusic("tune")->play(true);

  // Whatever the media library complains about goes to the log, once.
  sf::err() << "Something went wrong" << std::endl;
  // The same complaint sent twice appears in the log once, as countLogged checks below.
  sf::err() << "Something went wrong" << std::endl;
  // The newline and the spaces after it become one space, and the trailing newlines are dropped,
  // so the log line reads "A complaint over two lines".
  sf::err() << "A complaint over\n   two lines\n" << std::endl;
  zp::GameManager::getInstance().shutDown();
  // Sent after shutDown. It still must not reach standard error, checked by the empty capture
  // below.
  sf::err() << "Too late for the log" << std::endl;

  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.empty()) << err.size() << " bytes on standard error, starting with:\n" << err.substr(0, 2000);
  EXPECT_EQ(countLogged(SOUND_OFF), 1);
  EXPECT_EQ(countLogged("sf::err(): Something went wrong"), 1);
  EXPECT_EQ(countLogged("sf::err(): A complaint over two lines"), 1);
  EXPECT_EQ(
      countLogged("RM::loadSound(): Error! Cannot load sound from file '" + zp_test::tempDir() + "/missing.wav'."), 1);
  // No log line may carry the audio library's name, so its own messages never pass through as they
  // are.
  for (const std::string& m : messages()) EXPECT_EQ(m.find("OpenAL"), std::string::npos) << m;
  int complaints = 0;
  // rfind with a start position of 0 tests for the prefix. This counts the probe lines other than
  // the sound-off line.
  for (const std::string& m : messages())
    if (m.rfind("AudioDevice::probe(): ", 0) == 0 && m != SOUND_OFF) complaints++;
  // NoDriver expects none of these lines. NoSoundCard expects at least one, from the sound system
  // failing to find a card.
  EXPECT_EQ(complaints > 0, GetParam().complains) << complaints;
}

// The last argument names each instance after its parameter's name, such as
// Machines/EngineWithoutSoundDevice.StartUpSaysOnceThatSoundIsOffAndTheTerminalStaysQuiet/NoDriver.
INSTANTIATE_TEST_SUITE_P(Machines, EngineWithoutSoundDevice,
                         ::testing::Values(NoDevice{"NoDriver", {{"ALSOFT_DRIVERS", "nosuchdriver"}}, false},
                                           NoDevice{"NoSoundCard",
                                                    {{"ALSOFT_DRIVERS", "alsa"}, {"ALSA_CONFIG_PATH", "@asound.conf"}},
                                                    true}),
                         [](const ::testing::TestParamInfo<NoDevice>& info) { return std::string(info.param.name); });

}  // namespace
