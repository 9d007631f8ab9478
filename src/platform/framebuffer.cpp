#include "platform/framebuffer.h"

namespace platform {

GraphicsState& Graphics() {
    static GraphicsState state;
    return state;
}

void ResetGraphics() {
    Graphics() = GraphicsState{};
    Graphics().changed = true;
}

}  // namespace platform
