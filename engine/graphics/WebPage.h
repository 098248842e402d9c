// The browser page's files (HTML, style sheet, script), built into the
// engine from engine/web so that a game serves its page wherever it runs.
// Internal to the engine.
#pragma once

#include <cstddef>

namespace zp {

struct WebPageFile {
  const char* path;  ///< Where it is served, e.g. "/zephel.js".
  const char* type;  ///< Its content type.
  const char* data;
  size_t size;
};

extern const WebPageFile WEB_PAGE_FILES[];
extern const size_t WEB_PAGE_FILE_COUNT;

}  // namespace zp
