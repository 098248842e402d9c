/*
 * Holds the one PathService in use in a file-local pointer that set replaces.
 */
#include "world/PathService.h"

namespace zp {

namespace {

PathService* p_current = nullptr;

}  // namespace

PathService* PathService::get() { return p_current; }

void PathService::set(PathService* p_service) { p_current = p_service; }

}  // namespace zp
