// The only service the commands call: a busy program looks at its window now and then, and a
// command has none.
#include "platform/console.h"

namespace platform {

void ServeWhileBusy() {}

}  // namespace platform
