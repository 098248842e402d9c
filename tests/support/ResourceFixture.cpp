/*
 * Starts the resource manager after the log capture and shuts the two down in reverse order.
 */
#include "ResourceFixture.h"

#include <zephel/resources/ResourceManager.h>

namespace zp_test {

void ResourceFixture::SetUp() {
  LogCapture::SetUp();
  ASSERT_EQ(rm().startUp(), 0);
}

void ResourceFixture::TearDown() {
  rm().shutDown();
  LogCapture::TearDown();
}

zp::ResourceManager& ResourceFixture::rm() { return zp::ResourceManager::getInstance(); }

}  // namespace zp_test
