// The library's own version, compiled in from the header it was built with.
#include <t3dconv/t3dconv.h>

namespace t3dconv {

const char* LibraryVersion() { return T3DCONV_VERSION_STRING; }

}  // namespace t3dconv
