// The texture benchmarks' world, shared by the benchmarks that draw: the console, a GL context
// on Mesa, the resource manager and the texture manager in a temporary working folder.
#pragma once

// Makes the world on first use; false when it has no GL context.
bool textureWorldReady();
