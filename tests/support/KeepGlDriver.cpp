// Keeps the GL driver loaded until the process ends, for leak checking only.
// Built into the window test executables and, as a library of its own,
// preloaded into the game that the end-to-end test starts; never part of the
// game itself. Mesa unloads the driver at the last XCloseDisplay, before
// LeakSanitizer looks for lost blocks: the blocks that only the driver's data
// still pointed at then count as lost, from an unknown module that no
// suppression can name. Kept loaded, its data still holds them, and whatever
// it does lose is named and suppressed by module in tests/lsan.supp.
#include <dlfcn.h>

namespace {

// RTLD_NODELETE holds for the object however often it is opened and closed
// later, so the driver's own dlclose leaves it mapped. A machine without the
// driver has nothing to keep.
__attribute__((constructor)) void keepGlDriverLoaded() { dlopen(ZP_GL_DRIVER, RTLD_LAZY | RTLD_NODELETE); }

}  // namespace
