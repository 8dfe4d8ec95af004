// The value sources a probe can sample, named by the probe's value-source text: the passes
// of the last frame drawn ("frame" for the whole frame, "frame.terrain", "frame.interiors",
// "frame.shapes", "frame.avatars", "frame.sky", "frame.water", "frame.scene" for the scene's
// traversal and sorting, "frame.gui" and "frame.present"), in milliseconds, or a script
// variable ("$name") read as a number.
#pragma once

#include "platform/types.h"

#include <functional>

using ProbeSampler = std::function<F32()>;

// The sampler of a value source; empty for a text that names none.
ProbeSampler findProbeSource(const char* valueSource);
