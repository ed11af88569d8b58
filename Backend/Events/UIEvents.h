#pragma once

namespace gorvane {

// A carousel drag ended. Nothing raises or hears it. Not locked.
struct CarouselEndDragEvent {};

}  // namespace gorvane
