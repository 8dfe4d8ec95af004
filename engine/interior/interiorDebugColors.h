// The colour table of the interior debug views, RGB bytes, and mode 18's copy whose entry 3
// is dark grey.
#pragma once

#include "platform/glEntryTable.h"
#include "platform/types.h"

namespace InteriorDebugColors {

constexpr U32 Count = 14;
constexpr U8 Table[Count][3] = {{255, 255, 255}, {0, 0, 255},     {0, 255, 0},     {255, 0, 0},
                                {255, 255, 0},   {255, 0, 255},   {0, 255, 255},   {128, 128, 128},
                                {255, 128, 128}, {128, 255, 128}, {128, 128, 255}, {128, 255, 255},
                                {255, 128, 255}, {255, 128, 128}};
constexpr U8 ZoneTable[Count][3] = {
    {255, 255, 255}, {0, 0, 255},     {0, 255, 0},     {15, 15, 15},    {255, 255, 0},
    {255, 0, 255},   {0, 255, 255},   {128, 128, 128}, {255, 128, 128}, {128, 255, 128},
    {128, 128, 255}, {128, 255, 255}, {255, 128, 255}, {255, 128, 128}};

inline void set(const U8 (*colors)[3], U32 entry) {
    const U8* c = colors[entry % Count];
    glColor3f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
}

} // namespace InteriorDebugColors
