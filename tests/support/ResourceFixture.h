// A fixture for tests of loading sprites, sounds and music: the log captured
// (see LogCapture) and the resource manager started for the test.
#pragma once

#include "LogCapture.h"

namespace zp {
class ResourceManager;
}

namespace zp_test {

class ResourceFixture : public LogCapture {
 protected:
  void SetUp() override;
  void TearDown() override;

  static zp::ResourceManager& rm();
};

}  // namespace zp_test
